#pragma once
// CinWnd: the base of every visible element of the user interface. A textured rectangle placed
// relative to its parent, with up to three texture states, a depth that orders drawing and mouse
// routing, a fade-in and fade-out, the child windows it owns, a name, a tooltip and an optional
// collision picture for a pixel-exact hit test. Main thread only.

#include "engine/PtrArray.h"
#include "engine/TgaImage.h"
#include "platform/d3d8/d3d8.h"
#include "ui/FRect.h"
#include "ui/TextureTiles.h"

#include <cstdint>
#include <utility>
#include <vector>

class CinWnd;
class CUIModule;

using WindowList = PtrArray<CinWnd>;

// The window type numbers of the layout files.
enum WindowType : int32_t {
    kWndPlain = 0,
    kWndButton = 1,
    kWndButtonToggle3 = 2,
    kWndListView = 3,
    kWndProgressBar = 4,
    kWndItemIcon = 5,
    kWndStaticText = 6,
    kWndArcProgressBar = 7,
    kWndChat = 8,
    kWndEditBox = 9,
    kWndTextBox = 10,
    kWndCursor = 11,
    kWndSlide = 12,
    kWndArcSlide = 13,
    kWndMenuTree = 14,
    kWndLed = 15,
    kWndFrame = 16,
    kWndTextButton = 17,
    kWndMessageBox = 19,
    kWndScrollBar = 21,
};

// One vertex of a window quad: position in screen pixels, colour, texture coordinates (24 bytes).
struct UIVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
static_assert(sizeof(UIVertex) == 24);
constexpr DWORD kUIVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// How every window draws: 0 outlines only, 1 textured (the game).
void setUiDrawMode(int mode);
int uiDrawMode();

// Orders two CinWnd* for qsort: the deeper window (greater depth) first; equal depths compare equal.
// Depths are always finite (SetDepth refuses others).
int compareWindowDepth(const void* first, const void* second);

// Called after a window is drawn.
using WindowDrawCallback = void (*)();

class CinWnd {
public:
    static constexpr int kStates = 3;
    static constexpr int kNameSize = 64;
    static constexpr int kTooltipSize = 128;
    static constexpr int kTextureNameSize = 256;
    // Show's time argument for "now".
    static constexpr DWORD kNow = 0xFFFFFFFF;

    CinWnd(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner);
    CinWnd(const char* name, float x, float y, float width, float height, CinWnd* parent, CUIModule* owner);
    CinWnd(const CinWnd&) = delete;
    CinWnd& operator=(const CinWnd&) = delete;

    // Every field back to its default; the owner is kept.
    virtual void Reset();
    virtual void DrawOutline();
    virtual void Draw();
    // Deletes the children (last first), gives back the textures and the collision picture.
    virtual ~CinWnd();
    virtual void SetDevice(IDirect3DDevice8* device);
    virtual void ClearDevice();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    // The children first, then this window; time kNow means now. A fade runs 250 ms (after the fade
    // delay when showing).
    virtual void Show(bool show, bool fade, DWORD time);
    virtual bool IsVisible() const;
    virtual void SetFadeDelay(int milliseconds);
    virtual float GetDepth() const;
    virtual void SetDepth(float depth);
    virtual D3DCOLOR GetColor() const;
    virtual void SetColor(D3DCOLOR color);
    virtual void SetAlpha(float alpha);
    virtual float GetAlpha() const;
    virtual CinWnd* GetParent() const;
    virtual CinWnd* GetRoot();
    virtual int GetChildCount() const;
    virtual CinWnd* GetChild(int index) const;
    virtual void AddChild(CinWnd* child);
    virtual void DetachChild(CinWnd* child);
    // Mode 0 size (c, d); 1 position (a, b); 2 position and size; 3 corners; then at least 2 x 2.
    virtual void SetRect(float a, float b, float c, float d, int mode);
    virtual void SetScreenRect(float a, float b, float c, float d, int mode);
    virtual void GetRect(FRect& rect) const;
    virtual void GetScreenRect(FRect& rect) const;
    virtual void SetSelected(bool selected);
    virtual bool HitTest(const FPoint& point) const;
    virtual int GetTextureState() const;
    virtual void SetTextureState(int state);
    virtual void LoadStateTexture(const char* name, int state);
    // The name LoadStateTexture was given for the state, kept also when the texture could not be
    // loaded; empty without one.
    virtual const char* GetStateTextureName(int state) const;
    virtual void SetStateTexture(IDirect3DTexture8* texture, int state);
    // The state's texture (and tiles) go back to the texture manager; the state has none then.
    void ReleaseStateTexture(int state);
    virtual void SetStateTexCoords(const FRect& coords, int state);
    virtual IDirect3DTexture8* GetStateTexture(int state) const;
    virtual void GetStateTexCoords(FRect& coords, int state) const;
    virtual void SetStateValue(int state, int value);
    virtual int GetStateValue(int state) const;
    // Mouse positions in screen pixels; true when the window takes the event.
    virtual bool OnMouseMove(const FPoint& point);
    virtual bool OnLButtonDown(const FPoint& point);
    virtual bool OnLButtonUp(const FPoint& point);
    virtual bool OnLButtonDblClk(const FPoint& point);
    virtual bool OnMButtonDown(const FPoint& point);
    virtual bool OnMButtonUp(const FPoint& point);
    virtual bool OnRButtonDown(const FPoint& point);
    virtual bool OnRButtonUp(const FPoint& point);
    // Builds the quad and, with a list, appends this window and then its visible subtree.
    virtual void CollectVisible(WindowList* list);
    // Draws with the fade as the texture factor (or the outline in draw mode 0).
    virtual void Render();
    virtual void OnKeyMessage(UINT message, int wParam, int lParam);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    // The window actions of the layouts; the base only logs that it cannot do them.
    virtual void Activate();
    virtual void Deactivate();
    virtual void Transit();
    virtual void RecursiveShow();
    virtual void RecursiveHide();
    virtual void Flash();

