// CEditBox's keyboard: typed characters, caret movement, deletion, Tab, Escape and Enter (the log-in
// button, giving up the focus, or the line sent to the chat system).

#include "ui/ChatWindow.h"
#include "ui/ConfigIni.h"
#include "ui/EditBox.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"
#include "ui/UIModuleBases.h"

#include "platform/win/VirtualKeys.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The caret may stand at most here for an insertion.
constexpr int kLastInsertPosition = 4094;
// Typed characters run from the space to "}", so "~" (0x7E) is refused. Control codes that Windows
// also sends as WM_CHAR, such as 0x08 for Backspace or 0x0D for Enter, are dropped here and act
// through WM_KEYDOWN alone.
constexpr int kFirstTyped = 0x20;
constexpr int kLastTyped = 0x7D;

// The last line a sender box sent (at most that box's maximum length).
std::string g_LastLineSent;

} // namespace

// The pointer is good only until the next line is sent, because assigning the string may move or
// overwrite its characters.
const char* lastLineSent() {
    return g_LastLineSent.c_str();
}

void CEditBox::DrainBoundKeys() {
    for (int group : {KEY_GROUP_MOVEMENT, KEY_GROUP_INTERFACE, KEY_GROUP_CAMERA}) {
        const KeyBindingGroup& bindings = g_aKeyBindings[group];
        for (int i = 0; i < std::min<int>(bindings.count, kMaxKeyBindingsInGroup); ++i) {
            const int key = bindings.entries[i].virtualKey;
            if (key >= 0 && key <= 0xFF) {
                // The result is dropped on purpose: the call itself clears the key's "pressed
                // since the last call" bit.
                GetAsyncKeyState(key);
            }
        }
    }
}

// The two messages carry different codes and must stay apart: 0x2E is "." as a character but
// VK_DELETE as a key.
void CEditBox::OnKeyMessage(UINT message, int wParam, int) {
    if (message == WM_CHAR) {
        InsertCharacter(wParam);
    } else if (message == WM_KEYDOWN) {
        OnKeyDown(wParam);
    }
}

void CEditBox::InsertCharacter(int character) {
    if (character < kFirstTyped || character > kLastTyped) {
        return;
    }
    if (m_bDigitsOnly && (character < '0' || character > '9')) {
        return;
    }
    if (!m_bKeepCase && character >= 'a' && character <= 'z') {
        character -= 'a' - 'A';
    }
    const int length = GetTextLength();
    if (m_iCaret < kLastInsertPosition && length < m_iMaxLength) {
        const int caret = std::clamp(m_iCaret, 0, length);
        // The tail moves together with its terminator: in "abcd" with the caret at 1, 4 - 1 + 1 =
        // 4 bytes shift right. Source and destination overlap, hence memmove.
        std::memmove(m_szText + caret + 1, m_szText + caret, static_cast<size_t>(length - caret) + 1);
        m_szText[caret] = static_cast<char>(character);
        m_iCaret = caret + 1;
        Relayout();
    }
    // Reached even when the box is full and nothing was inserted; only characters refused by the
    // filters above skip the flags and the owner's call.
    m_bCaretMoved = true;
    m_bTextTyped = true;
    if (m_pOwner) {
        m_pOwner->OnTextChanged(this);
    }
}

// With "abcd" and the caret at 3, "d" and the terminator move onto "c" and the caret becomes 2. At
// caret 0 there is nothing to remove.
void CEditBox::RemoveBeforeCaret() {
    const int length = GetTextLength();
    if (m_iCaret <= 0 || m_iCaret > length) {
        return;
    }
    std::memmove(m_szText + m_iCaret - 1, m_szText + m_iCaret, static_cast<size_t>(length - m_iCaret) + 1);
    --m_iCaret;
    Relayout();
}

// Clamping here lets the key handler pass one step too far, such as -1 for Left at the start of
// the text.
void CEditBox::MoveCaret(int caret) {
    m_iCaret = std::clamp(caret, 0, GetTextLength());
}

