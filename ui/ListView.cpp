/*
 * Lays item icons out on pages of equal cells, draws the current page and turns mouse input into
 * marks and owner events. AddIcon fills the pages from m_iOpenPage on, while m_iCurrentPage picks
 * the page that drawing, hit tests and the icon count use. A press runs through IconAt to
 * PressIcon or FlipMultiMark, which keep m_pMarkedIcon for single and m_MarkedIcons for multiple
 * selection, and then the owner hears of it. The marks only point to icons, so RemoveIcon and
 * Clear drop them along with the icons.
 */
#include "ui/ListView.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "ui/Button.h"
#include "ui/IconTexture.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/UIModule.h"

#include <algorithm>
#include <vector>

namespace {

// Larger than kIconOffset, so the dim cover lies beyond the icons on the same side of the list: at
// list depth 0.5 the icons are at 0.49 and the cover at 0.485.
constexpr float kDimOffset = 0.015f;
constexpr float kIconOffset = 0.01f;
constexpr float kPageButtonSize = 30.0f;
constexpr float kPrevButtonX = 60.0f;

// Cells along one side: the side over the cell with its space, each truncated first; a zero cell
// gives the side itself.
int cellsAlong(float side, float cell) {
    // The space after the last cell counts too: five cells of 32 with four gaps of 4 fill 176
    // exactly, but 176 / 36 gives 4.
    const int divisor = static_cast<int>(cell);
    const int length = static_cast<int>(side);
    return divisor == 0 ? length : length / divisor;
}

} // namespace

CListView::CListView(const char* name, float x, float y, float width, float height, CinWnd* parent,
                     CUIModule* owner)
    : CinWnd(name, x, y, width, height, parent, owner) {
    Construct();
}

CListView::CListView(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner)
    : CinWnd(name, rect, parent, owner) {
    Construct();
}

void CListView::Construct() {
    CListView::Reset();
    // The buttons get the list as parent but no owner module; the list itself turns the page, in
    // OnLButtonUp.
    m_pNextButton =
        std::make_unique<CButton>("~ButtonNext", 0.0f, 0.0f, kPageButtonSize, kPageButtonSize, this, nullptr);
    m_pPrevButton = std::make_unique<CButton>("~ButtonPrev", kPrevButtonX, 0.0f, kPageButtonSize,
                                              kPageButtonSize, this, nullptr);
}

