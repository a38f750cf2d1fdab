/*
 * Builds a resizable frame window out of separate windows kept in one array by index, and turns a
 * drag on its right corner into a new size. Reset fills the array and Layout places what is in it.
 * Later size changes through SetRect or ResetSize end in Layout too, which first forces the
 * rectangle into its limits and then positions the pieces from their own widths and heights. The
 * array owns its pieces, and DeleteComponent clears the pointers that refer to a piece before
 * deleting it. SetComponent places nothing, so a Layout must follow it.
 */
#include "ui/ChatWindow.h"

#include "engine/Log.h"
#include "ui/UI.h"
#include "ui/UIModuleBases.h"

#include <algorithm>

CChatWindow* g_pChatWindow = nullptr;

namespace {

constexpr D3DCOLOR kChatWhite = 0xFFFFFFFF;
constexpr float kTopLimit = -17.0f;
constexpr float kBottomLimit = 17.0f;
constexpr float kBackgroundDepthOffset = 0.01f;
constexpr int kNoActionId = -3;

// Indexed by Component. TopStill stands at two indexes, so a name alone does not identify a piece.
constexpr const char* kPieceNames[CChatWindow::kComponentCount] = {
    "LeftCorner",  "LeftSizable",  "LeftStill",  "TopLeftSize", "TopStill",  "TopStill",
    "RightCorner", "RightSizable", "RightStill", "TextArea",    "Background"};

// The default rectangle (x, y, width, height) of a piece in a window of width w and height h.
FRect defaultPieceRect(int index, float w, float h) {
    // The four values are edges: left, top, right, bottom. With w = 300 the top row joins up as
    // corner 0 to 30, sizable 30 to 135, still 135 to 165, sizable 165 to 270, corner 270 to 300.
    // With h = 200 the left side is 0 to 30, 30 to 160 and 160 to 200.
    switch (index) {
    case CChatWindow::kLeftCorner:
        return FRect{0.0f, 0.0f, 30.0f, 30.0f};
    case CChatWindow::kLeftSizable:
        return FRect{0.0f, 30.0f, 10.0f, 30.0f + h - 70.0f};
    case CChatWindow::kLeftStill:
        return FRect{0.0f, h - 40.0f, 10.0f, h};
    case CChatWindow::kTopLeftSize:
        return FRect{30.0f, 0.0f, w / 2.0f - 15.0f, 10.0f};
    case CChatWindow::kTopStill:
        return FRect{w / 2.0f - 15.0f, 0.0f, w / 2.0f + 15.0f, 10.0f};
    case CChatWindow::kTopRight:
        return FRect{(30.0f + w) / 2.0f, 0.0f, (30.0f + w) / 2.0f + w / 2.0f - 45.0f, 10.0f};
    case CChatWindow::kRightCorner:
        return FRect{w - 30.0f, 0.0f, w, 30.0f};
    case CChatWindow::kRightSizable:
        return FRect{w - 10.0f, 30.0f, w, 30.0f + h - 70.0f};
    case CChatWindow::kRightStill:
        return FRect{w - 10.0f, h - 40.0f, w, h};
    default:
        return FRect{0.0f, 0.0f, w, h};
    }
}

float pieceWidth(const CinWnd* piece) {
    FRect rect;
    piece->GetRect(rect);
    return rect.Width();
}

float pieceHeight(const CinWnd* piece) {
    FRect rect;
    piece->GetRect(rect);
    return rect.Height();
}

void moveTo(CinWnd* piece, float x, float y) {
    piece->SetRect(x, y, 0.0f, 0.0f, 1);
}

// The home rectangle is read back from the piece instead of being built from the arguments, since
// the mode 1 callers pass zero for width and height.
void placeAsHome(CinWnd* piece, float x, float y, float width, float height, int mode) {
    piece->SetRect(x, y, width, height, mode);
    FRect rect;
    piece->GetRect(rect);
    piece->SetHomeRect(rect);
}

} // namespace

CChatWindow::CChatWindow(const char* name, float x, float y, float width, float height, CinWnd* parent, int,
                         CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    Construct(12.0f);
}