    int GetType() const { return m_iType; }
    CUIModule* GetOwner() const { return m_pOwner; }
    // The module this window's events go to from now on.
    void SetOwner(CUIModule* owner) { m_pOwner = owner; }
    IDirect3DDevice8* GetDevice() const { return m_pDevice; }
    void RemoveChild(CinWnd* child) { DetachChild(child); }
    // Leaves the old parent's list and joins the new one's; null detaches.
    void SetParent(CinWnd* parent);
    // Only the parent pointer, no child list touched; the old parent. For a window that another one
    // draws as if it had no parent.
    CinWnd* ExchangeParent(CinWnd* parent) { return std::exchange(m_pParent, parent); }
    const char* GetTooltip() const { return m_szTooltip; }
    void SetTooltip(const char* text);
    void SetDrawCallback(WindowDrawCallback callback) { m_pDrawCallback = callback; }
    void SetSmooth(bool smooth) { m_bSmooth = smooth; }
    bool IsSmooth() const { return m_bSmooth; }
    bool IsFading() const { return m_bFading; }
    // When the last fade began (milliseconds); Show records it.
    DWORD GetFadeStart() const { return m_dwFadeStart; }
    DWORD GetFadeColor() const { return m_dwFadeColor; }
    const FRect& GetHomeRect() const { return m_HomeRect; }
    void SetHomeRect(const FRect& rect) { m_HomeRect = rect; }
    // The layout's pixel size and pixel rectangle of a state's texture.
    void SetTextureSize(float width, float height, int state);
    void SetPixelTexCoords(const FRect& coords, int state);
    void GetTextureSize(float* width, float* height, int state) const;
    FRect GetPixelTexCoords(int state) const;
    void SetActionId(int id);
    int GetActionId() const { return m_iActionId; }
    bool HasNoActionId() const { return m_bNoActionId; }
    const UIVertex* GetVertices() const { return m_Vertices; }
    // The two slide flags, which the slide windows use as their show-pending and hide-pending flags.
    bool IsShowPending() const { return m_bSlideFlags[0]; }
    bool IsHidePending() const { return m_bSlideFlags[1]; }

    // The collision picture: an image record of the texture manager, which the window gives back
    // (TextureManager::releaseImage) when it is replaced, cleared or the window is deleted.
    void SetCollisionImage(const TgaImage& image, const char* name, int value);
    bool GetCollisionImage(TgaImage& image, char* name, int nameSize, int* value) const;
    void SetCollisionColor(int color) { m_iCollisionColor = color; }
    int GetCollisionColor() const { return m_iCollisionColor; }
    void ClearCollision();
    // A layout named a collision picture that could not be loaded: the name is kept (the window hits
    // everywhere, as without a picture).
    void DeclareCollision(const char* name);
    // The collision picture's name, also a declared one; empty without one.
    const char* GetCollisionName() const { return m_szCollisionTextureName; }
    // True without a collision picture; else the pixel under the point must be the collision colour.
    bool HitCollisionColor(float x, float y) const;
    // The picture's colour under the point as (B << 16) | (G << 8) | R for 24 and 32 bits; -1 for 16
    // bits and for a point outside the picture.
    int GetCollisionPixel(float x, float y) const;