std::vector<CButton*> CListView::PageButtons() const {
    std::vector<CButton*> buttons;
    // A button that was taken or replaced by null is left out, so callers need no null check. The
    // list keeps the ownership.
    for (CButton* button : {m_pNextButton.get(), m_pPrevButton.get()}) {
        if (button) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

void CListView::SetNextButton(CButton* button) {
    // This deletes the former button. The flags spoke of that one: a press on it and a release on
    // the new button must not turn the page.
    m_pNextButton.reset(button);
    m_bNextPressed = m_bNextReleased = false;
}

void CListView::SetPrevButton(CButton* button) {
    m_pPrevButton.reset(button);
    m_bPrevPressed = m_bPrevReleased = false;
}

CButton* CListView::TakeNextButton() {
    m_bNextPressed = m_bNextReleased = false;
    return m_pNextButton.release();
}

CButton* CListView::TakePrevButton() {
    m_bPrevPressed = m_bPrevReleased = false;
    return m_pPrevButton.release();
}

CListView::~CListView() {
    m_pNextButton.reset();
    m_pPrevButton.reset();
    // The icons were handed the selection window as their frame, so they go before it.
    DeletePages();
    delete m_pSelectionWnd;
    m_pSelectionWnd = nullptr;
    m_MarkedIcons.Free();
}

void CListView::Reset() {
    m_iType = kWndListView;
    m_fElementWidth = 32.0f;
    m_fElementHeight = 32.0f;
    m_fElementSpace = 4.0f;
    // GetPage answers null for -1, so drawing and hit tests find no icon until AddIcon makes the
    // first page.
    m_iCurrentPage = -1;
    m_pSelectionWnd = nullptr;
    m_pSelectedIcon = nullptr;
    m_pMarkedIcon = nullptr;
    m_bDimmed = false;
    m_bMultiSelect = false;
    m_bToggleSelection = false;
}

void CListView::SetDevice(IDirect3DDevice8* device) {
    CinWnd::SetDevice(device);
    for (CButton* button : PageButtons()) {
        button->SetDevice(device);
    }
}

void CListView::ClearDevice() {
    CinWnd::ClearDevice();
    for (CButton* button : PageButtons()) {
        button->ClearDevice();
    }
}

void CListView::SetFadeDelay(int milliseconds) {
    CinWnd::SetFadeDelay(milliseconds);
    // Reaches the icons present now; those AddItemIcon makes later start with kIconFadeDelay.
    ForEachIcon([milliseconds](CItemIcon* icon) { icon->SetFadeDelay(milliseconds); });
}

void CListView::SetElementSize(float width, float height) {
    // Pages made from now on use the new size; existing ones keep the grid they were made with
    // until a resize replaces them.
    m_fElementWidth = width;
    m_fElementHeight = height;
}

void CListView::GetElementSize(float* width, float* height) const {
    *width = m_fElementWidth;
    *height = m_fElementHeight;
}

void CListView::SetMultiSelect(bool on) {
    m_bMultiSelect = on;
    if (on && m_pMarkedIcon) {
        m_pMarkedIcon->SetMarked(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Pages and icons

CItemGrid* CListView::NewPage() const {
    // With the default cells a list of 200 x 100 gives 200 / 36 = 5 columns and 100 / 36 = 2 rows,
    // so ten icons a page.
    const int columns = cellsAlong(m_Rect.Width(), m_fElementWidth + m_fElementSpace);
    const int rows = cellsAlong(m_Rect.Height(), m_fElementSpace + m_fElementHeight);
    if (columns <= 0 || rows <= 0) {
        return nullptr;
    }
    return new CItemGrid(columns, rows, m_fElementSpace, m_fElementWidth, m_fElementHeight);
}

CItemGrid* CListView::GetPage(int index) const {
    return index >= 0 && index < m_Pages.Count() ? m_Pages[index] : nullptr;
}

CItemGrid* CListView::CurrentPage() const {
    return GetPage(m_iCurrentPage);
}

void CListView::ForEachIcon(const std::function<void(CItemIcon*)>& visit) const {
    for (CItemGrid* page : m_Pages) {
        page->ForEach(visit);
    }
}

// A list too small for a single cell would make an empty page for every icon and place none of them:
// it makes no page, and the icon is deleted.
bool CListView::AddIcon(CItemIcon* icon) {
    m_dwHighlightColor = kDefaultHighlightColor;
    // The first icon brings the first page, which is shown at once. The list takes the icon over
    // in either case, so after false the caller's pointer is dead.
    if (m_Pages.Count() == 0) {
        CItemGrid* first = NewPage();
        if (!first) {
            if (!m_bToldNoRoom) {
                logDebug("CListView %s: no cell of %.0f x %.0f fits, the list shows no icons\n", GetName(),
                         m_fElementWidth, m_fElementHeight);
                m_bToldNoRoom = true;
            }
            delete icon;
            return false;
        }
        m_Pages.Append(first);
        m_iCurrentPage = 0;
    }
    icon->SetSelectionFrame(m_pSelectionWnd);
    // The index stops at the page that took the icon, so full pages are passed once: with pages 0
    // and 1 full, the next call starts at page 2.
    for (; m_iOpenPage < m_Pages.Count(); ++m_iOpenPage) {
        if (m_Pages[m_iOpenPage]->Add(icon)) {
            return true;
        }
    }
    CItemGrid* page = NewPage();
    page->Add(icon);
    m_Pages.Append(page);
    // The pages before are full now, so the search goes on here. The current page stays: an icon
    // that overflows does not turn the view.
    m_iOpenPage = m_Pages.Count() - 1;
    return true;
}

CItemIcon* CListView::AddItemIcon(int itemIndex, const char* title, const char* description, intptr_t data,
                                  int tag) {
    IDirect3DTexture8* texture = loadIconTexture(itemIndex, m_pDevice);
    if (!texture) {
        return nullptr;
    }
    D3DSURFACE_DESC level{};
    texture->GetLevelDesc(0, &level);
    // There is no scaling: a 64 x 64 picture is refused by a list of 32 x 32 cells. It is loaded
    // by then, so it goes back to the manager first.
    if (static_cast<float>(level.Width) != m_fElementWidth ||
        static_cast<float>(level.Height) != m_fElementHeight) {
        g_pTextureManager->releaseTexture(texture);
        return nullptr;
    }
    const FRect rect{0.0f, 0.0f, static_cast<float>(level.Width), static_cast<float>(level.Height)};
    auto* icon = new CItemIcon("itemicon", &rect, this, m_pOwner);
    icon->SetDevice(m_pDevice);
    icon->SetDepth(m_fDepth - kIconOffset);
    icon->SetStateTexture(texture, 0);
    icon->SetStateTexCoords(FRect{0.0f, 0.0f, 1.0f, 1.0f}, 0);
    icon->SetData(data);
    icon->SetTitle(title);
    icon->SetDescription(description);
    icon->SetItemIndex(itemIndex);
    icon->SetTag(tag);
    icon->SetFadeDelay(kIconFadeDelay);
    // AddIcon has deleted the icon when it answers false, so the pointer must not leave here then.
    return AddIcon(icon) ? icon : nullptr;
}

// The marks forget the icon before it goes, so that no later press touches a deleted icon.
void CListView::RemoveIcon(CItemIcon* icon) {
    for (int index = 0; index < m_Pages.Count(); ++index) {
        CItemGrid* page = m_Pages[index];
        if (page->GetIndexOf(icon) < 0) {
            continue;
        }
        m_MarkedIcons.Remove(icon);
        m_pMarkedIcon = m_pMarkedIcon == icon ? nullptr : m_pMarkedIcon;
        m_pSelectedIcon = m_pSelectedIcon == icon ? nullptr : m_pSelectedIcon;
        // A page that loses its last icon stays, so the page count and the current index hold.
        page->Remove(icon);
        // A cell came free here, so the next search must start no later than this page: 3 becomes
        // 1 after a removal on page 1, while an earlier start is kept.
        m_iOpenPage = std::min(m_iOpenPage, index);
        return;
    }
}

void CListView::DetachChild(CinWnd* child) {
    // Icons are made with the list as parent, and so are the page buttons; the type is checked
    // before the cast, and other windows are ignored.
    if (child && child->GetType() == kWndItemIcon) {
        RemoveIcon(static_cast<CItemIcon*>(child));
    }
}

void CListView::DeletePages() {
    // Freeing the array does not delete the grids, hence the loop. The current page index and the
    // marks are left to the caller.
    for (CItemGrid* page : m_Pages) {
        delete page;
    }
    m_Pages.Free();
    m_iOpenPage = 0;
}

void CListView::Clear() {
    DeletePages();
    m_MarkedIcons.Clear();
    m_iCurrentPage = -1;
    m_pMarkedIcon = nullptr;
    m_pSelectedIcon = nullptr;
}

std::vector<CItemIcon*> CListView::TakeIcons() {
    std::vector<CItemIcon*> icons;
    for (CItemGrid* page : m_Pages) {
        for (CItemIcon* icon : page->TakeAll()) {
            icon->SetMarked(false);
            icons.push_back(icon);
        }
    }
    // TakeAll made the pages give up their icons, so deleting the pages here leaves the returned
    // pointers alive.
    Clear();
    return icons;
}

int CListView::NextPage() {
    if (m_Pages.Count() == 0) {
        return -1;
    }
    // Three pages run 0, 1, 2, 0. Only the index changes; Draw and IconAt read it at their next
    // call.
    m_iCurrentPage = (m_iCurrentPage + 1) % m_Pages.Count();
    return m_iCurrentPage;
}

int CListView::PrevPage() {
    if (m_Pages.Count() == 0) {
        return -1;
    }
    m_iCurrentPage = m_iCurrentPage - 1 < 0 ? m_Pages.Count() - 1 : m_iCurrentPage - 1;
    return m_iCurrentPage;
}

void CListView::SetPage(int page) {
    // The upper end is clamped first. With three pages 7 becomes 2 and -4 becomes 0; without pages
    // 0 becomes -1, and the test of the count below leaves it so.
    if (page >= m_Pages.Count()) {
        page = m_Pages.Count() - 1;
    }
    m_iCurrentPage = page < 0 && m_Pages.Count() > 0 ? 0 : page;
}

void CListView::SetRect(float a, float b, float c, float d, int mode) {
    // Read before the base call changes m_Rect. A mere move returns early and keeps the pages and
    // the current one.
    const float width = m_Rect.Width();
    const float height = m_Rect.Height();
    CinWnd::SetRect(a, b, c, d, mode);
    if (m_Rect.Width() == width && m_Rect.Height() == height) {
        return;
    }
    // The icons leave their grids before these are deleted, since the new size can give other
    // column and row counts.
    std::vector<CItemIcon*> icons;
    for (CItemGrid* page : m_Pages) {
        for (CItemIcon* icon : page->TakeAll()) {
            icons.push_back(icon);
        }
    }
    DeletePages();
    // AddIcon sets this to 0 with the first page it makes, so a list without icons has no current
    // page.
    m_iCurrentPage = -1;
    for (CItemIcon* icon : icons) {
        AddIcon(icon);
    }
}

// ---------------------------------------------------------------------------------------------
// Selection

void CListView::SetSelectionWnd(CinWnd* window) {
    // Setting the same window again must not delete it. For another one the loop below replaces
    // the pointer in every icon, so none keeps the deleted frame.
    if (window != m_pSelectionWnd) {
        delete m_pSelectionWnd;
    }
    m_pSelectionWnd = window;
    ForEachIcon([window](CItemIcon* icon) { icon->SetSelectionFrame(window); });
}

void CListView::MarkFromCell(int cell, bool mark) {
    const CItemGrid* page = CurrentPage();
    if (!page) {
        return;
    }
    // A negative cell starts at 0 and empty cells are skipped: with icons in cells 0 and 4, cell 2
    // reaches the one in 4. Past the last icon nothing changes.
    for (int i = std::max(cell, 0); i < page->GetCellCount(); ++i) {
        if (CItemIcon* icon = page->GetCell(i)) {
            icon->SetMarked(mark);
            m_pSelectedIcon = icon;
            return;
        }
    }
}

int CListView::GetPageIconCount() {
    const CItemGrid* page = CurrentPage();
    return page ? page->GetIconCount() : 0;
}

void CListView::GetSelection(PtrArray<CItemIcon>* out) const {
    for (CItemIcon* icon : m_MarkedIcons) {
        if (std::find(out->begin(), out->end(), icon) == out->end()) {
            out->Append(icon);
        }
    }
}

void CListView::ClearSelection() {
    if (m_bMultiSelect) {
        for (CItemIcon* icon : m_MarkedIcons) {
            icon->SetMarked(false);
        }
        m_MarkedIcons.Clear();
    } else if (m_pMarkedIcon) {
        m_pMarkedIcon->SetMarked(false);
    }
    // Cleared in both modes, as SetMultiSelect leaves the pointer from single selection in place.
    m_pMarkedIcon = nullptr;
}

void CListView::SelectByIndex(int itemIndex) {
    CItemIcon* found = nullptr;
    for (CItemGrid* page : m_Pages) {
        // Of two icons with the same item index the earlier in page and cell order wins. The
        // current page is not turned to the find.
        for (int i = 0; i < page->GetCellCount() && !found; ++i) {
            CItemIcon* icon = page->GetCell(i);
            found = icon && icon->GetItemIndex() == itemIndex ? icon : nullptr;
        }
        if (found) {
            break;
        }
    }
    if (!found) {
        return;
    }
    if (m_bMultiSelect) {
        m_pMarkedIcon = nullptr;
        if (std::find(m_MarkedIcons.begin(), m_MarkedIcons.end(), found) == m_MarkedIcons.end()) {
            m_MarkedIcons.Append(found);
        }
    } else {
        if (m_pMarkedIcon) {
            m_pMarkedIcon->SetMarked(false);
        }
        m_pMarkedIcon = found;
    }
    // Comes after the unmarking above, so choosing the icon that is already marked leaves it
    // marked.
    found->SetMarked(true);
    if (m_pOwner) {
        m_pOwner->OnItemSelect(found, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CListView::CollectVisible(WindowList* list) {
    // A hidden list is still collected while it fades.
    if (!m_bVisible && !m_bFading) {
        return;
    }
    FRect screen;
    GetScreenRect(screen);
    setQuadVertices(m_Vertices, screen, m_fDepth, g_dwPanelColor);
    if (!list) {
        return;
    }
    list->Append(this);
    for (CButton* button : PageButtons()) {
        // With null the button cannot append itself; that is decided here. Draw paints the buttons
        // that fail the next test, so the two tests must stay opposite, or a button is drawn twice
        // or not at all.
        button->CollectVisible(nullptr);
        if (button->GetStateTexture(1)) {
            list->Append(button);
        }
    }
}

void CListView::Draw() {
    if (!m_pDevice) {
        return;
    }
    BeginUntextured(D3DFILL_SOLID);
    m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, m_Vertices, sizeof(UIVertex));
    if (const CItemGrid* page = CurrentPage()) {
        page->ForEach([](CItemIcon* icon) { icon->Draw(); });
    }
    for (CButton* button : PageButtons()) {
        if (!button->GetStateTexture(1)) {
            button->Draw();
        }
    }
    // Comes last to lie over icons and buttons. The alpha byte of kDimmedColor is 0x55 of 0xFF,
    // one third.
    if (m_bDimmed) {
        UIVertex cover[4];
        FRect screen;
        GetScreenRect(screen);
        setQuadVertices(cover, screen, m_fDepth - kDimOffset, kDimmedColor);
        BeginUntextured(D3DFILL_SOLID);
        m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, cover, sizeof(UIVertex));
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

CItemIcon* CListView::IconAt(const FPoint& point) const {
    const CItemGrid* page = CurrentPage();
    return page ? page->IconAt(point) : nullptr;
}

void CListView::FlipMultiMark(CItemIcon* icon) {
    if (icon->IsMarked()) {
        icon->SetMarked(false);
        m_MarkedIcons.Remove(icon);
        return;
    }
    icon->SetMarked(true);
    // MarkFromCell can unmark an icon without taking it from the array, so it may still be there.
    if (std::find(m_MarkedIcons.begin(), m_MarkedIcons.end(), icon) == m_MarkedIcons.end()) {
        m_MarkedIcons.Append(icon);
    }
}

void CListView::PressIcon(CItemIcon* icon) {
    if (m_bMultiSelect) {
        FlipMultiMark(icon);
        return;
    }
    // The mark goes, but the pointer still names the former icon, which lets the next test see a
    // second press on it. With toggling that press leaves no icon marked; without it the icon is
    // marked again.
    if (m_pMarkedIcon) {
        m_pMarkedIcon->SetMarked(false);
    }
    if (m_bToggleSelection && icon == m_pMarkedIcon) {
        m_pMarkedIcon = nullptr;
        if (m_pOwner) {
            m_pOwner->OnItemDeselect(this);
        }
    } else {
        m_pMarkedIcon = icon;
        icon->SetMarked(true);
    }
    // Reached in single selection only; after a toggle off the selected icon is null as well.
    m_pSelectedIcon = m_pMarkedIcon;
}

bool CListView::OnLButtonDown(const FPoint& point) {
    if (!HitTest(point)) {
        // The page buttons are asked only when the point misses the list. The flag waits for
        // OnLButtonUp, which turns the page if the same button gets the release.
        if (m_pNextButton && m_pNextButton->OnLButtonDown(point)) {
            m_bNextPressed = true;
            m_bPrevPressed = false;
            return true;
        }
        m_bPrevPressed = m_pPrevButton && m_pPrevButton->OnLButtonDown(point);
        return m_bPrevPressed;
    }
    CItemIcon* icon = IconAt(point);
    if (!icon) {
        // A press inside the list that meets no icon is consumed, and the marks stay.
        return true;
    }
    icon->OnLButtonDown(point);
    PressIcon(icon);
    if (m_pOwner) {
        // Sent also when the press took the mark away; the icon's IsMarked tells which it was.
        m_pOwner->OnItemSelect(icon, this);
    }
    return true;
}

// A page button pressed and now released over it turns the page and ends the press tracking.
bool CListView::PageButtonUp(const FPoint& point, CButton* button, bool& pressed, bool& released,
                             int (CListView::*turn)()) {
    // The button is told of the release even without a press before it; the page turns only when
    // both happened. The flags are references to the list's members.
    released = button && button->OnLButtonUp(point);
    if (!(pressed && released)) {
        return false;
    }
    (this->*turn)();
    m_bNextPressed = m_bPrevPressed = m_bNextReleased = m_bPrevReleased = false;
    return true;
}

bool CListView::OnLButtonUp(const FPoint& point) {
    if (PageButtonUp(point, m_pNextButton.get(), m_bNextPressed, m_bNextReleased, &CListView::NextPage)) {
        return true;
    }
    // A release elsewhere ends the press, so a later release over the button turns no page.
    m_bNextPressed = false;
    if (PageButtonUp(point, m_pPrevButton.get(), m_bPrevPressed, m_bPrevReleased, &CListView::PrevPage)) {
        return true;
    }
    m_bPrevReleased = false;
    return false;
}

bool CListView::OnLButtonDblClk(const FPoint& point) {
    if (!HitTest(point)) {
        return false;
    }
    CItemIcon* icon = IconAt(point);
    if (!icon) {
        return true;
    }
    if (m_bMultiSelect) {
        FlipMultiMark(icon);
    } else {
        // Toggling plays no part here: in single selection the icon ends up marked, even if it was
        // before.
        if (m_pMarkedIcon) {
            m_pMarkedIcon->SetMarked(false);
        }
        m_pMarkedIcon = icon;
        icon->SetMarked(true);
    }
    if (m_pOwner) {
        // Selection is reported before activation, so the owner knows the icon when it is
        // activated.
        m_pOwner->OnItemSelect(icon, this);
        m_pOwner->OnItemActivate(icon);
    }
    return true;
}

bool CListView::OnRButtonDown(const FPoint& point) {
    // Zone 0 counts as a miss; in another zone the press is consumed even without an icon, and no
    // mark changes.
    if (BorderZone(point) == 0) {
        return false;
    }
    CItemIcon* icon = IconAt(point);
    if (icon && m_pOwner) {
        m_pOwner->OnItemHit(icon);
    }
    return true;
}

bool CListView::OnMouseMove(const FPoint& point) {
    // The previous button is not told of a move that the next button has taken.
    if ((m_pNextButton && m_pNextButton->OnMouseMove(point)) ||
        (m_pPrevButton && m_pPrevButton->OnMouseMove(point))) {
        return true;
    }
    CItemIcon* icon = IconAt(point);
    return icon && m_pOwner ? m_pOwner->OnValueChanged(icon) : false;
}
