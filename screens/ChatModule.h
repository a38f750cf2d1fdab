#pragma once
// CChatModule (module id 9): the chat panel of "ui\chat.ui" at the bottom of the game screen: the chat
// window with every game text, the input box whose lines go to the chat system, a label naming the
// channel typed text goes out on, the four channel buttons Tell, Say, Shout and Party and two module
// slots that stay disabled. A channel button toggles between released (texture state 1) and chosen
// (2); its state is the chat system's display switch of that channel, and a chosen one is the input
// channel. At most one channel is chosen: choosing another releases the one before.

#include "ui/UIModuleBases.h"

#include <cstdint>

class CButton;
class CChatWindow;
class CEditBox;
class CLed;

class CChatModule : public CChatModuleBase {
public:
    static constexpr int kModuleId = 9;
    // The layout's translation table.
    enum Slot {
        kRootSlot,
        kChatSlot,
        kInputSlot,
        kLedSlot,
        kTellSlot,
        kSaySlot,
        kShoutSlot,
        kPartySlot,
        kModuleSlot1,
        kModuleSlot2,
        kLabelSlot,
        kSlots
    };
    // The channels by index; -1 none.
    enum Channel { kNoChannel = -1, kTell, kSay, kShout, kParty, kChannels };
    // The buttons' texture states.
    static constexpr int kReleased = 1;
    static constexpr int kChosen = 2;
    // The input box keeps at most this many lines.
    static constexpr int kInputLines = 2;

    CChatModule();

    // The windows by their slots (a window of another type is not taken), the chat window's pieces
    // shown with the text area over the background and ending above the panel, the input box's place and
    // lines, the tooltips, Say chosen.
    void Bind(CinWnd* const* table) override;
    // A channel button: chosen or released, the one chosen before released, the chat system told.
    void OnPress(CinWnd* window) override;
    void OnClick(CinWnd*) override {}
    // The root shown or hidden at once.
    void Show(bool show) override;
    CEditBox* GetEditBox() override { return m_pInputBox; }

    // The chat mode value of a channel (512, 544, 528, 560) and the label's text ("NONE" for -1).
    static int32_t ChannelMode(int channel);
    static const char* ChannelLabel(int channel);

    int GetChannel() const { return m_iChannel; }
    CChatWindow* GetChatWindow() const { return m_pChat; }
    CEditBox* GetLabel() const { return m_pLabel; }
    CLed* GetLed() const { return m_pLed; }
    CButton* GetChannelButton(int channel) const;
    CButton* GetModuleSlot(int i) const { return i >= 0 && i < 2 ? m_apModuleSlots[i] : nullptr; }

private:
    void TakeWindows(CinWnd* const* table);
    void ArrangeChatWindow();
    void PlaceInputBox();
    void WriteTooltips();
    void ChooseSay();
    void ShowChannel();

    CinWnd* m_pRoot = nullptr;
    CChatWindow* m_pChat = nullptr;
    CEditBox* m_pInputBox = nullptr;
    CLed* m_pLed = nullptr;
    CButton* m_apChannelButtons[kChannels] = {};
    CButton* m_apModuleSlots[2] = {};
    CEditBox* m_pLabel = nullptr;
    int m_iChannel = kNoChannel;
};