    // Editor operations: the border zone of FRect::BorderZone for the screen rectangle, and the
    // touched edge painted yellow.
    int BorderZone(const FPoint& point) const;
    void HighlightBorder(const FPoint& point);

protected:
    bool StateValid(int state) const { return state >= 0 && state < kStates; }
    // The current state's picture is drawn in tiles on this device.
    bool CurrentStateTiled() const;
    bool DeviceLimitedTo256() const;
    // While fading: the fade alpha of the time since the fade began (250 ms, after the fade delay when
    // showing) and the fade colour (alpha << 24 | 0xFFFFFF); the fade ends at full alpha. False while a
    // show still waits for its delay (nothing to draw).
    bool AdvanceFade();
    // The parent's screen rectangle, zero without a parent.
    FRect ParentScreenRect() const;
    // The current state has a picture: its texture, or its tiles on a device limited to 256 pixels.
    bool StateHasPicture(int state) const;
    // The tiles of the current state, white, each tile's edges moved by the offset's.
    void DrawTiles(const FRect& offset);
    // Vertex format, fill mode and no texture, for the untextured draws of the widgets.
    void BeginUntextured(DWORD fillMode);
    // One line at the window's depth.
    void DrawLine(float x0, float y0, float x1, float y1, D3DCOLOR color);
    void DrawQuad(const UIVertex* vertices, IDirect3DTexture8* texture);
    void SetPointOrLinearFilter();
    // The draw callback, then the UI state block again.
    void RunDrawCallback();
    void ShowTooltip();
    // The vertex colour with the fade alpha: the top byte of the fade colour, the low 24 bits of color.
    D3DCOLOR WithFadeAlpha(D3DCOLOR color) const {
        return (m_dwFadeColor & 0xFF000000) | (color & 0x00FFFFFF);
    }
    void LogCannotDo(const char* action) const;

    bool m_bSelected;
    bool m_bSmooth;
    bool m_bVisible;
    bool m_bFading;
    int32_t m_iFadeDelay;
    DWORD m_dwFadeStart;
    int32_t m_iType;
    bool m_bLeftPressed;
    FPoint m_LeftPressPoint;
    bool m_bMiddlePressed;
    FPoint m_MiddlePressPoint;
    bool m_bRightPressed;
    FPoint m_RightPressPoint;
    bool m_bLeftClicked;
    bool m_bMiddleClicked;
    bool m_bRightClicked;
    float m_fAlpha;
    D3DCOLOR m_dwFadeColor;
    D3DCOLOR m_dwColor;
    D3DCOLOR m_dwBorderColors[4]; // left, right, top, bottom
    float m_fDepth;
    CUIModule* m_pOwner = nullptr;
    CinWnd* m_pParent;
    WindowDrawCallback m_pDrawCallback;
    float m_fTextureWidth[kStates];
    float m_fTextureHeight[kStates];
    FRectArray m_TileRects;
    FRectArray m_TileTexRects;
    IntArray m_TileIndexes;
    std::vector<IDirect3DTexture8*> m_TileTextures[kStates];
    FRect m_PixelTexCoords[kStates];
    UIVertex m_Vertices[4]; // lower left, upper left, lower right, upper right
    char m_szTooltip[kTooltipSize];
    IDirect3DDevice8* m_pDevice;
    WindowList m_Children;
    int32_t m_iActionId;
    bool m_bNoActionId;
    char m_szName[kNameSize];
    FRect m_Rect;
    FRect m_HomeRect;
    bool m_bHasCollision;
    int32_t m_iCollisionColor;
    int32_t m_iCollisionValue;
    TgaImage m_CollisionImage;
    char m_szCollisionTextureName[kTextureNameSize];
    int32_t m_iTextureState;
    char m_szTextureNames[kStates][kTextureNameSize];
    FRect m_TexCoords[kStates];
    int32_t m_iStateValues[kStates];
    IDirect3DTexture8* m_pTextures[kStates];
    bool m_bSlideFlags[2];

private:
    void Construct(const char* name, const FRect& rect, CinWnd* parent, CUIModule* owner);
    void ReleaseTextures();
    void ReleaseCollisionImage();
    bool ReadCollisionPixel(float x, float y, int* pixel) const;
};

// The quad of a rectangle: lower left, upper left, lower right, upper right.
void setQuadVertices(UIVertex* vertices, const FRect& rect, float z, D3DCOLOR diffuse);
void setQuadTexCoords(UIVertex* vertices, const FRect& coords);

// Copies at most size - 1 bytes of text (none for null) and always ends the copy with a terminator.
void copyBounded(char* destination, const char* text, int size);
