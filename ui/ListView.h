#pragma once
// CListView (window type 3): item icons in a grid of equal cells, page by page, with two page buttons;
// the player marks icons with the mouse (one at a time, several, or toggling one). The icons are not
// children of the list: its pages own them, the list draws them and routes the mouse to them, and
// every mouse event on an icon goes to the list's owner module as a module event.

#include "ui/InWnd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CButton;
class CItemGrid;
class CItemIcon;

class CListView : public CinWnd {
public:
    static constexpr D3DCOLOR kDefaultHighlightColor = 0xFF7CA070;
    static constexpr D3DCOLOR kDimmedColor = 0x55555555;
    // The fade delay of the icons AddItemIcon makes.
    static constexpr int kIconFadeDelay = 250;

    CListView(const char* name, float x, float y, float width, float height, CinWnd* parent,
              CUIModule* owner);
    CListView(const char* name, const FRect* rect, CinWnd* parent, CUIModule* owner);
    // The page buttons, the pages with their icons and the selection window go with the list.
    ~CListView() override;

    // Type 3, elements 32 x 32 with space 4, no page, no selection window, no marks, single select.
    void Reset() override;
    // The list's quad, the current page's icons, the page buttons without a pressed picture, the dim.
    void Draw() override;
    void SetDevice(IDirect3DDevice8* device) override;
    void ClearDevice() override;
    // The list's delay and every icon's.
    void SetFadeDelay(int milliseconds) override;
    // The icons are no children.
    int GetChildCount() const override { return 0; }
    CinWnd* GetChild(int) const override { return nullptr; }
    // As RemoveIcon.
    void DetachChild(CinWnd* child) override;
    // A new width or height lays every icon out again from page 0, cell 0.
    void SetRect(float a, float b, float c, float d, int mode) override;
    // The page buttons first; over an icon OnValueChanged, whose answer is the list's.
    bool OnMouseMove(const FPoint& point) override;
    // Outside the list the page buttons; inside, an icon of the current page is marked and selected.
    bool OnLButtonDown(const FPoint& point) override;
    // A page button pressed and released turns the page.
    bool OnLButtonUp(const FPoint& point) override;
    // Marks and activates the icon.
    bool OnLButtonDblClk(const FPoint& point) override;
    // OnItemHit for the icon under the point.
    bool OnRButtonDown(const FPoint& point) override;
    // The list's quad (no half-pixel shift), and the page buttons that have a pressed picture.
    void CollectVisible(WindowList* list) override;

    // Deletes the previous selection window and gives the new one (owned) to every icon.
    virtual void SetSelectionWnd(CinWnd* window);
    // The first icon of the current page at or after the cell is marked or unmarked and becomes the
    // selected icon.
    virtual void MarkFromCell(int cell, bool mark);
    // Icons on the current page; 0 without one.
    virtual int GetPageIconCount();

    // An icon for the item's icon record ("IconsDirectory" + name + ".tga", or "dummy.tga" when any
    // of that fails), which must be exactly the element size; null when it is not or when no page can
    // hold it.
    CItemIcon* AddItemIcon(int itemIndex, const char* title, const char* description, intptr_t data, int tag);
    // The first free cell of the pages takes the icon; a new page when all are full. A list too small
    // for one cell holds nothing: the icon is deleted and false returned.
    bool AddIcon(CItemIcon* icon);
    // The first page that holds the icon deletes it; the marks forget it.
    void RemoveIcon(CItemIcon* icon);
    // Every page and icon deleted; no page, no marks.
    void Clear();
    // Every icon handed over unmarked, in page and cell order (the caller owns them), and the pages
    // deleted: the list is as after Clear, and AddIcon takes the icons back.
    std::vector<CItemIcon*> TakeIcons();

    int GetPageCount() const { return m_Pages.Count(); }
    int GetCurrentPage() const { return m_iCurrentPage; }
    CItemGrid* GetPage(int index) const;
    // The page after the current one, wrapping; -1 without pages.
    int NextPage();
    // The page before, the last one below 0.
    int PrevPage();
    // Clamped to the pages; -1 without pages.
    void SetPage(int page);

