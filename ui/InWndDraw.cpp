// CinWnd's collecting and drawing: the quad of every visible window, the fade carried by the texture
// factor, tiles on devices limited to 256-pixel textures, and the outlines of draw mode 0.

#include "ui/InWnd.h"

#include "engine/Log.h"
#include "platform/sys/SysClock.h"
#include "ui/UI.h"

namespace {

int g_iUiDrawMode = 1;

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
// Blue with full alpha, written by CollectVisible and DrawOutline. Draw overwrites the collected
// value with the variant below, whose alpha byte is zero.
constexpr D3DCOLOR kSelectedDiffuse = 0xFF0000FF;
constexpr D3DCOLOR kSelectedDrawDiffuse = 0x000000FF;
// Direct3D 8 puts pixel centres on whole coordinates, so a quad moved half a pixel up and left
// maps texels one to one onto pixels.
constexpr float kPixelCentre = 0.5f;
// A fade lasts 250 ms.
constexpr float kFadePerMillisecond = 0.004f;
constexpr DWORD kTileLimit = 256;

} // namespace

// The order suits a triangle strip: corners 0, 1, 2 and then 1, 2, 3 cover the rectangle. Texture
// coordinates stay zero until setQuadTexCoords fills them in the same corner order.
void setQuadVertices(UIVertex* v, const FRect& r, float z, D3DCOLOR diffuse) {
    v[0] = UIVertex{r.left, r.bottom, z, diffuse, 0.0f, 0.0f};
    v[1] = UIVertex{r.left, r.top, z, diffuse, 0.0f, 0.0f};
    v[2] = UIVertex{r.right, r.bottom, z, diffuse, 0.0f, 0.0f};
    v[3] = UIVertex{r.right, r.top, z, diffuse, 0.0f, 0.0f};
}

void setQuadTexCoords(UIVertex* v, const FRect& t) {
    v[0].u = t.left;
    v[0].v = t.bottom;
    v[1].u = t.left;
    v[1].v = t.top;
    v[2].u = t.right;
    v[2].v = t.bottom;
    v[3].u = t.right;
    v[3].v = t.top;
}

void setUiDrawMode(int mode) {
    g_iUiDrawMode = mode;
}

int uiDrawMode() {
    return g_iUiDrawMode;
}

// Must run before Render, because the untiled path of Draw uses the positions stored here; a
// window moved afterwards keeps its old quad until the next call. A parent is appended before its
// children, and a null list rebuilds this window's quad alone.
void CinWnd::CollectVisible(WindowList* list) {
    // A hidden window still counts while it fades out. Once neither flag is set, its whole subtree
    // is skipped, even children that are visible themselves.
    if (!m_bVisible && !m_bFading) {
        return;
    }
    const FRect parent = ParentScreenRect();
    // m_Rect is relative to the parent: with the parent's left edge at 100 and m_Rect.left at 20,
    // the quad starts at 119.5.
    const FRect quad{parent.left + m_Rect.left - kPixelCentre, parent.top + m_Rect.top - kPixelCentre,
                     parent.left + m_Rect.right - kPixelCentre, parent.top + m_Rect.bottom - kPixelCentre};
    setQuadVertices(m_Vertices, quad, m_fDepth, m_bSelected ? kSelectedDiffuse : m_dwColor);
    if (!list) {
        return;
    }
    list->Append(this);
    for (CinWnd* child : m_Children) {
        child->CollectVisible(list);
    }
}

void CinWnd::Render() {
    if ((!m_bVisible && !m_bFading) || !m_pDevice) {
        return;
    }
    if (g_iUiDrawMode == 0) {
        DrawOutline();
        return;
    }
    if (m_bFading) {
        // The delay of a show is still running, so nothing is drawn and the fade stays active for
        // a later frame.
        if (!AdvanceFade()) {
            return;
        }
    } else {
        m_dwFadeColor = kWhite;
    }
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwFadeColor);
    Draw();
    // Back to opaque white, so that neither later draws nor WithFadeAlpha inherit this window's
    // fade.
    m_dwFadeColor = kWhite;
    m_pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, kWhite);
}

