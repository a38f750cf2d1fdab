/*
 * Lays mission entries out in one column and draws the part that the scroll bar selects. AddEntry
 * measures a text, puts the entry under the last one and sets the scroll range to the column's
 * end. On each Draw the view reads the scroll position and hands it to every entry's Place, which
 * builds, moves and renders the entry's windows or deletes them. Those windows are not children of
 * the view: the entry owns them, so they are built, drawn and freed through it alone.
 */
#include "screens/MissionsWindow.h"

#include "engine/FontCache.h"
#include "platform/sys/CrtRand.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ScrollBar.h"
#include "ui/TextButton.h"

namespace {

constexpr const char* kEntryFont = "Arial";
constexpr int kEntryFontSize = -9;
constexpr float kEntryInset = 10.0f;
// The entries' windows lie this much nearer than the view.
constexpr float kEntryNearer = 0.01f;
constexpr int kTestTextLength = 50;
constexpr int kTestCharacters = 29;
constexpr int kFirstTestCharacter = 48;

// A test entry's text: rand() % 50 characters, each rand() % 29 + 48.
std::string testEntryText() {
    // The length runs from 0 to 49, so a test entry may have no text; the characters run from 48
    // to 76, '0' to 'L'.
    const int length = crtRand() % kTestTextLength;
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>(crtRand() % kTestCharacters + kFirstTestCharacter);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The entry

CMissionEntry::CMissionEntry(const char* text, int textHeight, int top, CMissionsWindow* view,
                             CUIModule* owner)
    : m_Text(text ? text : ""), m_iTextHeight(textHeight), m_iHeight(textHeight + kButtonsHeight),
      m_iTop(top), m_pView(view), m_pOwner(owner) {}

// Defined here, where the edit box and button types are complete: the header only declares them,
// and the unique_ptr members need the full types to delete them.
CMissionEntry::~CMissionEntry() = default;

bool CMissionEntry::IsInView(int position, int viewHeight) const {
    // Both comparisons are strict, so an entry that only touches an edge is out of view. With top
    // 100, height 50 and a view 200 high, it is in view at position 149 and out at 150.
    return m_iTop < position + viewHeight && position < m_iTop + m_iHeight;
}

// Windows are made at the places they would have in an entry at the top of an unscrolled view;
// Place adds the shift before they are drawn. Width, device and depth are read from the view at
// this moment, so a rebuilt entry picks up their current values.
void CMissionEntry::Build() {
    FRect view;
    m_pView->GetRect(view);
    const float width = view.Width();
    const float textHeight = static_cast<float>(m_iTextHeight);
    IDirect3DDevice8* device = m_pView->GetDevice();
    const float depth = m_pView->GetDepth() - kEntryNearer;
    m_pTextBox = std::make_unique<CEditBox>("MissionText", kEntryInset, kEntryInset,
                                            width - 2.0f * kEntryInset, textHeight, m_pView, 0, m_pOwner);
    m_pTextBox->SetDevice(device);
    m_pTextBox->SetFont(kEntryFont, kEntryFontSize);
    m_pTextBox->SetEditable(false);
    m_pTextBox->SetDepth(depth);
    m_pTextBox->SetText(m_Text.c_str());
    // With mode 3 the last two numbers are the right and bottom edges, not a size: this is the
    // same rectangle as in the constructor call, which takes width and height.
    m_pTextBox->SetRect(kEntryInset, kEntryInset, width - kEntryInset, textHeight + kEntryInset, 3);
    const struct {
        std::unique_ptr<CTextButton>& button;
        const char* name;
        float left;
        float right;
        const char* caption;
    } buttons[] = {
        {m_pFirstButton, "MissionButton_1", 10.0f, 65.0f, "Button_1"},
        {m_pSecondButton, "MissionButton_2", 75.0f, 130.0f, "Button_2"},
    };
    for (const auto& made : buttons) {
        // The row is 20 high and ends where the entry does. For a text 40 high the buttons run
        // from 50 to 70, and the entry's height is 40 + 30 = 70.
        const FRect rect{made.left, textHeight + kEntryInset, made.right,
                         textHeight + static_cast<float>(kButtonsHeight)};
        made.button = std::make_unique<CTextButton>(made.name, &rect, device, kEntryFont, kEntryFontSize, 0,
                                                    m_pView, nullptr);
        made.button->SetText(made.caption);
        made.button->SetDepth(depth);
    }
    m_bBuilt = true;
}

void CMissionEntry::Delete() {
    // The text and the measured heights stay, so Build can make the windows again. Pointers taken
    // from the entry's getters dangle after this.
    m_pTextBox.reset();
    m_pFirstButton.reset();
    m_pSecondButton.reset();
    m_bBuilt = false;
}

void CMissionEntry::Draw(CinWnd* window, float left, float top, float shift) {
    // The place is worked out afresh from the unshifted left and top each time, so shifts don't
    // add up over frames. The move must come before CollectVisible, which makes the quad that
    // Render draws.
    window->SetRect(left, top + shift, 0.0f, 0.0f, 1);
    window->CollectVisible(nullptr);
    window->Render();
}

void CMissionEntry::Place(int position, int viewHeight) {
    if (!IsInView(position, viewHeight)) {
        if (m_bBuilt) {
            Delete();
        }
        return;
    }
    if (!m_bBuilt) {
        Build();
    }
    // Negative once the entry's top has scrolled above the view. With top 100 and position 130 the
    // shift is -30, and the text box is drawn at 10 - 30 = -20.
    const auto shift = static_cast<float>(m_iTop - position);
    const float buttonsTop = static_cast<float>(m_iTextHeight) + kEntryInset;
    Draw(m_pTextBox.get(), kEntryInset, kEntryInset, shift);
    Draw(m_pFirstButton.get(), 10.0f, buttonsTop, shift);
    Draw(m_pSecondButton.get(), 75.0f, buttonsTop, shift);
}

// ---------------------------------------------------------------------------------------------
// The view

CMissionsWindow::CMissionsWindow(const char* name, const FRect& rect, IDirect3DDevice8* device,
                                 CinWnd* parent, CUIModule* owner)
    : CinWnd(name, &rect, parent, owner) {
    m_pDevice = device;
    SetColor(g_dwPanelColor);
    m_Entries.reserve(16);
    const float width = rect.Width();
    const float height = rect.Height();
    // The bar is 15 wide and stays 1 clear of the view's edges: in a view 355 wide it runs from
    // 339 to 354.
    const FRect bar{width - 16.0f, 1.0f, width - 1.0f, height - 1.0f};
    m_pScrollBar = new CScrollBar("ScrollBar", &bar, device, this, owner);
    AddChild(m_pScrollBar);
    const FRect whole{0.0f, 0.0f, width, height};
    m_pFrame =
        new CFrame("ScrollFormViewFrame", &whole, device, kEntryFont, kEntryFontSize, 0, this, nullptr);
    m_pFrame->SetTitle("MissionsWindow");
    AddChild(m_pFrame);
    // Entries come last: AddEntry sets the range of the scroll bar, which must exist by then.
    for (int i = 0; i < kTestEntries; ++i) {
        AddEntry(testEntryText().c_str());
    }
}

// The entries' windows go first; the view is drawn as if its parent held it, but it is none of the
// parent's children: it forgets the parent before the base destructor would look for itself there.
CMissionsWindow::~CMissionsWindow() {
    m_Entries.clear();
    ExchangeParent(nullptr);
}

CMissionEntry* CMissionsWindow::GetEntry(int i) const {
    return i >= 0 && i < GetEntryCount() ? m_Entries[static_cast<size_t>(i)].get() : nullptr;
}

int CMissionsWindow::MeasureText(const char* text) const {
    // Without a font the height is 0, and the entry is just its 30 for the buttons' row.
    CD3DFont2* font = g_pFontCache ? g_pFontCache->getFont(kEntryFont, kEntryFontSize) : nullptr;
    if (!font) {
        return 0;
    }
    FRect rect;
    GetRect(rect);
    // One line height is added to the measured text. The font is used for the last time here,
    // before it goes back to the cache.
    const float height = font->measureText(text, static_cast<int>(rect.Width() - kEntryInset), 0) +
                         static_cast<float>(font->getLineHeight());
    g_pFontCache->releaseFont(font);
    return static_cast<int>(height);
}

void CMissionsWindow::AddEntry(const char* text) {
    const char* copied = text ? text : "";
    const CMissionEntry* last = m_Entries.empty() ? nullptr : m_Entries.back().get();
    // Entries follow each other without a gap. Text heights of 28 and 42 give entries from 0 to 58
    // and from 58 to 130, and a scroll range of 0 to 130.
    const int top = last ? last->GetTop() + last->GetHeight() : 0;
    m_Entries.push_back(std::make_unique<CMissionEntry>(copied, MeasureText(copied), top, this, m_pOwner));
    const CMissionEntry& added = *m_Entries.back();
    m_pScrollBar->SetRange(0, added.GetTop() + added.GetHeight());
}

void CMissionsWindow::CollectVisible(WindowList* list) {
    // A view that is fading out no longer has its visible flag, so the fading flag keeps it drawn
    // until the fade ends.
    if (!m_bVisible && !m_bFading) {
        return;
    }
    CinWnd::CollectVisible(nullptr);
    if (list) {
        list->Append(this);
    }
    m_pScrollBar->CollectVisible(nullptr);
    m_pFrame->CollectVisible(nullptr);
}

void CMissionsWindow::Draw() {
    CinWnd::Draw();
    m_pScrollBar->Render();
    m_pFrame->Render();
    FRect rect;
    GetRect(rect);
    const int position = m_pScrollBar->GetPosition();
    const auto viewHeight = static_cast<int>(rect.Height());
    // Entries out of view are visited too, since Place is also what deletes their windows.
    for (const std::unique_ptr<CMissionEntry>& entry : m_Entries) {
        entry->Place(position, viewHeight);
    }
}

bool CMissionsWindow::OnMouseMove(const FPoint& point) {
    return m_pScrollBar->OnMouseMove(point);
}

bool CMissionsWindow::OnLButtonDown(const FPoint& point) {
    return m_pScrollBar->OnLButtonDown(point);
}

bool CMissionsWindow::OnLButtonUp(const FPoint& point) {
    return m_pScrollBar->OnLButtonUp(point);
}