CChatWindow::CChatWindow(const char* name, float x, float y, float width, float height, CinWnd* parent,
                         CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    Construct(18.0f);
    // Runs after the Layout inside Construct, so the pieces follow this height of 198 only at the
    // next Layout.
    m_Rect.top = m_Rect.bottom - 198.0f;
}

void CChatWindow::Construct(float bottomMargin) {
    g_pChatWindow = this;
    // Must be set before Reset, whose Layout places the text area by this margin.
    m_fMarginBottom = bottomMargin;
    CChatWindow::Reset();
}

CChatWindow::~CChatWindow() {
    // A newer window may have taken the global pointer over since, and deleting the older one must
    // not clear it.
    if (g_pChatWindow == this) {
        g_pChatWindow = nullptr;
    }
    // Each piece once; the text area leaves the child list as it goes.
    for (int i = 0; i < kComponentCount; ++i) {
        DeleteComponent(i);
    }
}

void CChatWindow::Reset() {
    // Replaces every piece, including those put in by SetComponent, so piece pointers fetched
    // earlier are invalid afterwards. It has to come before Layout, which places nothing while a
    // slot is empty.
    CreateComponents(0);
    m_iType = kWndChat;
    m_bResizing = false;
    m_bDragFlags[0] = m_bDragFlags[1] = false;
    Layout();
}

// ---------------------------------------------------------------------------------------------
// Pieces

CinWnd* CChatWindow::CreateDefaultComponent(int index) {
    const FRect rect = defaultPieceRect(index, m_Rect.Width(), m_Rect.Height());
    CinWnd* piece = nullptr;
    if (index == kTextArea) {
        piece = new CTextBoxScrollBar(kPieceNames[index], &rect, m_pDevice, this, nullptr);
    } else {
        piece = new CinWnd(kPieceNames[index], &rect, this, nullptr);
        piece->SetDevice(m_pDevice);
    }
    if (index == kBackground) {
        piece->SetColor(kBackgroundColor);
        // Taken from the window's depth once, at creation: a depth of 0.5 gives the background
        // 0.51.
        piece->SetDepth(m_fDepth + kBackgroundDepthOffset);
    }
    return piece;
}

void CChatWindow::DeleteComponent(int index) {
    CinWnd* piece = m_pComponents[index];
    if (!piece) {
        return;
    }
    // The highlight, the text area pointer and the slot are all cleared before the delete, so none
    // of them is left pointing at a freed window. HighlightComponent and AddText would otherwise
    // use it.
    if (m_pHighlighted == piece) {
        m_pHighlighted = nullptr;
    }
    if (index == kTextArea) {
        m_pTextArea = nullptr;
    }
    m_pComponents[index] = nullptr;
    delete piece;
}

void CChatWindow::CreateComponents(int first) {
    // A negative index starts at 0, and an index past the last piece makes nothing.
    for (int i = std::max(first, 0); i < kComponentCount; ++i) {
        DeleteComponent(i);
        m_pComponents[i] = CreateDefaultComponent(i);
        if (i == kTextArea) {
            m_pTextArea = static_cast<CTextBoxScrollBar*>(m_pComponents[i]);
        }
    }
}

void CChatWindow::SetComponent(int index, CinWnd* window) {
    // Ownership of the window passes in here whatever the index, so it is deleted even when the
    // index is out of range.
    if (index < 0 || index >= kComponentCount) {
        delete window;
        return;
    }
    // The old piece goes first, so the window passed in must not be the one already in this slot.
    DeleteComponent(index);
    if (index == kTextArea && window && !dynamic_cast<CTextBoxScrollBar*>(window)) {
        logDebug("CChatWindow: component %d (%s) is not a text box, the default text area is used\n", index,
                 window->GetName());
        delete window;
        window = nullptr;
    }
    // Reached with null either because the caller passed none or because the type check above
    // rejected the window; both end with the default piece, so the slot is never left empty.
    if (!window) {
        window = CreateDefaultComponent(index);
    }
    if (window->GetParent() != this) {
        window->SetParent(this);
    }
    m_pComponents[index] = window;
    if (index == kTextArea) {
        m_pTextArea = static_cast<CTextBoxScrollBar*>(window);
    }
}