// Example for a show with a delay of 100: 225 ms after the start, elapsed is 125, t is 0.5 and the
// alpha byte is 127, giving 0x7FFFFFFF. A hide ignores the delay and uses 1 - t.
bool CinWnd::AdvanceFade() {
    // The unsigned subtraction stays right when timeGetTime wraps around to zero.
    const int32_t sinceStart = static_cast<int32_t>(timeGetTime() - m_dwFadeStart);
    const int32_t elapsed = sinceStart - (m_bVisible ? m_iFadeDelay : 0);
    if (m_bVisible && elapsed <= 0) {
        return false;
    }
    float t = static_cast<float>(elapsed) * kFadePerMillisecond;
    if (t >= 1.0f) {
        t = 1.0f;
        // This last step still draws, at alpha 1 for a show or 0 for a hide; after a hide, Render
        // then returns early.
        m_bFading = false;
    }
    if (!m_bVisible) {
        t = 1.0f - t;
    }
    t = t < 0.0f ? 0.0f : t;
    m_fAlpha = t;
    m_dwFadeColor = (static_cast<DWORD>(t * 255.0f) << 24) | 0x00FFFFFF;
    return true;
}

void CinWnd::SetPointOrLinearFilter() {
    const DWORD filter = m_bSmooth ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    // Smooth windows sample only the top mip level; the others take the nearest level.
    m_pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, m_bSmooth ? D3DTEXF_NONE : D3DTEXF_POINT);
    m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
}

// Sets the fill mode and texture itself, so a preceding BeginUntextured in wireframe does not leak
// into the quad.
void CinWnd::DrawQuad(const UIVertex* vertices, IDirect3DTexture8* texture) {
    m_pDevice->SetVertexShader(kUIVertexFvf);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    m_pDevice->SetTexture(0, texture);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(UIVertex));
}

void CinWnd::Draw() {
    SetPointOrLinearFilter();
    if (CurrentStateTiled()) {
        // Half a pixel up and left, and as far as the window has moved since the layout placed it.
        DrawTiles(FRect{m_Rect.left - m_HomeRect.left - kPixelCentre,
                        m_Rect.top - m_HomeRect.top - kPixelCentre,
                        m_Rect.right - m_HomeRect.right - kPixelCentre,
                        m_Rect.bottom - m_HomeRect.bottom - kPixelCentre});
    } else if (StateValid(m_iTextureState)) {
        const D3DCOLOR diffuse = m_bSelected ? kSelectedDrawDiffuse : m_dwColor;
        for (UIVertex& vertex : m_Vertices) {
            vertex.diffuse = diffuse;
        }
        setQuadTexCoords(m_Vertices, m_TexCoords[m_iTextureState]);
        DrawQuad(m_Vertices, m_pTextures[m_iTextureState]);
    }
    RunDrawCallback();
}

void CinWnd::RunDrawCallback() {
    if (!m_pDrawCallback) {
        return;
    }
    m_pDrawCallback();
    if (!g_pUI) {
        return;
    }
    // The callback may have changed device states, which the windows drawn next rely on.
    const HRESULT result = g_pUI->ApplyUIStateBlock();
    if (FAILED(result)) {
        logDebug("CinWnd%s\n", DXGetErrorString8(result));
    }
}

bool CinWnd::DeviceLimitedTo256() const {
    D3DCAPS8 caps{};
    if (!m_pDevice || FAILED(m_pDevice->GetDeviceCaps(&caps))) {
        return false;
    }
    return caps.MaxTextureWidth == kTileLimit || caps.MaxTextureHeight == kTileLimit;
}

