/*
 * Implements a small view with a frame, a description, two buttons and an optional icon, and the
 * variants that fill it with their own captions. Setup stores the texts and which buttons are
 * allowed, and mouse handling and drawing both go by those flags. CollectVisible prepares the view
 * and its parts but lists only the view, whose Draw then renders the parts itself. The icon exists
 * only after createShopIcon; until then loadItemIconTexture does nothing.
 */
#include "screens/SelView.h"

#include "engine/Log.h"
#include "logic/DirectoryTable.h"
#include "logic/IndexFiles.h"
#include "logic/Structure.h"
#include "net/CharacterNames.h"
#include "net/PlayerLogic.h"
#include "platform/sys/SysClock.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"

#include <cstring>

namespace {

constexpr const char* kViewFont = "Arial";
constexpr int kViewFontSize = -9;
constexpr float kViewDescriptionInset = 5.0f;
// Taken off the width to leave room for the icon: in a view 200 wide the box is 155 wide and runs
// from 5 to 160, and the icon starts at 200 - 32 - 4 = 164.
constexpr float kViewDescriptionNarrower = 45.0f;
constexpr float kViewDescriptionLower = 50.0f;
constexpr float kViewButtonLeft = 5.0f;
constexpr float kViewButtonWidth = 50.0f;
constexpr float kViewButtonGap = 10.0f;
constexpr float kViewButtonHeight = 15.0f;
constexpr float kViewButtonAboveBottom = 30.0f;
// The icon: a list icon's size, 4 in from the frame's right edge.
constexpr float kViewIconSide = 32.0f;
constexpr float kViewIconInset = 4.0f;
// Depths are subtracted to come nearer: under a parent at 0.5 the view lies at 0.49 and its icon
// at 0.4899.
constexpr float kViewIconNearer = 0.0001f;
constexpr float kViewChildNearer = 0.01f;
constexpr const char* kViewStandInIcon = "dummy.tga";
constexpr const char* kViewSomebody = "Somebody";

// A text cut to what a view's field keeps.
std::string fieldText(std::string text) {
    // One place of the field is kept for the terminating zero, so a longer text loses its end.
    if (text.size() > static_cast<size_t>(CSelView::kTextSize - 1)) {
        text.resize(CSelView::kTextSize - 1);
    }
    return text;
}

// A std::string must not be built from a null pointer, so null becomes an empty text.
std::string orEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

CTextButton* makeButton(const char* name, float left, const FRect& view, IDirect3DDevice8* device,
                        CSelView* parent, CUIModule* owner) {
    // Measured from the view's bottom: in a view 100 high a button runs from 70 to 85. The first
    // spans 5 to 55 across, the second 65 to 115.
    const float top = view.Height() - kViewButtonAboveBottom;
    const FRect rect{left, top, left + kViewButtonWidth, top + kViewButtonHeight};
    auto* button = new CTextButton(name, &rect, device, kViewFont, kViewFontSize, 0, parent, owner);
    button->SetDepth(parent->GetDepth());
    // Hidden at first; Setup shows the buttons that a variant allows.
    button->Show(false, false, CinWnd::kNow);
    button->SetText("");
    parent->AddChild(button);
    return button;
}

} // namespace

// A null and an empty name are treated alike: both give "Somebody invites you ...".
std::string invitationText(const char* name) {
    const std::string who = name && *name ? name : kViewSomebody;
    return fieldText(who + " invites you to be a member of his party");
}

// A null name or title counts as empty text, and the finished sentence is cut to the field's size
// like the invitation.
std::string tradeRequestText(const char* name, const char* title) {
    return fieldText(orEmpty(name) + " " + orEmpty(title) + " wants to trade with you. Accept and continue?");
}

// The name may fill its array without a terminating zero, so the length search stops at the
// array's size.
std::string structureName(const Structure& structure) {
    return std::string(structure.m_szName, strnlen(structure.m_szName, sizeof(structure.m_szName)));
}

