// The gallery's text fields: a log-in field and a password field (Tab moves between them, Enter in
// either presses the "Log in" button) and a chat input whose lines go, through the gallery's own chat
// hook, into the chat window as "You say: ...", with word hints from a small list.

#include "tools/uiview/Gallery.h"

#include "ui/ChatWindow.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"
#include "ui/UIModuleBases.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr float kFieldHeight = 20.0f;

// The words the chat input completes (typed lines are upper case).
const char* const kHintWords[] = {"HELLO",  "HELP",  "HEALER",  "HEALTH", "HERO",   "WOLF",
                                  "WOLVES", "WORLD", "WELCOME", "#PARTY", "#SHOUT", "#TELL"};

char g_aszHints[CEditBox::kHints][CEditBox::kWordSize];

void completeWord(const char* prefix, const char (**results)[CEditBox::kWordSize], int* count) {
    *count = 0;
    *results = g_aszHints;
    const size_t length = std::strlen(prefix);
    for (const char* word : kHintWords) {
        if (*count < CEditBox::kHints && std::strncmp(word, prefix, length) == 0) {
            std::snprintf(g_aszHints[*count], CEditBox::kWordSize, "%s", word);
            ++*count;
        }
    }
}

void sayLine(const char* line) {
    if (g_pChatWindow) {
        g_pChatWindow->AddText((std::string("You say: ") + line + "\n").c_str(), 2, 0);
    }
}

// The gallery's log-in screen: its button tells in the chat window who would log in, never the
// password, only its length.
class GalleryLogin : public CLoginModuleBase {
public:
    bool IsLogInOrPasswordField(const CinWnd* box) override { return box == m_pName || box == m_pPassword; }
    CinWnd* GetOkButton() override { return m_pOk; }
    void OnClick(CinWnd* widget) override {
        if (widget != m_pOk || !m_pName || !m_pPassword || !g_pChatWindow) {
            return;
        }
        char name[64];
        m_pName->GetText(name, sizeof name);
        char line[160];
        std::snprintf(line, sizeof line, "Log in pressed for \"%s\" with a password of %d characters.\n",
                      name, m_pPassword->GetTextLength());
        g_pChatWindow->AddText(line, 3, 0);
    }
    void Connect(CEditBox* name, CEditBox* password, CinWnd* ok) {
        m_pName = name;
        m_pPassword = password;
        m_pOk = ok;
    }

private:
    CEditBox* m_pName = nullptr;
    CEditBox* m_pPassword = nullptr;
    CinWnd* m_pOk = nullptr;
};

} // namespace

CEditBox* Gallery::editBox(CUI& ui, CinWnd* parent, const char* name, float x, float y, float width,
                           float depth, bool hints) {
    // An edit box draws only its text: a plain window behind it shows the field.
    CinWnd* field = window(ui, parent, "field", x, y, width, kFieldHeight, depth + 0.01f);
    field->SetColor(g_dwPanelLightColor);
    auto* box = new CEditBox(name, x, y, width, kFieldHeight, parent, 0, nullptr);
    box->SetDevice(m_pDevice);
    box->SetDepth(depth);
    box->setShowHints(hints);
    box->SetFont("Arial", -12);
    parent->AddChild(box);
    return box;
}

void Gallery::buildEditBoxes(CUI& ui, CinWnd* frame, CinWnd* chatRoot) {
    auto* login = new GalleryLogin;
    ui.SetModule(UIModuleKind::Login, login);
    CEditBox* name = editBox(ui, frame, "login", 390, 94, 110, 0.8f, false);
    name->SetKeepCase(true);
    name->SetMaxLength(20);
    name->SetTooltip("Log-in field: keeps the case; Tab moves to the password, Enter logs in");
    CEditBox* password = editBox(ui, frame, "password", 390, 118, 110, 0.8f, false);
    password->SetKeepCase(true);
    password->SetPassword(true);
    password->SetMaxLength(20);
    password->SetTooltip("Password field: shows a star per character");
    name->SetNextEditBox(password);
    password->SetNextEditBox(name);
    auto* ok = new CTextButton("loginok", 505, 94, 50, 44, m_pDevice, "Arial", -11, 0, frame, login);
    ok->SetText("Log in");
    ok->SetDevice(m_pDevice);
    ok->SetDepth(0.8f);
    frame->AddChild(ok);
    login->Connect(name, password, ok);

    // The chat input right of the hint lines, which stand above the screen's bottom edge at 278.
    CEditBox* chat = editBox(ui, chatRoot, "chatinput", 100, -3, 196, 0.25f, true);
    chat->SetSender(true);
    chat->SetLineLimit(true, 2);
    chat->SetMaxLength(200);
    chat->SetTooltip("Chat input: Enter says the line, \"!\" repeats it; Page Up and Page Down pick a hint, "
                     "Insert takes it");
    UIHooks hooks = uiHooks();
    hooks.chatProcessLine = sayLine;
    hooks.chatComplete = completeWord;
    setUIHooks(hooks);
}