bool CinWnd::CurrentStateTiled() const {
    if (!StateValid(m_iTextureState)) {
        return false;
    }
    const float limit = static_cast<float>(kTileLimit);
    // The size test comes first, so the device is queried only for large pictures. A 512 x 256
    // picture qualifies, a 256 x 256 one does not.
    const bool large = m_fTextureWidth[m_iTextureState] > limit || m_fTextureHeight[m_iTextureState] > limit;
    return large && DeviceLimitedTo256();
}

void CinWnd::BeginUntextured(DWORD fillMode) {
    m_pDevice->SetVertexShader(kUIVertexFvf);
    m_pDevice->SetRenderState(D3DRS_FILLMODE, fillMode);
    m_pDevice->SetTexture(0, nullptr);
}

// Sets no vertex format or texture, so BeginUntextured has to come first.
void CinWnd::DrawLine(float x0, float y0, float x1, float y1, D3DCOLOR color) {
    const UIVertex line[2] = {{x0, y0, m_fDepth, color, 0.0f, 0.0f}, {x1, y1, m_fDepth, color, 0.0f, 0.0f}};
    m_pDevice->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(UIVertex));
}

bool CinWnd::StateHasPicture(int state) const {
    if (!StateValid(state)) {
        return false;
    }
    return m_pTextures[state] || (DeviceLimitedTo256() && !m_TileTextures[state].empty());
}

void CinWnd::DrawTiles(const FRect& offset) {
    const int state = m_iTextureState;
    // Tiles are laid out from the home rectangle, and the offset then carries them to the current
    // place: home left 10 and current left 30 give 19.5.
    buildTextureTiles(m_HomeRect, m_PixelTexCoords[state], m_fTextureWidth[state], m_fTextureHeight[state],
                      m_TileRects, m_TileTexRects, m_TileIndexes);
    const FRect parent = ParentScreenRect();
    const std::vector<IDirect3DTexture8*>& pieces = m_TileTextures[state];
    const float piece = static_cast<float>(kTexturePieceSize);
    for (int i = 0; i < m_TileRects.Count(); ++i) {
        const FRect& tile = m_TileRects[i];
        const FRect quad{parent.left + tile.left + offset.left, parent.top + tile.top + offset.top,
                         parent.left + tile.right + offset.right, parent.top + tile.bottom + offset.bottom};
        const FRect& texel = m_TileTexRects[i];
        UIVertex vertices[4];
        setQuadVertices(vertices, quad, m_fDepth, kWhite);
        // Tile texture edges are in pixels of one piece; dividing by the piece size yields 0 to 1
        // coordinates.
        setQuadTexCoords(vertices, FRect{texel.left / piece, texel.top / piece, texel.right / piece,
                                         texel.bottom / piece});
        const int index = m_TileIndexes[i];
        // The index of a piece the picture does not have draws the tile without texture.
        IDirect3DTexture8* texture = index >= 0 && static_cast<size_t>(index) < pieces.size()
                                         ? pieces[static_cast<size_t>(index)]
                                         : nullptr;
        DrawQuad(vertices, texture);
    }
}

// Takes the screen rectangle afresh, so it needs no collected quad. In draw mode 0 Render comes
// here before advancing the fade, so a window fading out shows no outline.
void CinWnd::DrawOutline() {
    if (!m_bVisible || !m_pDevice) {
        return;
    }
    FRect screen;
    GetScreenRect(screen);
    UIVertex quad[4];
    setQuadVertices(quad, screen, m_fDepth, m_bSelected ? kSelectedDiffuse : m_dwColor);
    // Wireframe also shows the strip's diagonal; the four border lines then go over the edges.
    BeginUntextured(D3DFILL_WIREFRAME);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
    DrawLine(screen.left, screen.top, screen.left, screen.bottom, m_dwBorderColors[0]);
    DrawLine(screen.left, screen.bottom, screen.right, screen.bottom, m_dwBorderColors[3]);
    DrawLine(screen.right, screen.bottom, screen.right, screen.top, m_dwBorderColors[1]);
    DrawLine(screen.right, screen.top, screen.left, screen.top, m_dwBorderColors[2]);
}