void CEditBox::OnKeyDown(int key) {
    const int length = GetTextLength();
    switch (key) {
    case VK_TAB:
        if (m_pNextEditBox) {
            Deactivate();
            m_pNextEditBox->Activate();
        }
        return;
    case VK_RETURN:
        OnReturn();
        return;
    case VK_ESCAPE:
        Deactivate();
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_bShowHints && m_iHintCount > 0) {
            // Adding count - 1 steps back without a negative operand: of 5 hints, Page Up from 0
            // gives 4 % 5 = 4, and Page Down from 4 gives 5 % 5 = 0.
            SelectHint((m_iSelectedHint + (key == VK_NEXT ? 1 : m_iHintCount - 1)) % m_iHintCount);
        }
        return;
    case VK_INSERT:
        InsertSelectedHint();
        return;
    case VK_END:
        MoveCaret(length);
        break;
    case VK_HOME:
        MoveCaret(0);
        break;
    case VK_LEFT:
        MoveCaret(m_iCaret - 1);
        break;
    case VK_RIGHT:
        MoveCaret(m_iCaret + 1);
        break;
    case VK_UP:
        MoveCaret(m_pFont ? m_pFont->caretLineUp(m_iTextEntry, m_iCaret) : m_iCaret);
        break;
    case VK_DOWN:
        MoveCaret(m_pFont ? m_pFont->caretLineDown(m_iTextEntry, m_iCaret) : m_iCaret);
        break;
    case VK_DELETE:
        // Delete steps over the character and removes it backwards. The length test matters at the
        // end of the text, where the removal would otherwise take the character before the caret.
        if (m_iCaret < length) {
            ++m_iCaret;
            RemoveBeforeCaret();
        }
        break;
    case VK_BACK:
        RemoveBeforeCaret();
        break;
    // Unhandled keys leave before the flags below are set; a letter key arrives here first and
    // types through its WM_CHAR.
    default:
        return;
    }
    m_bCaretMoved = true;
    m_bTextTyped = true;
}

void CEditBox::OnReturn() {
    if (m_bKeepCase || m_bPassword) {
        // A log-in field presses the log-in button.
        CLoginModuleBase* login = g_pUI ? g_pUI->GetLoginModule() : nullptr;
        if (login && login->IsLogInOrPasswordField(this)) {
            login->OnClick(login->GetOkButton());
        }
        return;
    }
    if (!m_bSender) {
        Deactivate();
        return;
    }
    // Without the chat hook the line is dropped: the text is still cleared, but the box keeps the
    // focus because only SendLine deactivates it.
    if (uiHooks().chatProcessLine) {
        SendLine();
    }
    ClearSentText();
}

// "!" sends the last line again; a console reply goes to the chat window, any other line to the chat
// system. The box then gives up the focus and the keys pressed while typing are forgotten.
void CEditBox::SendLine() {
    // "!" is replaced before anything is stored, so it never becomes the remembered line and can
    // be repeated. Before the first sent line it turns into an empty text.
    if (std::strcmp(m_szText, "!") == 0) {
        copyBounded(m_szText, g_LastLineSent.c_str(), m_iMaxLength + 1);
    } else if (!m_bPassword) {
        g_LastLineSent.assign(m_szText, std::min<size_t>(strnlen(m_szText, kTextSize), m_iMaxLength));
    }
    // A null reply means the text was no console command, so it goes to chat; without the hook
    // every line does.
    const char* reply = uiHooks().consoleCommand ? uiHooks().consoleCommand(m_szText) : nullptr;
    if (reply) {
        if (g_pChatWindow) {
            g_pChatWindow->AddText(reply, 0, 0);
        }
    } else {
        uiHooks().chatProcessLine(m_szText);
    }
    Deactivate();
    if (g_pUI) {
        g_pUI->m_bEnterPressed = false;
    }
    DrainBoundKeys();
}

void CEditBox::ClearSentText() {
    SetText(nullptr);
    m_bCaretMoved = true;
    m_bTextTyped = true;
}
