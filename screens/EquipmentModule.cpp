/*
 * Shows the player's worn things as icons and lets one be marked, described in an information
 * window or taken off. Bind has to run first: it finds the placeholders and builds the icons and
 * that window on them. Update then empties the icons and fills them again from the player's worn
 * list, using SlotOfThing and IconOfSlot to find each thing's place. An icon keeps a thing's id
 * and not a pointer, so SelectIcon looks the thing up afresh and copes with one that is gone. The
 * marked icon and m_pSelected are meant to agree, and marking goes through SelectIcon.
 */
#include "screens/EquipmentModule.h"

#include "engine/InputStep.h"
#include "engine/TextureManager.h"
#include "logic/Model.h"
#include "logic/Slots.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ItemStats.h"
#include "screens/PendingStep.h"
#include "screens/ScreenBinding.h"
#include "screens/SelectionFrame.h"
#include "ui/DescriptionTexts.h"
#include "ui/Frame.h"
#include "ui/IconTexture.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/UI.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kEquipmentName = "Equipment module";
constexpr float kEquipmentIconSize = 32.0f;
// Subtracted once for an icon and once more for its frame, which puts the frame 0.02 nearer than
// the first placeholder.
constexpr float kEquipmentIconsNearer = 0.01f;
constexpr int kEquipmentFadeDelay = 250;
constexpr int kEquipmentFontSize = -9;
constexpr D3DCOLOR kEquipmentIconColor = 0xFF7CA070;
// An empty icon's shade: none, with the fixed alpha it keeps for later.
constexpr D3DCOLOR kNoShade = 0x55000000;
// A worn thing whose requirements fail is shaded as one worn out.
constexpr D3DCOLOR kUnequippedShade = 0x30000000;
// The first hand's jewellery is drawn unshaded.
constexpr int kUnshadedSlot = 44;
constexpr int kEquipmentQuickSlots = 12;
constexpr int kLastBeltSlot = 17;
// The information window reaches 10 above its frame.
constexpr float kStatsViewRaise = 10.0f;
constexpr float kSelectionMargin = 8.0f;
// Placeholders drawn in the panel colour, opaque; the others keep its colour at alpha 0.
constexpr int kOpaquePlaceholders[] = {8, 9, 12, 16};
constexpr FRect kWholeIconTexture{0.0f, 0.0f, 1.0f, 1.0f};

bool isOpaquePlaceholder(int slot) {
    return std::find(std::begin(kOpaquePlaceholders), std::end(kOpaquePlaceholders), slot) !=
           std::end(kOpaquePlaceholders);
}

// The worn thing of that id with a preset, or null (id -1 is an empty icon).
Thing* wornThing(intptr_t id) {
    if (!g_pPlayer || id == -1) {
        return nullptr;
    }
    // A thing no longer worn is not found by its id, so an icon filled earlier gives null here and
    // not a stale pointer.
    Thing* thing = findThing(g_pPlayer->m_Worn, static_cast<int32_t>(id));
    return thing && thing->m_pPreset ? thing : nullptr;
}

// A quick-slot thing's place: its position in the model's quick slots; one not there (nothing fills
// them) takes the belt slot that holds it. -1 when neither holds it.
int quickSlotOf(const Model& model, const Thing& thing) {
    // Position p stands for slot 12 + p, so position 3 gives 15. Positions 6 to 11 give 18 to 23,
    // which have no row in kIconPlaces, and such a thing gets no icon.
    for (int position = 0; position < kEquipmentQuickSlots; ++position) {
        if (model.m_apQuickSlots[position] == &thing) {
            return CSlots::kFirstBelt + position;
        }
    }
    for (int slot = CSlots::kFirstBelt; slot <= kLastBeltSlot; ++slot) {
        if (model.m_Slots.At(slot) == &thing) {
            return slot;
        }
    }
    return -1;
}

} // namespace