CinWnd* CChatWindow::GetComponent(int index) const {
    return index >= 0 && index < kComponentCount ? m_pComponents[index] : nullptr;
}

void CChatWindow::AdoptComponents(int count) {
    for (int i = 0; i < kComponentCount; ++i) {
        if (!m_pComponents[i]) {
            m_pComponents[i] = CreateDefaultComponent(i);
        }
        if (i < count && i == kTextArea) {
            m_pTextArea = dynamic_cast<CTextBoxScrollBar*>(m_pComponents[i]);
        }
        m_pComponents[i]->SetColor(kChatWhite);
        m_pComponents[i]->SetActionId(kNoActionId);
    }
    // Has to follow the loop, which has just turned the background white as well.
    m_pComponents[kBackground]->SetColor(kBackgroundColor);
}

void CChatWindow::HighlightComponent(int index) {
    if (index < 0 || index >= kComponentCount) {
        return;
    }
    // The old colour is not saved but chosen again by piece, so a piece given some other colour
    // comes back white. The restore comes before the new highlight, which lets the same index be
    // highlighted twice in a row.
    if (m_pHighlighted) {
        m_pHighlighted->SetColor(m_pHighlighted == m_pComponents[kBackground] ? kBackgroundColor
                                                                              : kChatWhite);
    }
    m_pHighlighted = m_pComponents[index];
    if (m_pHighlighted) {
        m_pHighlighted->SetColor(kHighlightColor);
    }
}

int CChatWindow::GetHighlightedIndex() const {
    for (int i = 0; i < kComponentCount; ++i) {
        if (m_pHighlighted && m_pComponents[i] == m_pHighlighted) {
            return i == kTextArea ? -1 : i;
        }
    }
    return -1;
}

void CChatWindow::ShowAll(bool show) {
    // Compares only the window's own visibility: when that already matches, pieces shown or hidden
    // individually stay as they are.
    if (IsVisible() == show) {
        return;
    }
    CinWnd::Show(show, false, kNow);
    for (CinWnd* piece : m_pComponents) {
        if (piece) {
            piece->Show(show, false, kNow);
        }
    }
}

void CChatWindow::SetDevice(IDirect3DDevice8* device) {
    CinWnd::SetDevice(device);
    for (CinWnd* piece : m_pComponents) {
        if (piece) {
            piece->SetDevice(device);
        }
    }
}

// The window passed in is neither stored nor deleted, so it remains the caller's to manage.
void CChatWindow::AddChild(CinWnd*) {}

// ---------------------------------------------------------------------------------------------
// Size and layout

void CChatWindow::SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
    // Only stored here; the current size is checked against the new limits at the next Layout.
    m_fMinWidth = static_cast<float>(minWidth);
    m_fMinHeight = static_cast<float>(minHeight);
    m_fMaxWidth = static_cast<float>(maxWidth);
    m_fMaxHeight = static_cast<float>(maxHeight);
}

void CChatWindow::GetSizeLimits(int* minWidth, int* minHeight, int* maxWidth, int* maxHeight) const {
    *minWidth = static_cast<int>(m_fMinWidth);
    *minHeight = static_cast<int>(m_fMinHeight);
    *maxWidth = static_cast<int>(m_fMaxWidth);
    *maxHeight = static_cast<int>(m_fMaxHeight);
}

void CChatWindow::SetRect(float a, float b, float c, float d, int mode) {
    // The base class goes first because Layout reads and corrects the m_Rect it sets.
    CinWnd::SetRect(a, b, c, d, mode);
    Layout();
}

