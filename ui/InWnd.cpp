/*
 * Gives windows their shared state and default behaviour: a tree of owned children, rectangles
 * relative to the parent, textures for each state, mouse presses and an optional collision
 * picture. Construct resets the fields first and then fills in the arguments. Screen positions are
 * summed through the parents on demand, so moving a parent carries its subtree along. Mouse
 * handlers hit-test the screen rectangle and turn a press followed by a release into a click flag.
 * The destructor deletes the children and gives textures and collision pixels back to the texture
 * manager.
 */
#include "ui/InWnd.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "platform/sys/SysClock.h"
#include "ui/UI.h"
#include "ui/UIModuleBases.h"

#include <cmath>
#include <cstring>

namespace {

constexpr D3DCOLOR kWindowWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kSelectedBorder = 0xFF0000FF;
constexpr D3DCOLOR kHighlightedBorder = 0xFFFFFF00;
constexpr float kMinimumSize = 2.0f;

// Types whose base mouse handling takes no move, press or release of the left button.
bool passesLeftButton(int type) {
    return type == kWndPlain || type == kWndSlide || type == kWndArcSlide;
}

} // namespace

// Copies at most size - 1 characters and terminates the result: "window" with size 5 becomes
// "wind". A null text gives an empty string, and a size of 0 or less writes nothing.
void copyBounded(char* destination, const char* text, int size) {
    if (size <= 0) {
        return;
    }
    const size_t length = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
    std::memcpy(destination, text ? text : "", length);
    destination[length] = '\0';
}

// Sorts the greater depth first: a window at 0.9 comes before one at 0.5.
int compareWindowDepth(const void* first, const void* second) {
    const float a = (*static_cast<CinWnd* const*>(first))->GetDepth();
    const float b = (*static_cast<CinWnd* const*>(second))->GetDepth();
    if (a > b) {
        return -1;
    }
    return a < b ? 1 : 0;
}

CinWnd::CinWnd(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner) {
    Construct(name, rect ? *rect : FRect{}, parent, owner);
}

CinWnd::CinWnd(const char* name, float x, float y, float width, float height, CinWnd* parent,
               CUIModule* owner) {
    Construct(name, FRect{x, y, x + width, y + height}, parent, owner);
}

void CinWnd::Construct(const char* name, const FRect& rect, CinWnd* parent, CUIModule* owner) {
    // Reset leaves the texture pointers and the collision picture alone, so a new window has to
    // clear them here before anything could try to release them.
    std::memset(m_szTextureNames, 0, sizeof(m_szTextureNames));
    std::memset(m_pTextures, 0, sizeof(m_pTextures));
    m_CollisionImage = TgaImage{};
    m_bHasCollision = false;
    // Must come before the assignments below, as it overwrites rectangle, parent and name with
    // defaults.
    CinWnd::Reset();
    m_Rect = rect;
    // The parent is only remembered; the window enters the parent's child list through AddChild or
    // SetParent.
    m_pParent = parent;
    SetName(name);
    m_pOwner = owner;
    m_HomeRect = rect;
}

// Only overwrites fields: it releases no texture, and clearing m_pParent does not take the window
// off a parent's list.
void CinWnd::Reset() {
    m_bSelected = false;
    m_bSmooth = false;
    m_bVisible = true;
    m_bFading = false;
    m_iFadeDelay = 0;
    m_dwFadeStart = 0;
    m_iType = kWndPlain;
    m_bLeftPressed = m_bMiddlePressed = m_bRightPressed = false;
    m_LeftPressPoint = m_MiddlePressPoint = m_RightPressPoint = FPoint{};
    m_bLeftClicked = m_bMiddleClicked = m_bRightClicked = false;
    m_fAlpha = 1.0f;
    m_dwFadeColor = kWindowWhite;
    m_dwColor = kWindowWhite;
    for (D3DCOLOR& border : m_dwBorderColors) {
        border = kWindowWhite;
    }
    m_fDepth = 0.5f;
    m_pParent = nullptr;
    m_pDrawCallback = nullptr;
    for (int state = 0; state < kStates; ++state) {
        m_fTextureWidth[state] = 1.0f;
        m_fTextureHeight[state] = 1.0f;
        m_PixelTexCoords[state] = FRect{};
        m_TexCoords[state] = FRect{};
        m_iStateValues[state] = 0;
        m_szTextureNames[state][0] = '\0';
    }
    std::memset(m_Vertices, 0, sizeof(m_Vertices));
    m_szTooltip[0] = '\0';
    m_pDevice = nullptr;
    m_iActionId = 0;
    m_bNoActionId = false;
    m_szName[0] = '\0';
    m_Rect = FRect{0.0f, 0.0f, 100.0f, 100.0f};
    m_HomeRect = m_Rect;
    m_iCollisionColor = 0;
    m_iCollisionValue = 0;
    m_szCollisionTextureName[0] = '\0';
    m_iTextureState = 0;
    m_bSlideFlags[0] = m_bSlideFlags[1] = false;
}

