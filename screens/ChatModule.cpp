#include "screens/ChatModule.h"

#include "net/ChatSystem.h"
#include "net/PlayerLogic.h"
#include "screens/ScreenBinding.h"
#include "screens/WidgetSteps.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/EditBox.h"
#include "ui/Led.h"

namespace {

constexpr const char* kChatModuleName = "Chat module";
// The text area lies this much nearer than the background, which lies this much behind the window.
constexpr float kChatBackgroundBehind = 0.01f;
constexpr float kChatTextBeforeBackground = 0.001f;
// The input box moves right by this much.
constexpr float kChatInputShift = 1.5f;
// The text area ends this far above the chat window's bottom edge, which lies 17 pixels into the panel:
// the newest line lies wholly above the panel's top edge. With the layout's 12 it ended 5 pixels into the
// panel, whose edge crossed the line through the half-transparent background.
constexpr float kChatTextBottomMargin = 18.0f;

struct ChatChannelSpec {
    int32_t mode;
    const char* label;
    const char* tooltip;
};
constexpr ChatChannelSpec kChannelSpecs[CChatModule::kChannels] = {
    {ChatSystem::kTellChannel, "Tell", "Com Channel: Tell"},
    {ChatSystem::kSayChannel, "Say", "Com Channel: Say"},
    {ChatSystem::kShoutChannel, "Shout", "Com Channel: Shout"},
    {ChatSystem::kPartyChannel, "Party", "Com Channel: Party"},
};

void setChatTooltip(CinWnd* window, const char* text) {
    if (window) {
        window->SetTooltip(text);
    }
}

} // namespace

CChatModule::CChatModule() {
    m_iModuleId = kModuleId;
}

int32_t CChatModule::ChannelMode(int channel) {
    return channel >= 0 && channel < kChannels ? kChannelSpecs[channel].mode : 0;
}

const char* CChatModule::ChannelLabel(int channel) {
    return channel >= 0 && channel < kChannels ? kChannelSpecs[channel].label : "NONE";
}

CButton* CChatModule::GetChannelButton(int channel) const {
    return channel >= 0 && channel < kChannels ? m_apChannelButtons[channel] : nullptr;
}

void CChatModule::Bind(CinWnd* const* table) {
    TakeWindows(table);
    ArrangeChatWindow();
    if (m_pLabel) {
        m_pLabel->SetEditable(false);
    }
    if (m_pRootWnd) {
        m_pRootWnd->Show(true, false, CinWnd::kNow);
    }
    if (m_pChat) {
        m_pChat->ShowAll(true);
        m_pChat->SetBottomMargin(kChatTextBottomMargin);
        m_pChat->ResetSize();
        m_pChat->Layout();
    }
    PlaceInputBox();
    WriteTooltips();
    if (m_pInputBox) {
        m_pInputBox->SetLineLimit(true, kInputLines);
    }
    ChooseSay();
    for (CButton* slot : m_apModuleSlots) {
        setEnabled(slot, false);
    }
}

void CChatModule::TakeWindows(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kChatModuleName);
    m_pChat = bindSlot<CChatWindow>(table, kChatSlot, kWndChat, kChatModuleName);
    m_pInputBox = bindSlot<CEditBox>(table, kInputSlot, kWndEditBox, kChatModuleName);
    m_pLed = bindSlot<CLed>(table, kLedSlot, kWndLed, kChatModuleName);
    for (int channel = 0; channel < kChannels; ++channel) {
        m_apChannelButtons[channel] =
            bindSlot<CButton>(table, kTellSlot + channel, kWndButton, kChatModuleName);
    }
    for (int i = 0; i < 2; ++i) {
        m_apModuleSlots[i] = bindSlot<CButton>(table, kModuleSlot1 + i, kWndButton, kChatModuleName);
    }
    m_pLabel = bindSlot<CEditBox>(table, kLabelSlot, kWndEditBox, kChatModuleName);
}

// The background behind the window, the text area just before the background and drawing no scroll bar
// of its own, and the text area among the window's children (the chat window keeps no layout children
// itself), so that it is collected, shown and hidden with the window.
void CChatModule::ArrangeChatWindow() {
    if (!m_pChat) {
        return;
    }
    CinWnd* background = m_pChat->GetComponent(CChatWindow::kBackground);
    CTextBoxScrollBar* text = m_pChat->GetTextArea();
    if (background) {
        background->SetDepth(m_pChat->GetDepth() + kChatBackgroundBehind);
    }
    if (text) {
        text->SetDepth((background ? background->GetDepth() : m_pChat->GetDepth()) -
                       kChatTextBeforeBackground);
        text->SetScrollBarShown(false);
        m_pChat->CinWnd::AddChild(text);
    }
}

void CChatModule::PlaceInputBox() {
    if (!m_pInputBox) {
        return;
    }
    FRect rect;
    m_pInputBox->GetRect(rect);
    m_pInputBox->SetRect(rect.left + kChatInputShift, rect.top, 0.0f, 0.0f, 1);
    m_pInputBox->Deactivate();
    m_pInputBox->SetFontFlags(0);
}

void CChatModule::WriteTooltips() {
    if (m_pChat) {
        setChatTooltip(m_pChat->GetComponent(CChatWindow::kRightCorner), "Com Display Size");
    }
    setChatTooltip(m_pInputBox, "Com Input Window");
    for (int channel = 0; channel < kChannels; ++channel) {
        setChatTooltip(m_apChannelButtons[channel], kChannelSpecs[channel].tooltip);
    }
    for (CButton* slot : m_apModuleSlots) {
        setChatTooltip(slot, "Module not activated");
    }
}

void CChatModule::ChooseSay() {
    for (int channel = 0; channel < kChannels; ++channel) {
        setTextureState(m_apChannelButtons[channel], channel == kSay ? kChosen : kReleased);
    }
    m_iChannel = kSay;
    ShowChannel();
}

void CChatModule::ShowChannel() {
    if (m_pLabel) {
        m_pLabel->SetText(ChannelLabel(m_iChannel));
    }
}

// The toolkit's toggle goes from its chosen look to state 0; a channel button only knows released and
// chosen, so anything but chosen is released.
void CChatModule::OnPress(CinWnd* window) {
    int pressed = kNoChannel;
    for (int channel = 0; channel < kChannels; ++channel) {
        if (window && window == m_apChannelButtons[channel]) {
            pressed = channel;
        }
    }
    if (pressed == kNoChannel) {
        return;
    }
    CButton* button = m_apChannelButtons[pressed];
    int state = button->GetTextureState();
    if (state != kChosen) {
        state = kReleased;
        button->SetTextureState(state);
    }
    if (state == kChosen && m_iChannel != kNoChannel && m_iChannel != pressed) {
        setTextureState(m_apChannelButtons[m_iChannel], kReleased);
    }
    if (state == kChosen) {
        m_iChannel = pressed;
    } else if (m_iChannel == pressed) {
        m_iChannel = kNoChannel;
    }
    if (g_pChatSystem) {
        g_pChatSystem->SetChannelFilter(kChannelSpecs[pressed].mode, state);
    }
    ShowChannel();
}

void CChatModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRootWnd) {
        m_pRootWnd->Show(show, false, CinWnd::kNow);
    }
}
