#include "screens/MessageBox.h"

#include "platform/sys/SysClock.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"
#include "ui/UIModule.h"

namespace {

constexpr int kMessageFontSize = -11;
constexpr float kButtonWidth = 75.0f;
constexpr float kButtonHeight = 25.0f;
// Two buttons: the pair is 160 wide, the second 85 right of the first, both 35 above the bottom.
constexpr float kPairWidth = 160.0f;
constexpr float kSecondOffset = 85.0f;
constexpr float kButtonsFromBottom = 35.0f;
constexpr float kPartsNearer = 0.001f;
constexpr float kButtonsNearer = 0.003f;
constexpr float kQuestionWidth = 300.0f;
constexpr float kQuestionHeight = 110.0f;
constexpr float kQuestionDepth = 0.05f;
constexpr int kQuestionFadeDelay = 250;
// The text keeps this far from its scroll bar.
constexpr float kTextBarGap = 6.0f;
// A box placed with SetBounds: its text from this far below its top to this far above its bottom.
constexpr float kPlacedTextTop = 15.0f;
constexpr float kPlacedTextBelow = 5.0f;

constexpr D3DCOLOR rgbOf(D3DCOLOR color) {
    return color & 0x00FFFFFF;
}

constexpr D3DCOLOR alphaOf(D3DCOLOR color) {
    return color & 0xFF000000;
}

} // namespace

CMessageBox::CMessageBox(const char* name, float x, float y, float width, float height,
                         IDirect3DDevice8* device, CinWnd* parent, CUIModule* owner)
    : CMessageBoxBase(name, x, y, width, height, parent, owner) {
    SetDevice(device);
    m_dwColor = g_dwPanelLineColor;
    m_pFrame = new CFrame("meesageboxframe", 0.0f, 5.0f, width, height - 5.0f, device, "Arial",
                          kMessageFontSize, 0, this, nullptr);
    m_pFrame->SetTitle(" Message ");
    AddChild(m_pFrame);
    m_pTextBox =
        new CEditBox("messageboxedit", 15.0f, 35.0f, width - 30.0f, height - 75.0f, this, 0, nullptr);
    m_pTextBox->SetDevice(device);
    m_pTextBox->SetFont("Arial", kMessageFontSize);
    m_pTextBox->SetMaxLength(kMaxText);
    m_pTextBox->SetEditable(false);
    m_pTextBox->SetBarGap(kTextBarGap);
    AddChild(m_pTextBox);
    const float left = (width - kPairWidth) * 0.5f;
    const float top = height - kButtonsFromBottom;
    m_pFirstButton = new CTextButton("messageokbutton", left, top, kButtonWidth, kButtonHeight, device,
                                     "Arial", kMessageFontSize, 0, this, nullptr);
    m_pFirstButton->SetText("OK");
    AddChild(m_pFirstButton);
    m_pSecondButton = new CTextButton("messagecancelbutton", left + kSecondOffset, top, kButtonWidth,
                                      kButtonHeight, device, "Arial", kMessageFontSize, 0, this, nullptr);
    m_pSecondButton->SetText("Cancel");
    AddChild(m_pSecondButton);
}

CMessageBox* CMessageBox::MakeQuestion(const FRect& parent, IDirect3DDevice8* device, CUIModule* owner) {
    auto* box = new CMessageBox("UIMessageBox", parent.Width() * 0.5f - kQuestionWidth * 0.5f,
                                parent.Height() * 0.5f - kQuestionHeight * 0.5f, kQuestionWidth,
                                kQuestionHeight, device, nullptr, owner);
    box->SetDepth(kQuestionDepth);
    box->SetFadeDelay(kQuestionFadeDelay);
    box->Show(false, false, CinWnd::kNow);
    box->SetFirstButtonCaption("Yes");
    box->SetSecondButtonCaption("No");
    return box;
}

void CMessageBox::SetTextAndButtons(const char* text, int mode) {
    m_iButtonMode = mode;
    m_pTextBox->SetText(text);
}

void CMessageBox::SetFirstButtonCaption(const char* caption) {
    m_pFirstButton->SetText(caption);
}

void CMessageBox::SetSecondButtonCaption(const char* caption) {
    m_pSecondButton->SetText(caption);
}

// The text box ends a few pixels above the box's bottom edge: at a fixed 45 it hung below a box of 40, its
// second line and its scroll bar cut off by the edge.
void CMessageBox::SetBounds(float x, float width, float y, float height) {
    SetRect(x, y, x + width, y + height, 3);
    SetHomeRect(FRect{x, y, x + width, y + height});
    m_pFrame->SetRect(0.0f, 0.0f, width, height, 3);
    m_pFirstButton->SetRect(width - 70.0f, 10.0f, width - 10.0f, 35.0f, 3);
    m_pTextBox->SetRect(10.0f, kPlacedTextTop, width - 70.0f, height - kPlacedTextBelow, 3);
    m_pTextBox->FitToRect();
}