// Both outputs are always written and must not be null. The buffers start zeroed, so without the
// player logic or its list of names both come back empty.
void knownCharacterName(int32_t id, std::string* name, std::string* title) {
    char nameBuffer[KnownCharacters::kNameBuffer] = {};
    char titleBuffer[KnownCharacters::kTitleBuffer] = {};
    KnownCharacters* known = g_pPlayerLogic ? g_pPlayerLogic->m_pCharacterNames : nullptr;
    if (known) {
        known->GetName(id, nameBuffer, titleBuffer);
    }
    *name = nameBuffer;
    *title = titleBuffer;
}

// ---------------------------------------------------------------------------------------------
// The view

CSelView::CSelView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                   CUIModule* owner)
    : CinWnd(name, &rect, parent, owner) {
    m_pDevice = device;
    if (parent) {
        m_fDepth = parent->GetDepth() - kViewChildNearer;
    }
    const FRect whole{0.0f, 0.0f, rect.Width(), rect.Height()};
    // The frame has to be made before the description box, because TitleHalfHeight reads the
    // frame's caption to place the box.
    m_pFrame = new CFrame("SelViewFrame", &whole, device, kViewFont, kViewFontSize, 0, this, nullptr);
    m_pFrame->SetDepth(m_fDepth);
    m_pFrame->SetTitle("");
    AddChild(m_pFrame);
    // Below the frame's title, which reaches half a line under the frame's top.
    const float top = kViewDescriptionInset + static_cast<float>(TitleHalfHeight());
    m_pDescription =
        new CEditBox("Description", kViewDescriptionInset, top, rect.Width() - kViewDescriptionNarrower,
                     rect.Height() - kViewDescriptionLower, this, 0, owner);
    m_pDescription->SetDevice(device);
    m_pDescription->SetDepth(m_fDepth);
    m_pDescription->SetFont(kViewFont, kViewFontSize);
    m_pDescription->SetEditable(false);
    AddChild(m_pDescription);
    // The buttons copy the view's depth, so it must be settled by now.
    m_pFirstButton = makeButton("TextButton", kViewButtonLeft, rect, device, this, owner);
    m_pSecondButton = makeButton("CancelButton", kViewButtonLeft + kViewButtonWidth + kViewButtonGap, rect,
                                 device, this, owner);
    SetTargetId(-1);
}

// The view is drawn as if the computer panel were its parent, but it is none of the panel's children:
// it forgets the panel before the base destructor would look for itself in the panel's list.
CSelView::~CSelView() {
    ExchangeParent(nullptr);
}

void CSelView::Setup(const char* title, const char* description, bool firstAllowed, const char* firstCaption,
                     bool secondAllowed, const char* secondCaption) {
    SetTitle(title);
    SetDescription(description);
    copyBounded(m_szFirstCaption, firstCaption, kTextSize);
    copyBounded(m_szSecondCaption, secondCaption, kTextSize);
    // The buttons are given the view's bounded copies, so the shown captions are the ones the view
    // keeps.
    m_pFirstButton->SetText(m_szFirstCaption);
    m_pSecondButton->SetText(m_szSecondCaption);
    m_bFirstAllowed = firstAllowed;
    m_bSecondAllowed = secondAllowed;
    // The flags and the visibility are set together; a button that is not allowed is hidden here,
    // gets no mouse events and is not drawn.
    m_pFirstButton->Show(firstAllowed, true, kNow);
    m_pSecondButton->Show(secondAllowed, true, kNow);
}

void CSelView::SetTitle(const char* title) {
    copyBounded(m_szTitle, title, kTextSize);
    m_pFrame->SetTitle(m_szTitle);
}

void CSelView::SetDescription(const char* description) {
    copyBounded(m_szDescription, description, kTextSize);
    m_pDescription->SetText(m_szDescription);
}

