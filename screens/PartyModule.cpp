/*
 * Builds a row of party member slots by copying template windows out of a bound window table, and
 * keeps at most one item icon marked. Bind collects the windows, gives up if one it needs is
 * missing, and otherwise takes the middle column off the panel as the template from which
 * AddMemberSlot makes every slot. The row grows to the left: each new slot stands one spacing
 * further left, and the left column, the frame and the text line move along with the member count.
 * The spacing and the anchor must therefore be set before the first slot is added.
 */
#include "screens/PartyModule.h"

#include "engine/TextureManager.h"
#include "screens/ScreenBinding.h"
#include "screens/SelectionFrame.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"

namespace {

constexpr const char* kPartyModuleName = "Party module";
constexpr const char* kSelectionName = "InventorySelectionWindow";
constexpr float kPartySelectionMargin = 8.0f;
constexpr D3DCOLOR kBarBackgroundColor = 0xFF000000;
// A bar's black background lies just behind it.
constexpr float kBehind = 0.01f;
constexpr int kFirstCapacity = 16;
const FRect kFullTexture{0.0f, 0.0f, 1.0f, 1.0f};

FRect rectOf(const CinWnd* window) {
    FRect rect;
    if (window) {
        window->GetRect(rect);
    }
    return rect;
}

// Each edge moved by the same amount.
void shiftEdges(CinWnd* window, float amount) {
    if (window) {
        const FRect r = rectOf(window);
        window->SetRect(r.left + amount, r.top + amount, r.right + amount, r.bottom + amount, 3);
    }
}

void moveTo(CinWnd* window, float x, float y) {
    if (window) {
        window->SetRect(x, y, 0.0f, 0.0f, 1);
    }
}

// A bar's black background, a child of the bar behind it.
CinWnd* makeBarBackground(CProgressBar* bar) {
    const FRect r = rectOf(bar);
    // As a child of the bar it gets 0, 0 and the bar's width and height, not the bar's own left
    // and top.
    auto* background =
        new CinWnd("ProgressBackground", 0.0f, 0.0f, r.Width(), r.Height(), bar, bar->GetOwner());
    background->SetDevice(bar->GetDevice());
    background->SetDepth(bar->GetDepth() + kBehind);
    background->SetColor(kBarBackgroundColor);
    bar->AddChild(background);
    return background;
}

// The state-0 picture of one window given to another (its own reference of the texture manager's).
void copyPicture(const CinWnd* from, CinWnd* to) {
    const char* name = from->GetStateTextureName(0);
    // An empty name means there is no picture to load; coordinates and size are copied all the
    // same.
    if (name[0] != '\0') {
        to->LoadStateTexture(name, 0);
    }
    FRect coords;
    from->GetStateTexCoords(coords, 0);
    to->SetStateTexCoords(coords, 0);
    float width = 0.0f;
    float height = 0.0f;
    from->GetTextureSize(&width, &height, 0);
    to->SetTextureSize(width, height, 0);
    to->SetPixelTexCoords(from->GetPixelTexCoords(0), 0);
}

// Copies the window alone, not its children: AddMemberSlot therefore makes the bar, the portrait
// and the coloured background one by one. The new window joins the parent's child list.
CinWnd* copyWindow(const char* name, const CinWnd* from, CinWnd* parent, CUIModule* owner) {
    const FRect r = rectOf(from);
    auto* window = new CinWnd(name, &r, parent, owner);
    window->SetDevice(from->GetDevice());
    window->SetDepth(from->GetDepth());
    window->SetColor(from->GetColor());
    window->SetTooltip(from->GetTooltip());
    copyPicture(from, window);
    parent->AddChild(window);
    return window;
}

// The black background is not copied along; the caller makes a new one for the new bar.
CProgressBar* copyBar(const CProgressBar* from, CinWnd* parent, CUIModule* owner) {
    const FRect r = rectOf(from);
    auto* bar = new CProgressBar("MiddlePartyProgress", r.left, r.top, r.Width(), r.Height(), parent, owner);
    bar->SetDevice(from->GetDevice());
    bar->SetDepth(from->GetDepth());
    copyPicture(from, bar);
    bar->SetRange(from->GetStart(), from->GetEnd());
    bar->SetPosition(from->GetPosition());
    bar->SetOrientation(from->GetOrientation());
    bar->SetSlider(from->IsSlider());
    bar->SetShowArrow(from->GetShowArrow());
    // Comes after range, position, orientation and the slider and arrow settings, so that it works
    // with all of them in place.
    bar->Recompute();
    parent->AddChild(bar);
    return bar;
}

// The icon knows its parent but is not added to the parent's children, so whoever keeps it must
// delete it; here that is the module's destructor.
CItemIcon* makeIcon(const char* name, const FRect& rect, float depth, CinWnd* parent, CUIModule* owner) {
    auto* icon = new CItemIcon(name, &rect, parent, owner);
    icon->SetDevice(parent ? parent->GetDevice() : nullptr);
    icon->SetDepth(depth);
    icon->SetStateTexCoords(kFullTexture, 0);
    return icon;
}

} // namespace