// Each row joins a window slot of the bound table, the icon's name and tooltip, and the model slot
// whose thing it shows. The row number is the index into m_apIcons and m_apPlaceholders.
// IconOfSlot takes the first row with a given model slot, so each may stand here only once; names
// may repeat, as "Arm" does for slots 2 and 3.
const CEquipmentModule::IconPlace CEquipmentModule::kIconPlaces[kIcons] = {
    {2, "Symbiont1", "Symbiont/Cybernetic Implant", 28},
    {3, "QuickSlot1", "\x91Quick Slot\x92 1", 12},
    {4, "Symbiont2", "Symbiont/Cybernetic Implant", 29},
    {5, "QuickSlot2", "\x91Quick Slot\x92 2", 13},
    {6, "Symbiont3", "Symbiont/Cybernetic Implant", 30},
    {7, "QuickSlot3", "\x91Quick Slot\x92 3", 14},
    {24, "Symbiont4", "Symbiont/Cybernetic Implant", 31},
    {25, "QuickSlot4", "\x91Quick Slot\x92 4", 15},
    {26, "Symbiont5", "Symbiont/Cybernetic Implant", 32},
    {27, "QuickSlot5", "\x91Quick Slot\x92 5", 16},
    {28, "Symbiont6", "Symbiont/Cybernetic Implant", 33},
    {29, "QuickSlot6", "\x91Quick Slot\x92 6", 17},
    {8, "HeadIcon", "Head Gear", 0},
    {9, "FaceIcon", "Face Gear", 1},
    {10, "JewelleryBody", "Jewellery - Slot 1", 50},
    {12, "Arm", "Right Arm Gear", 2},
    {13, "Hand", "Right Hand Gear", 4},
    {14, "Weapon", "Right Hand Weapon", 10},
    {15, "JewelleryHand", "Right Hand Jewellery", 44},
    {11, "JewelleryBody", "Jewellery - Slot 2", 51},
    {16, "Arm", "Left Arm Gear", 3},
    {17, "Hand", "Left Hand Gear", 5},
    {18, "Weapon", "Left Hand Weapon", 11},
    {19, "JewelleryHand", "Left Hand Jewellery", 47},
    {20, "TorsoIcon", "Torso Gear", 6},
    {21, "WaistIcon", "Waist Gear", 7},
    {22, "LegsIcon", "Leg Gear", 8},
    {23, "FeetIcon", "Boots/Shoes", 9},
};

CEquipmentModule::CEquipmentModule() {
    m_iModuleId = kModuleId;
}