void CMessageBox::SetDepth(float depth) {
    CinWnd::SetDepth(depth);
    m_pFrame->SetDepth(depth - kPartsNearer);
    m_pTextBox->SetDepth(depth - kPartsNearer);
    m_pFirstButton->SetDepth(depth - kButtonsNearer);
    m_pSecondButton->SetDepth(depth - kButtonsNearer);
}

void CMessageBox::PlaceButtons() {
    const float width = m_Rect.Width();
    const float top = m_Rect.Height() - kButtonsFromBottom;
    if (m_iButtonMode == kTwoButtons) {
        const float left = (width - kPairWidth) * 0.5f;
        m_pFirstButton->SetRect(left, top, kButtonWidth, kButtonHeight, 2);
        m_pSecondButton->SetRect(left + kSecondOffset, top, kButtonWidth, kButtonHeight, 2);
    } else if (m_iButtonMode == kOneButtonCentred) {
        m_pFirstButton->SetRect((width - kButtonWidth) * 0.5f, top, kButtonWidth, kButtonHeight, 2);
    }
}

void CMessageBox::CollectVisible(WindowList* list) {
    if (!m_bVisible && !m_bFading) {
        return;
    }
    const D3DCOLOR modeColor = m_iButtonMode == kOneButtonPlaced ? g_dwPanelColor : g_dwPanelLightColor;
    m_dwColor = alphaOf(m_dwColor) | rgbOf(modeColor);
    CinWnd::CollectVisible(nullptr);
    if (list) {
        list->Append(this);
    }
    m_pFrame->CollectVisible(nullptr);
    m_pTextBox->CollectVisible(nullptr);
    PlaceButtons();
    m_pFirstButton->CollectVisible(nullptr);
    if (m_iButtonMode == kTwoButtons) {
        m_pSecondButton->CollectVisible(nullptr);
    }
}

// The frame and the text draw with the panel light colour; here they take the panel colour instead,
// except in mode 2, where the quad itself is in the panel colour.
void CMessageBox::Draw() {
    const D3DCOLOR light = g_dwPanelLightColor;
    if (m_iButtonMode != kOneButtonPlaced) {
        g_dwPanelLightColor = g_dwPanelColor;
    }
    CinWnd::Draw();
    m_pFrame->Render();
    m_pTextBox->Render();
    m_pFirstButton->Render();
    if (m_iButtonMode == kTwoButtons) {
        m_pSecondButton->Render();
    }
    g_dwPanelLightColor = light;
}

bool CMessageBox::OnMouseMove(const FPoint& point) {
    CinWnd::OnMouseMove(point);
    m_pFirstButton->OnMouseMove(point);
    m_pSecondButton->OnMouseMove(point);
    return false;
}

bool CMessageBox::OnLButtonDown(const FPoint& point) {
    if (!TakesClicks() || !CinWnd::OnLButtonDown(point)) {
        return false;
    }
    m_bPressInBox = true;
    m_bFirstPressed = m_pFirstButton->OnLButtonDown(point);
    // The second button is neither drawn nor pressed in the one-button modes.
    if (!m_bFirstPressed && m_iButtonMode == kTwoButtons) {
        m_bSecondPressed = m_pSecondButton->OnLButtonDown(point);
    }
    return true;
}

// A release is the box's only when the press began in it and the box is up (shown or fading in), neither
// hidden nor fading out; any other goes on to the windows below (a box fading out took every release,
// and with it the first click after it went). Each release ends the press: a release over a button counts
// only after a press on that button in the same click.
bool CMessageBox::OnLButtonUp(const FPoint& point) {
    if (!m_bPressInBox || !TakesClicks()) {
        ClearPresses();
        return false;
    }
    CinWnd::OnLButtonUp(point);
    m_bFirstReleased = m_pFirstButton->OnLButtonUp(point);
    if (m_bFirstPressed && m_bFirstReleased && m_pOwner) {
        ClearPresses();
        m_pOwner->OnMessageOk(this);
        Show(false, true, kNow);
        return true;
    }
    m_bFirstReleased = false;
    m_bSecondReleased = m_pSecondButton->OnLButtonUp(point);
    if (m_bSecondPressed && m_bSecondReleased && m_pOwner) {
        ClearPresses();
        m_pOwner->OnMessageCancel(this);
        Show(false, true, kNow);
        return true;
    }
    ClearPresses();
    return true;
}

// A box fading out is already hidden: m_bVisible is its state once the fade ends.
bool CMessageBox::TakesClicks() const {
    return m_bVisible;
}

void CMessageBox::ClearPresses() {
    m_bPressInBox = false;
    m_bFirstPressed = false;
    m_bFirstReleased = false;
    m_bSecondPressed = false;
    m_bSecondReleased = false;
}