CinWnd::~CinWnd() {
    // Nothing keeps routing input to a deleted window.
    if (g_pUI) {
        g_pUI->ForgetWindow(this);
    }
    // A window deleted on its own leaves its parent's list, so the parent never deletes it twice.
    if (m_pParent) {
        m_pParent->m_Children.Remove(this);
    }
    for (int i = m_Children.Count() - 1; i >= 0; --i) {
        CinWnd* child = m_Children[i];
        // Cleared first so that the child's destructor does not remove itself from m_Children
        // while this loop walks the list.
        child->m_pParent = nullptr;
        delete child;
    }
    m_Children.Free();
    m_szName[0] = '\0';
    ReleaseTextures();
    m_szTooltip[0] = '\0';
    ReleaseCollisionImage();
}

void CinWnd::ReleaseTextures() {
    for (int state = 0; state < kStates; ++state) {
        ReleaseStateTexture(state);
    }
}

void CinWnd::ReleaseStateTexture(int state) {
    if (!StateValid(state)) {
        return;
    }
    if (m_pTextures[state] && g_pTextureManager) {
        g_pTextureManager->releaseTexture(m_pTextures[state]);
    }
    // Cleared even without a texture manager, so a second release does nothing.
    m_pTextures[state] = nullptr;
    m_TileTextures[state].clear();
}

void CinWnd::SetDevice(IDirect3DDevice8* device) {
    m_pDevice = device;
}

void CinWnd::ClearDevice() {
    m_pDevice = nullptr;
}

const char* CinWnd::GetName() const {
    return m_szName;
}

void CinWnd::SetName(const char* name) {
    copyBounded(m_szName, name, kNameSize);
}

void CinWnd::SetTooltip(const char* text) {
    copyBounded(m_szTooltip, text, kTooltipSize);
}

void CinWnd::Show(bool show, bool fade, DWORD time) {
    // Children come before the early return below, so a child whose state differs is still brought
    // into line when this window already has the wanted one.
    for (CinWnd* child : m_Children) {
        child->Show(show, fade, time);
    }
    // No change of visibility leaves a running fade and its start time untouched.
    if (m_bVisible == show) {
        return;
    }
    m_bVisible = show;
    m_bFading = fade;
    if (fade) {
        // An explicit time lets several windows start their fade at the same moment; with kNow
        // each window reads the clock itself.
        m_dwFadeStart = time == kNow ? timeGetTime() : time;
    }
}

bool CinWnd::IsVisible() const {
    return m_bVisible;
}

void CinWnd::SetFadeDelay(int milliseconds) {
    m_iFadeDelay = milliseconds;
    for (CinWnd* child : m_Children) {
        child->SetFadeDelay(milliseconds);
    }
}

float CinWnd::GetDepth() const {
    return m_fDepth;
}

// A depth that is not finite is refused: the window keeps its depth, so that the depth sorts (qsort with
// compareWindowDepth, the draw list's sort) always see a strict weak ordering.
void CinWnd::SetDepth(float depth) {
    if (!std::isfinite(depth)) {
        logDebug("Window %s: depth %f refused, %f kept\n", m_szName, depth, m_fDepth);
        return;
    }
    m_fDepth = depth;
}

D3DCOLOR CinWnd::GetColor() const {
    return m_dwColor;
}

void CinWnd::SetColor(D3DCOLOR color) {
    m_dwColor = color;
}

void CinWnd::SetAlpha(float alpha) {
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    m_fAlpha = alpha;
    // Only the top byte changes and the colour bits stay: alpha 0.5 gives 127, so white becomes
    // 0x7FFFFFFF.
    m_dwFadeColor =
        (m_dwFadeColor & 0x00FFFFFF) | (static_cast<DWORD>(static_cast<int>(alpha * 255.0f)) << 24);
}