CEquipmentModule::~CEquipmentModule() {
    // The view hangs on the parent of the frame, not on a window of this module, so it is taken
    // off there before the members go. It must still exist at this point, even when the UI manager
    // holds it.
    if (m_pStatsView) {
        m_pStatsView->ExchangeParent(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Binding

void CEquipmentModule::Bind(CinWnd* const* table) {
    // The order of these steps matters: the icons hang on the placeholders found here, the
    // selection frame and the icon textures use the root's device, and the selection frame must
    // exist before CreateIcon hands it to each icon.
    BindWindows(table);
    if (m_pRootWnd) {
        m_pRootWnd->SetColor(g_dwPanelColor);
        m_pDevice = m_pRootWnd->GetDevice();
    }
    CreateSelectionFrame();
    for (int i = 0; i < kIcons; ++i) {
        CreateIcon(i);
    }
    // The frame only lends its place, parent and device to the information window. Without it
    // m_pStatsView stays null, which is why each use tests it.
    CFrame* frame = bindSlot<CFrame>(table, kStatsFrameSlot, kWndFrame, kEquipmentName);
    if (frame) {
        CreateStatsView(frame);
    }
    if (m_pRootWnd) {
        m_pRootWnd->SetFadeDelay(kEquipmentFadeDelay);
        showAtOnce(m_pRootWnd, false);
    }
}

void CEquipmentModule::BindWindows(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kEquipmentName);
    m_pSpare = bindSlot<CinWnd>(table, kSpareSlot, kWndPlain, kEquipmentName);
    for (int i = 0; i < kIcons; ++i) {
        const int slot = kIconPlaces[i].placeholder;
        CinWnd* placeholder = bindSlot<CinWnd>(table, slot, kWndPlain, kEquipmentName);
        if (placeholder) {
            const D3DCOLOR rgb = g_dwPanelColor & 0x00FFFFFF;
            placeholder->SetColor(isOpaquePlaceholder(slot) ? 0xFF000000 | rgb : rgb);
        }
        // A window missing from the table leaves null here, and CreateIcon then makes no icon for
        // that row.
        m_apPlaceholders[i] = placeholder;
    }
}

// The frame around a marked icon is "selicon.tga", 8 pixels larger than the picture; without the
// picture no frame is drawn.
void CEquipmentModule::CreateSelectionFrame() {
    m_pSelectionFrame.reset(
        makeSelectionFrame("InventorySelectionWindow", nullptr, m_pDevice, kSelectionMargin));
}

void CEquipmentModule::CreateIcon(int i) {
    CinWnd* placeholder = m_apPlaceholders[i];
    if (!placeholder) {
        return;
    }
    // Icons take their depth from the first placeholder, so they lie on one level whatever depth
    // their own placeholder has; with no first one, an icon uses its own.
    const CinWnd* first = m_apPlaceholders[0] ? m_apPlaceholders[0] : placeholder;
    auto* icon = new CItemIcon(kIconPlaces[i].name, 0.0f, 0.0f, kEquipmentIconSize, kEquipmentIconSize,
                               placeholder, this);
    placeholder->AddChild(icon);
    icon->SetTooltip(kIconPlaces[i].tooltip);
    icon->SetDevice(placeholder->GetDevice());
    icon->SetDepth(first->GetDepth() - kEquipmentIconsNearer);
    icon->SetStateTexCoords(kWholeIconTexture, 0);
    icon->SetColor(kEquipmentIconColor);
    const FRect square{0.0f, 0.0f, kEquipmentIconSize, kEquipmentIconSize};
    auto* frame =
        new CFrame("iconframe", &square, icon->GetDevice(), "Arial", kEquipmentFontSize, 0, icon, nullptr);
    icon->AddChild(frame);
    frame->SetDepth(icon->GetDepth() - kEquipmentIconsNearer);
    icon->CreateCountText("Arial", kEquipmentFontSize);
    // One frame is shared by the icons. m_pSelectionFrame owns it and the icons get a bare
    // pointer, so it must not be replaced while they are in use.
    icon->SetSelectionFrame(m_pSelectionFrame.get());
    showAtOnce(icon, false);
    m_apIcons[i] = icon;
}

// The information window lies over the frame's place, 10 higher; it is a window of the UI manager's
// list, placed on the frame's parent.
void CEquipmentModule::CreateStatsView(CFrame* frame) {
    FRect place;
    frame->GetRect(place);
    // Only the top moves, so the bottom edge stays and the height grows: a frame at 100 with
    // height 50 gives a window at 90 with height 60.
    place.top -= kStatsViewRaise;
    auto* view = new CItemInfoWnd("StatsView", static_cast<int>(place.left), static_cast<int>(place.top),
                                  static_cast<int>(place.Width()), static_cast<int>(place.Height()),
                                  frame->GetParent(), this, frame->GetDevice());
    // The UI manager takes the view into its list if there is one; otherwise m_pOwnStatsView keeps
    // it. m_pStatsView is the pointer to use in both cases.
    if (g_pUI) {
        g_pUI->AddWindow(view);
    } else {
        m_pOwnStatsView.reset(view);
    }
    view->SetFadeDelay(kEquipmentFadeDelay);
    view->Show(false, false, CinWnd::kNow);
    m_pStatsView = view;
}

CItemIcon* CEquipmentModule::GetIcon(int i) const {
    return i >= 0 && i < kIcons ? m_apIcons[i] : nullptr;
}

CinWnd* CEquipmentModule::GetPlaceholder(int i) const {
    return i >= 0 && i < kIcons ? m_apPlaceholders[i] : nullptr;
}

CItemIcon* CEquipmentModule::IconOfSlot(int slot) const {
    for (int i = 0; i < kIcons; ++i) {
        if (kIconPlaces[i].slot == slot) {
            return m_apIcons[i];
        }
    }
    // Slot -1, which SlotOfThing returns for a thing without a place, matches no row and ends here
    // too.
    return nullptr;
}

int CEquipmentModule::IconIndex(const CinWnd* widget) const {
    for (int i = 0; i < kIcons; ++i) {
        // m_apIcons can hold null for a missing placeholder, so a null widget must not be
        // compared.
        if (widget && m_apIcons[i] == widget) {
            return i;
        }
    }
    return -1;
}

IDirect3DTexture8* CEquipmentModule::loadIconTexture32(int iconIndex) const {
    IDirect3DTexture8* texture = loadIconTexture(iconIndex, m_pDevice);
    D3DSURFACE_DESC desc{};
    // Only a picture whose top level is 32 by 32 is accepted; one of 64 by 64 is released below
    // and gives null. A texture that is returned has to be handed on or released by the caller, as
    // ShowThing does.
    if (!texture || (texture->GetLevelDesc(0, &desc) == D3D_OK && desc.Width == 32 && desc.Height == 32)) {
        return texture;
    }
    g_pTextureManager->releaseTexture(texture);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Showing and updating

void CEquipmentModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRootWnd) {
        m_pRootWnd->Show(show, true, CinWnd::kNow);
    }
    if (m_pStatsView) {
        m_pStatsView->Show(show, true, CinWnd::kNow);
    }
    // Only the pointer is dropped. The icon keeps its mark, by which Update finds and selects it
    // again at the next showing.
    m_pSelected = nullptr;
    if (show) {
        // Comes after the information window is shown, because selecting a marked icon that is now
        // empty hides that window again.
        Update();
    }
}

void CEquipmentModule::Update() {
    m_pSelected = nullptr;
    CItemIcon* marked = nullptr;
    for (CItemIcon* icon : m_apIcons) {
        if (!icon) {
            continue;
        }
        icon->ReleaseStateTexture(0);
        // Emptied before the refill, so the icon of a thing taken off since the last call does not
        // keep its id.
        icon->SetData(-1);
        if (icon->IsMarked()) {
            // It is the icon that is remembered, not its thing: if another thing now lies in that
            // place, that one is described.
            marked = icon;
        }
        icon->SetMarked(false);
        icon->SetFixedAlpha(false, kNoShade);
        icon->SetCountText("");
    }
    if (m_pStatsView) {
        m_pStatsView->clear();
    }
    if (g_pPlayer) {
        for (Thing* thing : g_pPlayer->m_Worn) {
            // ShowThing and SlotOfThing read the preset without a test, so things without one have
            // to be left out here.
            if (thing->m_pPreset) {
                ShowThing(*thing);
            }
        }
    }
    // Waits until the icons are filled, since SelectIcon reads the thing's id from the icon.
    if (marked) {
        SelectIcon(marked);
    }
}

// The preset's slot (its alternative for -1); a hand weapon goes where the model holds it, a quick-slot
// thing (slot 12) to its quick slot.
int CEquipmentModule::SlotOfThing(const Thing& thing) {
    const ThingPreset& preset = *thing.m_pPreset;
    int slot = preset.m_cSlot == -1 ? preset.m_cAltSlot : preset.m_cSlot;
    const Model& model = *g_pPlayer;
    // The preset names one hand, but the thing may be held in the other, so the model decides. The
    // second hand is asked first, and a thing found in both slots is shown there. Held in neither,
    // it keeps the preset's slot.
    if (slot == CSlots::kFirstHand || slot == CSlots::kSecondHand) {
        if (model.m_Slots.At(CSlots::kSecondHand) == &thing) {
            slot = CSlots::kSecondHand;
        } else if (model.m_Slots.At(CSlots::kFirstHand) == &thing) {
            slot = CSlots::kFirstHand;
        }
    } else if (slot == CSlots::kFirstBelt) {
        slot = quickSlotOf(model, thing);
    } else if (slot > CSlots::kFirstBelt && slot <= kLastBeltSlot) {
        // The quick slots' icons show only things of the quick slot (12).
        slot = -1;
    }
    return slot;
}

void CEquipmentModule::ShowThing(const Thing& thing) {
    IDirect3DTexture8* texture = loadIconTexture32(thing.m_pPreset->m_uIcon);
    const int slot = SlotOfThing(thing);
    CItemIcon* icon = IconOfSlot(slot);
    if (!icon) {
        // No icon takes the texture, so it is released here or it would stay loaded.
        if (texture) {
            g_pTextureManager->releaseTexture(texture);
        }
        return;
    }
    const ThingPreset& preset = *thing.m_pPreset;
    // If two worn things share a slot, the later one replaces the earlier; the first texture has
    // to go before its pointer is overwritten.
    icon->ReleaseStateTexture(0);
    // The texture may be null when the picture was missing or of another size. The icon still gets
    // the id, so the thing can be selected and taken off.
    icon->SetStateTexture(texture, 0);
    icon->SetData(thing.m_iId);
    const D3DCOLOR shade = thing.m_bEquipped ? wearAlpha(thing.m_fCondition) : kUnequippedShade;
    if (slot == kUnshadedSlot) {
        icon->SetFixedAlpha(false, 0);
    } else {
        icon->SetFixedAlpha(true, shade);
    }
    // The count appears only for things with a use cost. The temporary string lives until the call
    // ends, so its pointer holds for that long.
    icon->SetCountText(preset.m_fUseCost > 0.0f ? usesLeft(thing.m_fCondition, preset.m_fUseCost).c_str()
                                                : "");
}

// ---------------------------------------------------------------------------------------------
// Selecting

void CEquipmentModule::SelectIcon(CItemIcon* icon) {
    const Thing* thing = wornThing(icon->GetData());
    // Reached for an empty icon and for one whose thing is gone; both hide the information window
    // and clear the selection.
    if (!thing) {
        if (m_pStatsView) {
            m_pStatsView->Show(false, true, CinWnd::kNow);
        }
        icon->SetMarked(false);
        m_pSelected = nullptr;
        return;
    }
    if (m_pStatsView) {
        const ItemStats stats = itemStats(thing);
        const char* text = thing->m_pPreset->Text();
        std::string description;
        // Which text is shown depends on the skill level for this thing. If no variant fits, the
        // description is emptied while the title and the numbers still appear.
        if (!pickTextVariant(getThingSkillLevel(thing), text, &description)) {
            description.clear();
        }
        m_pStatsView->setTitle(thingTitle(text, "#$").c_str());
        m_pStatsView->setDescription(description.c_str());
        m_pStatsView->formatItemStats(stats.weapon, stats.armour, stats.weight, stats.durability);
        m_pStatsView->Show(true, true, CinWnd::kNow);
    }
    // SelectIcon does not unmark the icon selected before. OnPress does that ahead of the call,
    // and Update clears the marks first.
    icon->SetMarked(true);
    m_pSelected = icon;
}

void CEquipmentModule::OnPress(CinWnd* widget) {
    const int i = IconIndex(widget);
    if (i < 0) {
        return;
    }
    // Pressing the selected icon again skips this, and SelectIcon just reads its thing anew.
    if (m_pSelected && m_pSelected != m_apIcons[i]) {
        m_pSelected->SetMarked(false);
    }
    SelectIcon(m_apIcons[i]);
}

// An empty icon asks for nothing.
void CEquipmentModule::OnItemActivate(CinWnd* widget) {
    const int i = IconIndex(widget);
    // An index of 0 or more comes only from an icon that exists, so the pointer needs no test.
    if (i < 0 || m_apIcons[i]->GetData() == -1) {
        return;
    }
    // This only asks for the step. The icon and the worn list stay as they are here, and the
    // display follows at the next Update.
    requestPendingStep(kTakeOffStep, static_cast<int32_t>(m_apIcons[i]->GetData()));
}