void CChatWindow::Layout() {
    float w = m_Rect.Width();
    float h = m_Rect.Height();
    m_Rect.top = std::min(m_Rect.top, kTopLimit);
    m_Rect.bottom = std::min(m_Rect.bottom, kBottomLimit);
    // A width outside the limits moves the right edge and a height outside them moves the top
    // edge, so the left and bottom edges stay put. With the default limits a width of 200 becomes
    // 293, and a height of 600 becomes 550 with the top at bottom - 550.
    if (w > m_fMaxWidth || w < m_fMinWidth) {
        w = w > m_fMaxWidth ? m_fMaxWidth : m_fMinWidth;
        m_Rect.right = m_Rect.left + w;
    }
    if (h > m_fMaxHeight || h < m_fMinHeight) {
        h = h > m_fMaxHeight ? m_fMaxHeight : m_fMinHeight;
        m_Rect.top = m_Rect.bottom - h;
    }
    // The placement below dereferences every piece. With one missing, the rectangle keeps its
    // corrected values, but no piece moves and the laid-out size is not updated.
    for (CinWnd* piece : m_pComponents) {
        if (!piece) {
            return;
        }
    }
    CinWnd* leftCorner = Piece(kLeftCorner);
    CinWnd* leftStill = Piece(kLeftStill);
    CinWnd* leftSizable = Piece(kLeftSizable);
    CinWnd* rightCorner = Piece(kRightCorner);
    CinWnd* rightStill = Piece(kRightStill);
    CinWnd* rightSizable = Piece(kRightSizable);
    CinWnd* topStill = Piece(kTopStill);

    // Corners and still pieces keep their size, and the sizable ones fill the gaps between them.
    // With the default pieces and h = 200, the left still piece starts at 160 and the sizable one
    // gets 200 - 40 - 30 = 130, from 30 down to 160.
    placeAsHome(leftStill, 0.0f, h - pieceHeight(leftStill), 0.0f, 0.0f, 1);
    placeAsHome(leftSizable, 0.0f, pieceHeight(leftCorner), pieceWidth(leftSizable),
                h - pieceHeight(leftStill) - pieceHeight(leftCorner), 2);
    moveTo(rightCorner, w - pieceWidth(rightCorner), 0.0f);
    placeAsHome(rightStill, w - pieceWidth(rightStill), h - pieceHeight(rightStill), 0.0f, 0.0f, 1);
    placeAsHome(rightSizable, w - pieceWidth(rightSizable), pieceHeight(rightCorner),
                pieceWidth(rightSizable), h - pieceHeight(rightStill) - pieceHeight(rightCorner), 2);
    moveTo(topStill, (w - pieceWidth(topStill)) / 2.0f, 0.0f);
    Piece(kTopLeftSize)
        ->SetRect(pieceWidth(leftCorner), 0.0f, (w - pieceWidth(topStill)) / 2.0f - pieceWidth(leftCorner),
                  pieceHeight(Piece(kTopLeftSize)), 2);
    Piece(kTopRight)->SetRect((pieceWidth(topStill) + w) / 2.0f, 0.0f,
                              w / 2.0f - pieceWidth(rightCorner) - pieceWidth(topStill) / 2.0f,
                              pieceHeight(Piece(kTopRight)), 2);
    // With the default pieces and margins, a 300 by 200 window puts the text area at 20, 10 with
    // width 300 - 10 - 10 - 10 - 10 = 260 and height 200 - 10 - 0 - 12 = 178, ending 12 above the
    // bottom edge.
    Piece(kTextArea)->SetRect(pieceWidth(leftStill) + m_fMarginLeft, pieceHeight(topStill) + m_fMarginTop,
                              w - pieceWidth(rightStill) - pieceWidth(leftStill) - m_fMarginRight -
                                  m_fMarginLeft,
                              h - pieceHeight(topStill) - m_fMarginTop - m_fMarginBottom, 2);
    Piece(kBackground)
        ->SetRect(pieceWidth(leftStill), pieceHeight(topStill),
                  w - pieceWidth(rightStill) - pieceWidth(leftStill), h - pieceHeight(topStill), 2);
    m_fLaidOutWidth = w;
    m_fLaidOutHeight = h;
}

void CChatWindow::ResetSize() {
    // The right edge is not touched, so the width becomes the old right edge: 50 to 350 turns into
    // 0 to 350, before Layout applies the limits.
    m_Rect.left = 0.0f;
    m_Rect.top = -38.0f;
    m_Rect.bottom = 18.0f;
    Layout();
}