float CinWnd::GetAlpha() const {
    return m_fAlpha;
}

CinWnd* CinWnd::GetParent() const {
    return m_pParent;
}

CinWnd* CinWnd::GetRoot() {
    CinWnd* window = this;
    while (window->m_pParent) {
        window = window->m_pParent;
    }
    return window;
}

int CinWnd::GetChildCount() const {
    return m_Children.Count();
}

CinWnd* CinWnd::GetChild(int index) const {
    return index >= 0 && index < m_Children.Count() ? m_Children[index] : nullptr;
}

// A duplicate is ignored because the destructor deletes each entry of the list. The child's own
// m_pParent is not set here; SetParent does both.
void CinWnd::AddChild(CinWnd* child) {
    for (CinWnd* existing : m_Children) {
        if (existing == child) {
            return;
        }
    }
    m_Children.Append(child);
}

// Takes the child off the list without deleting it; its m_pParent still points here afterwards.
void CinWnd::DetachChild(CinWnd* child) {
    m_Children.Remove(child);
}

// The old list is left before the new one is joined, and a null parent makes the window a root.
// m_Rect is not converted, so the same numbers now count from the new parent's corner.
void CinWnd::SetParent(CinWnd* parent) {
    if (m_pParent) {
        m_pParent->RemoveChild(this);
    }
    if (parent) {
        parent->AddChild(this);
    }
    m_pParent = parent;
}

// Mode 0 sets the size from c and d, 1 moves to a and b, 2 takes position and size, 3 takes four
// edges. From 10, 10, 60, 40, mode 1 with 20 and 5 gives 20, 5, 70, 35. Other modes change
// nothing.
void CinWnd::SetRect(float a, float b, float c, float d, int mode) {
    switch (mode) {
    case 0:
        m_Rect.right = m_Rect.left + c;
        m_Rect.bottom = m_Rect.top + d;
        break;
    case 1: {
        const float width = m_Rect.Width();
        const float height = m_Rect.Height();
        m_Rect = FRect{a, b, a + width, b + height};
        break;
    }
    case 2:
        m_Rect = FRect{a, b, a + c, b + d};
        break;
    case 3:
        m_Rect = FRect{a, b, c, d};
        break;
    default:
        return;
    }
    // Also repairs reversed edges by moving the right or bottom one: left 50 and right 40 give a
    // width of -10, so right becomes 52.
    if (m_Rect.Width() < kMinimumSize) {
        m_Rect.right = m_Rect.left + kMinimumSize;
    }
    if (m_Rect.Height() < kMinimumSize) {
        m_Rect.bottom = m_Rect.top + kMinimumSize;
    }
}

void CinWnd::SetScreenRect(float a, float b, float c, float d, int mode) {
    SetRect(a, b, c, d, mode);
    // The stored rectangle is relative, so the parent's corner is taken off: with the parent at
    // 100 on screen, mode 2 with a = 130 stores left = 30.
    const FRect parent = ParentScreenRect();
    m_Rect.left -= parent.left;
    m_Rect.right -= parent.left;
    m_Rect.top -= parent.top;
    m_Rect.bottom -= parent.top;
}

void CinWnd::GetRect(FRect& rect) const {
    rect = m_Rect;
}

// Works up the tree by turns with ParentScreenRect until a window without a parent adds zero:
// lefts of 100, 20 and 5 give the innermost window 125.
void CinWnd::GetScreenRect(FRect& rect) const {
    const FRect parent = ParentScreenRect();
    rect = m_Rect;
    rect.Offset(FPoint{parent.left, parent.top});
}

FRect CinWnd::ParentScreenRect() const {
    FRect parent;
    if (m_pParent) {
        m_pParent->GetScreenRect(parent);
    }
    return parent;
}

// Overwrites all the border colours, including a highlight set by HighlightBorder.
void CinWnd::SetSelected(bool selected) {
    m_bSelected = selected;
    for (D3DCOLOR& border : m_dwBorderColors) {
        border = selected ? kSelectedBorder : kWindowWhite;
    }
}

// Goes by the rectangle alone: a hidden window is hit too, and children reaching outside it do not
// count.
bool CinWnd::HitTest(const FPoint& point) const {
    FRect screen;
    GetScreenRect(screen);
    return screen.Contains(point);
}