    void SetElementSize(float width, float height);
    void GetElementSize(float* width, float* height) const;
    void SetElementSpace(float space) { m_fElementSpace = space; }
    float GetElementSpace() const { return m_fElementSpace; }
    // On: the single marked icon is unmarked (the pointer stays).
    void SetMultiSelect(bool on);
    bool IsMultiSelect() const { return m_bMultiSelect; }
    void SetToggleSelection(bool on) { m_bToggleSelection = on; }
    void SetDimmed(bool dimmed) { m_bDimmed = dimmed; }
    bool IsDimmed() const { return m_bDimmed; }
    // Stored only; AddIcon puts the default back.
    void SetHighlightColor(D3DCOLOR color) { m_dwHighlightColor = color; }
    D3DCOLOR GetHighlightColor() const { return m_dwHighlightColor; }
    // A layout's page buttons replace the list's own (deleted); null leaves the list without that
    // button.
    void SetNextButton(CButton* button);
    void SetPrevButton(CButton* button);
    CButton* GetNextButton() const { return m_pNextButton.get(); }
    CButton* GetPrevButton() const { return m_pPrevButton.get(); }
    // The page button handed over (the caller owns it; null when there is none): the list forgets it
    // and has no such button any more.
    CButton* TakeNextButton();
    CButton* TakePrevButton();
    CinWnd* GetSelectionWnd() const { return m_pSelectionWnd; }

    // The icon most recently marked by a single press.
    CItemIcon* GetSelectedIcon() const { return m_pSelectedIcon; }
    CItemIcon* GetMarkedIcon() const { return m_pMarkedIcon; }
    // Appends the marked icons (multi-select) that out does not hold yet.
    void GetSelection(PtrArray<CItemIcon>* out) const;
    // Unmarks the marked icons (multi-select) or the marked icon; the selected icon stays.
    void ClearSelection();
    // Marks the first icon of that item index and sends OnItemSelect without a list.
    void SelectByIndex(int itemIndex);

private:
    void Construct();
    // A page of the grid the list's size and the element size give; null when no cell fits.
    CItemGrid* NewPage() const;
    CItemGrid* CurrentPage() const;
    CItemIcon* IconAt(const FPoint& point) const;
    // Single press: marks the icon (or, toggling, unmarks it); multi: flips its mark.
    void PressIcon(CItemIcon* icon);
    void FlipMultiMark(CItemIcon* icon);
    // Every icon of every page, pages and cells in order.
    void ForEachIcon(const std::function<void(CItemIcon*)>& visit) const;
    bool PageButtonUp(const FPoint& point, CButton* button, bool& pressed, bool& released,
                      int (CListView::*turn)());
    void DeletePages();
    // The page buttons the list has.
    std::vector<CButton*> PageButtons() const;

    PtrArray<CItemIcon> m_MarkedIcons;
    bool m_bDimmed = false;
    bool m_bMultiSelect = false;
    bool m_bToggleSelection = false;
    float m_fElementWidth = 32.0f;
    float m_fElementHeight = 32.0f;
    float m_fElementSpace = 4.0f;
    bool m_bNextPressed = false;
    bool m_bPrevPressed = false;
    bool m_bNextReleased = false;
    bool m_bPrevReleased = false;
    std::unique_ptr<CButton> m_pNextButton;
    std::unique_ptr<CButton> m_pPrevButton;
    int32_t m_iCurrentPage = -1;
    PtrArray<CItemGrid> m_Pages;
    // The first page that may have a free cell: the pages before it are full (AddIcon starts there, so a
    // list of a thousand icons is filled without walking its full pages for each).
    int m_iOpenPage = 0;
    CItemIcon* m_pSelectedIcon = nullptr;
    CinWnd* m_pSelectionWnd = nullptr;
    CItemIcon* m_pMarkedIcon = nullptr;
    D3DCOLOR m_dwHighlightColor = kDefaultHighlightColor;
    // A list too small for one cell said so once.
    bool m_bToldNoRoom = false;
};