int CChatWindow::AddText(const char* text, int style, int id) {
    return m_pTextArea ? m_pTextArea->AddText(text, style, id) : 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool CChatWindow::HitTest(const FPoint& point) const {
    if (CinWnd::HitTest(point)) {
        return true;
    }
    // Relies on the border pieces standing first and together in Component; Draw depends on the
    // same order.
    for (int i = kLeftCorner; i <= kRightStill; ++i) {
        if (m_pComponents[i] && m_pComponents[i]->HitTest(point)) {
            return true;
        }
    }
    return false;
}

int CChatWindow::GetCornerPixel(float x, float y) const {
    const CinWnd* corner = m_pComponents[kRightCorner];
    return corner ? corner->GetCollisionPixel(x, y) : -1;
}

bool CChatWindow::HitCorner(float x, float y) const {
    const CinWnd* corner = m_pComponents[kRightCorner];
    TgaImage image;
    // The image is fetched only to learn whether the corner has a collision picture; its contents
    // are not used here.
    if (!corner || !corner->GetCollisionImage(image, nullptr, 0, nullptr)) {
        return false;
    }
    return corner->HitCollisionColor(x, y);
}

bool CChatWindow::OnMouseMove(const FPoint& point) {
    CinWnd* corner = m_pComponents[kRightCorner];
    const bool overCorner = corner && corner->HitTest(point);
    if (overCorner && g_pUI) {
        if (CComputerModuleBase* computer = g_pUI->GetComputerModule()) {
            computer->SetTooltip(corner->GetTooltip(), corner);
        }
    }
    if (m_bResizing) {
        // The knob stays under the pointer where it was taken: the edges sit the press's offset away
        // from the pointer.
        FRect screen;
        GetScreenRect(screen);
        // The new height d runs from the fixed bottom edge up to the pointer less its grab offset.
        // For a window at 0, 400 to 300, 600 taken at 290, 405 the offsets are 10 and 5; moving to
        // 310, 385 gives d = 600 - 380 = 220 and a width of 310 + 10 - 0 = 320.
        const float d = screen.bottom - (point.y - m_fGrabBelowTop);
        SetRect(m_Rect.left, m_Rect.bottom - d, point.x + m_fGrabLeftOfRight - screen.left, d, 2);
        return true;
    }
    return overCorner || CinWnd::HitTest(point);
}

bool CChatWindow::OnLButtonDown(const FPoint& point) {
    // Cleared first, so a drag whose release never arrived ends with the next press, wherever that
    // lands.
    m_bResizing = false;
    const CinWnd* corner = m_pComponents[kRightCorner];
    if (corner && corner->HitTest(point) && HitCorner(point.x, point.y)) {
        m_bResizing = true;
        FRect screen;
        GetScreenRect(screen);
        m_fGrabLeftOfRight = screen.right - point.x;
        m_fGrabBelowTop = point.y - screen.top;
        return true;
    }
    return false;
}

bool CChatWindow::OnLButtonUp(const FPoint&) {
    // Ends a resize wherever the pointer is, and the release is still reported as not handled.
    m_bResizing = false;
    return false;
}

bool CChatWindow::OnRButtonDown(const FPoint&) {
    return false;
}

bool CChatWindow::OnRButtonUp(const FPoint&) {
    m_bDragFlags[0] = m_bDragFlags[1] = false;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CChatWindow::CollectVisible(WindowList* list) {
    if (!m_bVisible) {
        return;
    }
    CinWnd::CollectVisible(list);
    for (int i = 0; i < kComponentCount; ++i) {
        // Border pieces are collected with a null list because Draw draws them itself; only the
        // background goes into the caller's list here.
        if (m_pComponents[i] && i != kTextArea && i != kBackground) {
            m_pComponents[i]->CollectVisible(nullptr);
        }
    }
    if (m_pComponents[kBackground]) {
        m_pComponents[kBackground]->CollectVisible(list);
    }
}

void CChatWindow::Draw() {
    for (int i = kRightStill; i >= kLeftCorner; --i) {
        // A piece without a device is skipped, so the window can be drawn while only some pieces
        // have one.
        if (m_pComponents[i] && m_pComponents[i]->GetDevice()) {
            m_pComponents[i]->Draw();
        }
    }
}