int CinWnd::GetTextureState() const {
    return m_iTextureState;
}

void CinWnd::SetTextureState(int state) {
    m_iTextureState = state;
}

void CinWnd::LoadStateTexture(const char* name, int state) {
    if (!StateValid(state) || !g_pTextureManager) {
        return;
    }
    copyBounded(m_szTextureNames[state], name, kTextureNameSize);
    // Kept until the new texture has been fetched, so loading the same name again does not give up
    // the old reference first.
    IDirect3DTexture8* previous = m_pTextures[state];
    if (m_iType == kWndItemIcon) {
        m_pTextures[state] = g_pTextureManager->getTexture(name, m_pDevice, -1, 1, D3DFMT_UNKNOWN);
    } else {
        m_TileTextures[state].clear();
        // On such a device the picture is loaded into the state's tile list instead of a single
        // texture.
        if (DeviceLimitedTo256()) {
            g_pTextureManager->loadDdsTexture(name, m_TileTextures[state]);
            return;
        }
        m_pTextures[state] = g_pTextureManager->getTexture(name, m_pDevice, -1, 1, D3DFMT_UNKNOWN);
    }
    // The replaced texture's reference goes back to the texture manager.
    if (previous) {
        g_pTextureManager->releaseTexture(previous);
    }
}

const char* CinWnd::GetStateTextureName(int state) const {
    return StateValid(state) ? m_szTextureNames[state] : "";
}

// Takes the pointer as it is and does not release the one it replaces. ReleaseStateTexture later
// gives the new one back, so the caller must hand over a reference.
void CinWnd::SetStateTexture(IDirect3DTexture8* texture, int state) {
    if (StateValid(state)) {
        m_pTextures[state] = texture;
    }
}

void CinWnd::SetStateTexCoords(const FRect& coords, int state) {
    if (StateValid(state)) {
        m_TexCoords[state] = coords;
    }
}

IDirect3DTexture8* CinWnd::GetStateTexture(int state) const {
    return StateValid(state) ? m_pTextures[state] : nullptr;
}

void CinWnd::GetStateTexCoords(FRect& coords, int state) const {
    coords = StateValid(state) ? m_TexCoords[state] : FRect{};
}

void CinWnd::SetStateValue(int state, int value) {
    if (StateValid(state)) {
        m_iStateValues[state] = value;
    }
}

int CinWnd::GetStateValue(int state) const {
    return StateValid(state) ? m_iStateValues[state] : 0;
}

void CinWnd::SetTextureSize(float width, float height, int state) {
    if (StateValid(state)) {
        m_fTextureWidth[state] = width;
        m_fTextureHeight[state] = height;
    }
}

void CinWnd::SetPixelTexCoords(const FRect& coords, int state) {
    if (StateValid(state)) {
        m_PixelTexCoords[state] = coords;
    }
}

void CinWnd::GetTextureSize(float* width, float* height, int state) const {
    const bool valid = StateValid(state);
    *width = valid ? m_fTextureWidth[state] : 0.0f;
    *height = valid ? m_fTextureHeight[state] : 0.0f;
}

FRect CinWnd::GetPixelTexCoords(int state) const {
    return StateValid(state) ? m_PixelTexCoords[state] : FRect{};
}

void CinWnd::SetActionId(int id) {
    m_iActionId = id;
    // The id -3 marks a window without an action id; any other value, 0 included, clears the mark.
    m_bNoActionId = id == -3;
}

void CinWnd::ShowTooltip() {
    if (!g_pUI) {
        return;
    }
    if (CComputerModuleBase* computer = g_pUI->GetComputerModule()) {
        computer->SetTooltip(m_szTooltip, this);
    }
}

bool CinWnd::OnMouseMove(const FPoint& point) {
    const bool ignores = passesLeftButton(m_iType) || m_iType == kWndFrame;
    if (!ignores && HitTest(point)) {
        ShowTooltip();
        return true;
    }
    // Leaving the window cancels a left press, so dragging off and back before the release makes
    // no click.
    m_bLeftPressed = false;
    m_bLeftClicked = false;
    return false;
}

bool CinWnd::OnLButtonDown(const FPoint& point) {
    if (passesLeftButton(m_iType) || !HitTest(point)) {
        return false;
    }
    m_bLeftPressed = true;
    // A new press clears the last click, so the flag speaks only of the latest press and release.
    m_bLeftClicked = false;
    m_LeftPressPoint = point;
    return true;
}