CPartyModule::CPartyModule() {
    m_iModuleId = kModuleId;
    m_Members.reserve(kFirstCapacity);
}

// The icons and selection frames first: the middle icon's parent is the template.
CPartyModule::~CPartyModule() {
    // A portrait goes before the selection frame it was given. The slot's window, bar and
    // backgrounds hang in the root's tree and are not deleted here.
    for (const MemberSlot& member : m_Members) {
        delete member.portrait;
        delete member.selection;
    }
    for (CItemIcon*& icon : m_apIcons) {
        delete icon;
        icon = nullptr;
    }
    for (CinWnd*& selection : m_apSelections) {
        delete selection;
        selection = nullptr;
    }
    // Bind took the template off the panel, so it has to be deleted here.
    delete m_apColumns[kMiddle];
}

void CPartyModule::TakeWindows(CinWnd* const* table) {
    m_pRoot = bindSlot<CSlideWindow>(table, kRootSlot, kWndSlide, kPartyModuleName);
    // The slot numbers run right, middle, left within each group, like Column, so kRightBarSlot +
    // 2 is kLeftBarSlot. Reordering either enum breaks this and the icon lookup in Bind.
    for (int c = 0; c < kColumns; ++c) {
        m_apColumns[c] = bindSlot<CinWnd>(table, kRightColumnSlot + c, kWndPlain, kPartyModuleName);
        m_apBars[c] = bindSlot<CProgressBar>(table, kRightBarSlot + c, kWndProgressBar, kPartyModuleName);
        m_apColours[c] = bindSlot<CinWnd>(table, kRightColourSlot + c, kWndPlain, kPartyModuleName);
    }
    m_pFrame = bindSlot<CFrame>(table, kFrameSlot, kWndFrame, kPartyModuleName);
    m_pText = bindSlot<CStaticText>(table, kTextSlot, kWndStaticText, kPartyModuleName);
    m_pRootWnd = m_pRoot;
}

void CPartyModule::Bind(CinWnd* const* table) {
    TakeWindows(table);
    CinWnd* placeholders[kColumns] = {};
    // Every part of the row is needed to build it.
    for (int c = 0; c < kColumns; ++c) {
        placeholders[c] = bindSlot<CinWnd>(table, kRightIconSlot + c, kWndPlain, kPartyModuleName);
        // A missing part ends Bind before any window is moved, coloured or deleted.
        if (!m_apColumns[c] || !m_apBars[c] || !m_apColours[c] || !placeholders[c]) {
            return;
        }
    }
    if (!m_pRoot || !m_pFrame || !m_pText) {
        return;
    }
    for (CinWnd* column : m_apColumns) {
        // Done before the left column is measured, so that m_fAnchor already contains the shift.
        shiftEdges(column, -0.5f);
    }
    for (CinWnd* colour : m_apColours) {
        colour->SetColor(g_dwPanelColor);
    }
    AddBarBackgrounds();
    ReplaceIconPlaceholders(placeholders);
    // One template width per slot, so that the slots stand side by side without a gap.
    m_fSpacing = rectOf(m_apColumns[kMiddle]).Width();
    // From here on the template is off the panel and serves as the pattern for copies and, by its
    // rectangle, as the place of the first slot.
    m_apColumns[kMiddle]->SetParent(nullptr);
    // Sets m_fAnchor, which LayOutFrame and AddMemberSlot read next.
    PlaceTextsAndLeftColumn(table);
    LayOutFrame();
    AddMemberSlot();
    m_apSelections[0] = MakeSelection();
    m_apSelections[1] = MakeSelection();
    // The middle icon gets no frame of its own, as it only lends its place to the portraits; each
    // portrait receives one in AddMemberSlot.
    m_apIcons[kRight]->SetSelectionFrame(m_apSelections[0]);
    m_apIcons[kLeft]->SetSelectionFrame(m_apSelections[1]);
    m_pRoot->Transit();
    showAtOnce(m_pRoot, false);
    m_pMarked = nullptr;
}

void CPartyModule::AddBarBackgrounds() {
    for (CProgressBar* bar : m_apBars) {
        makeBarBackground(bar);
    }
}

void CPartyModule::ReplaceIconPlaceholders(CinWnd* const* placeholders) {
    static constexpr const char* kNames[kColumns] = {"RightPartyIcon", "MiddlePartyIcon", "LeftPartyIcon"};
    for (int c = 0; c < kColumns; ++c) {
        CinWnd* placeholder = placeholders[c];
        // The icon takes the placeholder's rectangle and depth, so it has to be made before the
        // placeholder is deleted.
        m_apIcons[c] =
            makeIcon(kNames[c], rectOf(placeholder), placeholder->GetDepth(), m_apColumns[c], this);
        // Deleting it takes it out of its parent's list.
        delete placeholder;
    }
}