void CSelView::Show(bool show, bool fade, DWORD time) {
    // The clock is read once, so the view and its icon fade from the same moment.
    const DWORD at = time == kNow ? timeGetTime() : time;
    CinWnd::Show(show, fade, at);
    // The icon is not added as a child, so showing, fade delay and collecting must each be passed
    // on to it by hand.
    if (m_pIcon) {
        m_pIcon->Show(show, fade, at);
    }
}

void CSelView::SetFadeDelay(int milliseconds) {
    CinWnd::SetFadeDelay(milliseconds);
    if (m_pIcon) {
        m_pIcon->SetFadeDelay(milliseconds);
    }
}

// One routine for the three mouse events, with the handler given as a member pointer. The first
// part to accept the point ends the search; the description comes last, and its answer is the
// view's answer.
bool CSelView::OfferMouse(bool (CinWnd::*handler)(const FPoint&), const FPoint& point) {
    if (m_bFirstAllowed && (m_pFirstButton->*handler)(point)) {
        return true;
    }
    if (m_bSecondAllowed && (m_pSecondButton->*handler)(point)) {
        return true;
    }
    return (m_pDescription->*handler)(point);
}

bool CSelView::OnMouseMove(const FPoint& point) {
    return OfferMouse(&CinWnd::OnMouseMove, point);
}

bool CSelView::OnLButtonDown(const FPoint& point) {
    return OfferMouse(&CinWnd::OnLButtonDown, point);
}

bool CSelView::OnLButtonUp(const FPoint& point) {
    return OfferMouse(&CinWnd::OnLButtonUp, point);
}

void CSelView::CollectVisible(WindowList* list) {
    // A hidden view that is still fading out has to be collected too, or its fade would be cut
    // short.
    if (!m_bVisible && !m_bFading) {
        return;
    }
    m_dwColor = g_dwPanelColor;
    CinWnd::CollectVisible(nullptr);
    // The ground reaches up under the frame's title, which stands across the frame's top line.
    const auto raise = static_cast<float>(TitleHalfHeight());
    // This relies on the base call just above having set the corners anew; on old corners the
    // raise would add up with each collection.
    m_Vertices[1].y -= raise;
    m_Vertices[3].y -= raise;
    if (list) {
        list->Append(this);
    }
    if (m_pIcon) {
        m_pIcon->CollectVisible(nullptr);
    }
    // The parts are collected without a list because Draw renders them; listed as well, they would
    // be drawn twice.
    for (CinWnd* part : {static_cast<CinWnd*>(m_pFrame), static_cast<CinWnd*>(m_pDescription),
                         static_cast<CinWnd*>(m_pFirstButton), static_cast<CinWnd*>(m_pSecondButton)}) {
        part->CollectVisible(nullptr);
    }
}

void CSelView::Draw() {
    // The ground comes first and the buttons last, so that the parts stand on top of it.
    CinWnd::Draw();
    m_pFrame->Render();
    DrawIcon();
    m_pDescription->Render();
    if (m_bFirstAllowed) {
        m_pFirstButton->Render();
    }
    if (m_bSecondAllowed) {
        m_pSecondButton->Render();
    }
}

void CSelView::DrawIcon() {
    if (!m_pIcon || !m_pDevice || (!m_pIcon->IsVisible() && !m_pIcon->IsFading())) {
        return;
    }
    m_pIcon->SetColor(kIconColor);
    // Device states outlast the call: linear filtering is set for the icon alone, and point
    // filtering is put back for whatever is drawn next. The former states are not read, so point
    // filtering is taken to be the usual setting.
    m_pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    m_pIcon->Draw();
    m_pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    m_pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    m_pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
}

// ---------------------------------------------------------------------------------------------
// The icon