bool CinWnd::OnLButtonUp(const FPoint& point) {
    if (passesLeftButton(m_iType) || m_iType == kWndFrame || !HitTest(point)) {
        return false;
    }
    // The click copies the press flag before it is cleared: a release whose press began elsewhere
    // is still taken but makes no click.
    m_bLeftClicked = m_bLeftPressed;
    m_bLeftPressed = false;
    return true;
}

bool CinWnd::OnLButtonDblClk(const FPoint&) {
    return false;
}

// Unlike the left and right buttons, the middle one excludes no window type, so plain windows and
// frames take it as well.
bool CinWnd::OnMButtonDown(const FPoint& point) {
    if (!HitTest(point)) {
        return false;
    }
    m_bMiddlePressed = true;
    m_bMiddleClicked = false;
    m_MiddlePressPoint = point;
    return true;
}

bool CinWnd::OnMButtonUp(const FPoint& point) {
    if (!HitTest(point)) {
        return false;
    }
    m_bMiddleClicked = m_bMiddlePressed;
    m_bMiddlePressed = false;
    return true;
}

bool CinWnd::OnRButtonDown(const FPoint& point) {
    if (passesLeftButton(m_iType) || m_iType == kWndFrame || !HitTest(point)) {
        return false;
    }
    // OnMouseMove drops only the left press; this one lasts until a right release over the window.
    m_bRightPressed = true;
    m_bRightClicked = false;
    m_RightPressPoint = point;
    return true;
}

bool CinWnd::OnRButtonUp(const FPoint& point) {
    if (passesLeftButton(m_iType) || m_iType == kWndFrame || !HitTest(point)) {
        return false;
    }
    m_bRightClicked = m_bRightPressed;
    m_bRightPressed = false;
    return true;
}

void CinWnd::OnKeyMessage(UINT, int, int) {}

void CinWnd::OnSetFocus() {}

void CinWnd::OnKillFocus() {}

// The base actions below do nothing but log, so a request the window type does not support shows
// up under the window's name.
void CinWnd::LogCannotDo(const char* action) const {
    logDebug("MSG2: Window \"%s\" cannot do action %s\n", m_szName, action);
}

void CinWnd::Activate() {
    LogCannotDo("ACTIVATE");
}

void CinWnd::Deactivate() {
    LogCannotDo("DEACTIVATE");
}

void CinWnd::Transit() {
    LogCannotDo("TRANSIT");
}

void CinWnd::RecursiveShow() {
    LogCannotDo("RECURSIVE SHOW");
}

void CinWnd::RecursiveHide() {
    LogCannotDo("RECURSIVE HIDE");
}

void CinWnd::Flash() {
    LogCannotDo("FLASH");
}

void CinWnd::SetCollisionImage(const TgaImage& image, const char* name, int value) {
    // Setting the same pixels again must not release them, since the window goes on using them.
    // Different pixels are given back first, which also clears the old name before the new one is
    // copied.
    if (m_bHasCollision && m_CollisionImage.pixels != image.pixels) {
        ReleaseCollisionImage();
    }
    m_CollisionImage = image;
    copyBounded(m_szCollisionTextureName, name, kTextureNameSize);
    m_bHasCollision = true;
    m_iCollisionValue = value;
}

bool CinWnd::GetCollisionImage(TgaImage& image, char* name, int nameSize, int* value) const {
    // The caller gets the pixel pointer, not its own pixels; they stay the window's and last until
    // the collision picture is released. name and value may be null.
    image = m_CollisionImage;
    if (name) {
        copyBounded(name, m_szCollisionTextureName, nameSize);
    }
    if (value) {
        *value = m_iCollisionValue;
    }
    return m_bHasCollision;
}

void CinWnd::ClearCollision() {
    ReleaseCollisionImage();
}

// Keeps only the name. With no picture yet, HitCollisionColor accepts each point until
// SetCollisionImage supplies one.
void CinWnd::DeclareCollision(const char* name) {
    ReleaseCollisionImage();
    copyBounded(m_szCollisionTextureName, name, kTextureNameSize);
}