void CPartyModule::PlaceTextsAndLeftColumn(CinWnd* const* table) {
    CinWnd* left = m_apColumns[kLeft];
    const FRect leftRect = rectOf(left);
    // The anchor is the left column's place for an empty row, one spacing right of where the
    // layout has it. With the column at 200 and a spacing of 40 it is 240; the first member then
    // brings the column back to 240 - 40 = 200.
    moveTo(left, leftRect.left + m_fSpacing, leftRect.top);
    m_fAnchor = leftRect.left + m_fSpacing;
    const FRect textRect = rectOf(m_pText);
    moveTo(m_pText, textRect.left - 2.0f * m_fSpacing, textRect.top);
    m_pText->SetText(kTitle, g_dwPanelTextColor);
    for (int slot : {kSpareTextSlot1, kSpareTextSlot2}) {
        // These two texts have no use in the panel: they are looked up only to be deleted, and
        // deleting null does nothing if a slot is empty.
        delete bindSlot<CStaticText>(table, slot, kWndStaticText, kPartyModuleName);
    }
}

void CPartyModule::LayOutFrame() {
    // The same left edge that LayOutRow gives the left column. With anchor 240, spacing 40 and two
    // members it is 160, so the frame starts at 161 and the text at 175.
    const float start = m_fAnchor - static_cast<float>(m_Members.size()) * m_fSpacing;
    const FRect frame = rectOf(m_pFrame);
    m_pFrame->SetRect(start + 1.0f, frame.top, rectOf(m_apColumns[kLeft]).Width(), frame.bottom, 3);
    const FRect text = rectOf(m_pText);
    const float textLeft = start + 15.0f;
    m_pText->SetRect(textLeft, text.top, textLeft + rectOf(m_pFrame).Width(), text.bottom, 3);
    m_pText->SetText(kText, g_dwPanelTextColor);
}

void CPartyModule::AddMemberSlot() {
    CinWnd* middle = m_apColumns[kMiddle];
    // Without a bound root or template there is nothing to copy from or to add to.
    if (!m_pRoot || !middle) {
        return;
    }
    MemberSlot member;
    member.window = copyWindow("MiddlePartyWnd", middle, m_pRoot, this);
    member.bar = copyBar(m_apBars[kMiddle], member.window, this);
    member.barBackground = makeBarBackground(member.bar);
    const CItemIcon* icon = m_apIcons[kMiddle];
    // A new icon at the middle icon's place and depth, without its picture.
    member.portrait = makeIcon("MiddlePartyPortrait", rectOf(icon), icon->GetDepth(), member.window, this);
    member.selection = MakeSelection();
    member.portrait->SetSelectionFrame(member.selection);
    member.background = copyWindow("MiddlePartyBackground", m_apColours[kMiddle], member.window, this);
    // Stored before the layout, which counts m_Members: otherwise the new slot would stay on the
    // template's place and the left column would not make room for it.
    m_Members.push_back(member);
    LayOutRow();
}

void CPartyModule::LayOutRow() {
    const FRect slot = rectOf(m_apColumns[kMiddle]);
    for (size_t i = 0; i < m_Members.size(); ++i) {
        // Slot 0 takes the template's place and each later one stands a spacing further left. With
        // the template at 240 and a spacing of 40, two members stand at 240 and 200, and an anchor
        // of 240 puts the left column at 160.
        moveTo(m_Members[i].window, slot.left - static_cast<float>(i) * m_fSpacing, slot.top);
    }
    CinWnd* left = m_apColumns[kLeft];
    moveTo(left, m_fAnchor - static_cast<float>(m_Members.size()) * m_fSpacing, rectOf(left).top);
    LayOutFrame();
}

// A selection frame: the picture's size and 8 more each way.
CinWnd* CPartyModule::MakeSelection() {
    // Reads the root's device, so it needs a bound root; Bind and AddMemberSlot both test for it
    // first.
    return makeSelectionFrame(kSelectionName, this, m_pRoot->GetDevice(), kPartySelectionMargin);
}

void CPartyModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRoot) {
        m_pRoot->Transit();
    }
}

void CPartyModule::OnPress(CinWnd* window) {
    // Presses on windows of other types are ignored and leave the mark as it is.
    auto* icon = window && window->GetType() == kWndItemIcon ? dynamic_cast<CItemIcon*>(window) : nullptr;
    if (!icon) {
        return;
    }
    // The old mark goes in either case. If the same icon was pressed, nothing is marked
    // afterwards; otherwise the mark passes to the new one, so two icons are never marked
    // together.
    if (m_pMarked) {
        m_pMarked->SetMarked(false);
    }
    if (icon == m_pMarked) {
        m_pMarked = nullptr;
        return;
    }
    icon->SetMarked(true);
    m_pMarked = icon;
}