void CSelView::createShopIcon() {
    // A second call keeps the existing icon together with its picture.
    if (m_pIcon) {
        return;
    }
    // In the frame's top-right corner, below the title's line, right of the description box (which
    // ends 40 left of the frame's right edge): the description never runs under it.
    FRect frame;
    m_pFrame->GetRect(frame);
    // With the frame's right edge at 200, its top at 0 and half a title line of 6, the square runs
    // from 164 to 196 across and from 10 to 42 down.
    const float left = frame.right - kViewIconSide - kViewIconInset;
    const float top = frame.top + static_cast<float>(TitleHalfHeight()) + kViewIconInset;
    const FRect square{left, top, left + kViewIconSide, top + kViewIconSide};
    m_pIcon = std::make_unique<CItemIcon>("ShopIcon", &square, this, nullptr);
    m_pIcon->SetDevice(m_pDevice);
    m_pIcon->SetStateTexCoords(FRect{0.0f, 0.0f, 1.0f, 1.0f}, 0);
    m_pIcon->SetAlpha(kIconAlpha);
    m_pIcon->SetDepth(m_fDepth - kViewIconNearer);
    // The new icon takes the view's present visibility without a fade; later changes reach it
    // through Show.
    m_pIcon->Show(m_bVisible, false, kNow);
}

int CSelView::TitleHalfHeight() const {
    return m_pFrame->GetCaption().LineHeight() >> 1;
}

void CSelView::loadItemIconTexture(int index, const char* path) {
    if (!m_pIcon) {
        return;
    }
    // A given path wins, and the index is then not looked at.
    if (path) {
        m_pIcon->LoadStateTexture(path, 0);
        return;
    }
    // The remembered index spares a second record lookup when the same icon is asked for again.
    if (index == kNoIcon || index == m_iIconIndex) {
        return;
    }
    std::string directory;
    uint8_t record[kIconRecordSize + 1] = {};
    // The record is read only once the icons directory is known; if either step fails, the buffer
    // is not used.
    const bool found = g_pDirectoryTable && g_pDirectoryTable->GetPath("IconsDirectory", directory) != 0 &&
                       ReadIconRecord(index, record) == INDEX_OK;
    if (found) {
        // The texture manager finds the picture by its file name.
        const char* file = reinterpret_cast<const char*>(record + 4);
        // The file name follows the record's first four bytes and may fill the rest without a
        // terminating zero, hence the bounded length.
        const std::string name = std::string(file, strnlen(file, kIconRecordSize - 4)) + ".tga";
        m_pIcon->LoadStateTexture(name.c_str(), 0);
    } else {
        logDebug("Icon %d has no icon record: the stand-in picture is shown\n", index);
    }
    // Two cases end here: no record was found, or the named picture gave no texture.
    if (!found || !m_pIcon->GetStateTexture(0)) {
        m_pIcon->LoadStateTexture(kViewStandInIcon, 0);
    }
    // The index is remembered even after a failed lookup, so repeated calls for it neither search
    // nor log again.
    m_iIconIndex = index;
}

// ---------------------------------------------------------------------------------------------
// The variants

CBackPackView::CBackPackView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                             CUIModule* owner)
    : CSelView(name, rect, device, parent, owner) {
    Setup("BackPack", "", true, "PickUp", true, "Deselect");
}

CPartyInvitationView::CPartyInvitationView(const char* name, const FRect& rect, IDirect3DDevice8* device,
                                           CinWnd* parent, CUIModule* owner)
    : CSelView(name, rect, device, parent, owner) {
    Setup("PartyInvitation", "", true, "Accept", true, "Reject");
}

// The name is looked up once, when the inviter is set. The title is fetched only because the
// lookup fills both; an empty name gives the "Somebody" wording.
void CPartyInvitationView::SetInviter(int32_t id) {
    SetTargetId(id);
    std::string name;
    std::string title;
    knownCharacterName(id, &name, &title);
    SetDescription(invitationText(name.c_str()).c_str());
}

CShopView::CShopView(const char* name, const FRect& rect, IDirect3DDevice8* device, CinWnd* parent,
                     CUIModule* owner)
    : CSelView(name, rect, device, parent, owner) {
    // Only the first button is allowed, so the second needs no caption.
    Setup("Shop", "", true, "Shop", false, "");
    SetFadeDelay(250);
}