void CinWnd::ReleaseCollisionImage() {
    if (m_bHasCollision && m_CollisionImage.pixels && g_pTextureManager) {
        g_pTextureManager->releaseImage(m_CollisionImage.pixels);
    }
    // Forgetting the pixels makes a repeated release harmless; the collision colour and value are
    // kept.
    m_CollisionImage = TgaImage{};
    m_szCollisionTextureName[0] = '\0';
    m_bHasCollision = false;
}

bool CinWnd::HitCollisionColor(float x, float y) const {
    if (!m_bHasCollision) {
        // Without a picture the window has no shape of its own, so the point counts as a hit.
        return true;
    }
    int pixel = 0;
    return ReadCollisionPixel(x, y, &pixel) && pixel == m_iCollisionColor;
}

// Returns -1 when the point lies outside the picture, and 0 when there is no picture.
int CinWnd::GetCollisionPixel(float x, float y) const {
    int pixel = 0;
    return ReadCollisionPixel(x, y, &pixel) ? pixel : -1;
}

// The picture has half the resolution of the parent's texture and is stored bottom row first. A point
// whose row or column falls outside the picture (the parent's top edge gives row = height) reads
// nothing.
bool CinWnd::ReadCollisionPixel(float x, float y, int* pixel) const {
    *pixel = 0;
    if (!m_bHasCollision) {
        return true;
    }
    // Under a list view the window's own collision colour is reported for each point, so
    // HitCollisionColor is true there.
    if (m_pParent && m_pParent->GetType() == kWndListView) {
        *pixel = m_iCollisionColor;
        return true;
    }
    if (!m_pParent) {
        return true;
    }
    const TgaImage& image = m_CollisionImage;
    FRect screen;
    GetScreenRect(screen);
    FRect parentCoords;
    m_pParent->GetStateTexCoords(parentCoords, 0);
    const int w = image.width;
    const int h = image.height;
    // m_Rect.top - screen.top is minus the parent's screen top, which makes y relative to the
    // parent. With h = 128, texture top 0, the parent at 100 and y = 130, the sum is 30, halved to
    // 15, and the row is 128 - 15 = 113.
    const int row = h - (static_cast<int>(2.0f * static_cast<float>(h) * parentCoords.top) +
                         static_cast<int>(m_Rect.top) - static_cast<int>(screen.top) + static_cast<int>(y)) /
                            2;
    // Same sum without the flip: w = 128 and a texture left of 0.25 give 64, plus 30 pixels into
    // the parent is 94, halved to column 47.
    const int column = (static_cast<int>(2.0f * static_cast<float>(w) * parentCoords.left) +
                        static_cast<int>(m_Rect.left) - static_cast<int>(screen.left) + static_cast<int>(x)) /
                       2;
    if (!image.pixels || row < 0 || row >= h || column < 0 || column >= w) {
        return false;
    }
    const size_t offset = (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)) *
                          static_cast<size_t>(image.bytesPerPixel);
    const uint8_t* bytes = image.pixels + offset;
    switch (image.bitsPerPixel) {
    // The first stored byte becomes the highest: bytes 0x10, 0x20, 0x30 give 0x102030. The fourth
    // byte of a 32-bit pixel is ignored.
    case 32:
    case 24:
        if (image.bytesPerPixel < 3) {
            return false;
        }
        *pixel = (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
        return true;
    case 16:
        *pixel = -1;
        return true;
    // Other depths succeed with the 0 set at the start.
    default:
        return true;
    }
}

int CinWnd::BorderZone(const FPoint& point) const {
    FRect screen;
    GetScreenRect(screen);
    return screen.BorderZone(point);
}

void CinWnd::HighlightBorder(const FPoint& point) {
    // Starting from the window's colour removes the highlight of an earlier point before a new
    // edge is chosen.
    for (D3DCOLOR& border : m_dwBorderColors) {
        border = m_dwColor;
    }
    // Border entries are 0 left, 1 right, 2 top and 3 bottom. Corners (3, 4, 6, 7), the inside and
    // the outside highlight nothing.
    switch (BorderZone(point)) {
    case 2:
        m_dwBorderColors[2] = kHighlightedBorder;
        break;
    case 5:
        m_dwBorderColors[3] = kHighlightedBorder;
        break;
    case 8:
        m_dwBorderColors[0] = kHighlightedBorder;
        break;
    case 9:
        m_dwBorderColors[1] = kHighlightedBorder;
        break;
    default:
        break;
    }
}
