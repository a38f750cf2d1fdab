/*
 * Runs the log-in form, from the bound widgets to the switch to the connected menu. Bind fetches
 * the widgets and must come before the rest, though a widget that is null is tolerated throughout.
 * A press of the log-in button clears the remembered characters, then either reuses a live
 * connection or drops the old client and submits the two fields. The submission copies the texts
 * into self-wiping buffers, checks them, calls the player logic and reads the outcome from the
 * client's connection state.
 */
#include "screens/LoginModule.h"

#include "net/GameClient.h"
#include "net/PlayerLogic.h"
#include "screens/ChooseCharacterModule.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionsModule.h"
#include "screens/ScreenBinding.h"
#include "ui/DescriptionTexts.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstring>

namespace {

constexpr const char* kLoginModuleName = "Login module";
constexpr int kFieldFontSize = -12;
constexpr int kLoginFadeDelay = 250;
const char kBadLogin[] = "The typed login contains an unsupported characters. Correct it and try again.";
const char kBadPassword[] =
    "The typed password contains an unsupported characters. Correct it and try again.";

// A field's text in a zeroed buffer that is wiped when it goes (the password never outlives the
// submission).
class FieldText {
public:
    // Without a box the buffer stays zeroed, so a missing field counts as empty and stops the
    // submission.
    explicit FieldText(const CEditBox* box) {
        if (box) {
            box->GetText(m_Text, sizeof m_Text);
        }
    }
    ~FieldText() { Wipe(); }
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;

    const char* Text() const { return m_Text; }
    bool Empty() const { return m_Text[0] == '\0'; }
    // The length must be below kTextSize; a text already shorter keeps its own earlier terminator
    // and is unchanged.
    void Cut(int length) { m_Text[length] = '\0'; }
    // explicit_bzero is used because a plain memset on a buffer about to die may be optimised
    // away.
    void Wipe() { explicit_bzero(m_Text, sizeof m_Text); }

private:
    char m_Text[CLoginModule::kTextSize] = {};
};

void showOptionsMessage(const char* text) {
    COptionsModuleBase* options = g_pUI ? g_pUI->GetOptionsModule() : nullptr;
    if (options) {
        options->ShowMessage(text);
    }
}

// A new log-in: the character list of the last one is forgotten, and what creation had chosen.
void forgetCharacters() {
    auto* options = g_pUI ? dynamic_cast<COptionsModule*>(g_pUI->GetOptionsModule()) : nullptr;
    CCustomizeModule* customize = options ? options->GetCustomize() : nullptr;
    if (!customize) {
        return;
    }
    customize->GetChoice()->ClearSlotNames();
    customize->reset();
}

bool clientConnected() {
    // No player logic or no client counts as not connected.
    const GameClient* client = g_pPlayerLogic ? g_pPlayerLogic->Client() : nullptr;
    return client && client->IsConnected();
}

void deactivate(CEditBox* box) {
    if (box) {
        box->Deactivate();
    }
}

} // namespace

CLoginModule::CLoginModule() {
    m_iModuleId = kModuleId;
}

void CLoginModule::Bind(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kLoginModuleName);
    m_pLoginBox = bindSlot<CEditBox>(table, kLoginBoxSlot, kWndEditBox, kLoginModuleName);
    m_pPasswordBox = bindSlot<CEditBox>(table, kPasswordBoxSlot, kWndEditBox, kLoginModuleName);
    m_pLoginButton = bindSlot<CTextButton>(table, kLoginButtonSlot, kWndTextButton, kLoginModuleName);
    // Both boxes are looked up before this point because each is given the other as its Tab
    // target.
    ConfigureField(m_pPasswordBox, true, m_pLoginBox);
    ConfigureField(m_pLoginBox, false, m_pPasswordBox);
    if (m_pRootWnd) {
        m_pRootWnd->SetFadeDelay(kLoginFadeDelay);
        m_pRootWnd->Show(false, false, CinWnd::kNow);
    }
}

void CLoginModule::ConfigureField(CEditBox* box, bool password, CEditBox* next) {
    if (!box) {
        return;
    }
    box->SetColor(g_dwPanelTextColor);
    box->SetFont("Arial", kFieldFontSize);
    box->SetText(nullptr);
    box->SetPassword(password);
    box->SetKeepCase(true);
    box->SetNextEditBox(next);
    box->SetMaxLength(kMaxName);
}

bool CLoginModule::IsLogInOrPasswordField(const CinWnd* window) {
    return window && (window == m_pLoginBox || window == m_pPasswordBox);
}

CinWnd* CLoginModule::GetOkButton() {
    return m_pLoginButton;
}

void CLoginModule::FocusLoginBox() {
    if (m_pLoginBox) {
        m_pLoginBox->Activate();
    }
}

void CLoginModule::Show(bool show) {
    m_bVisible = show;
    if (!m_pRootWnd) {
        return;
    }
    // The fade starts only on a real change of visibility, while the focus calls below run every
    // time.
    if (show != m_pRootWnd->IsVisible()) {
        m_pRootWnd->Show(show, true, CinWnd::kNow);
    }
    if (show) {
        FocusLoginBox();
    } else {
        deactivate(m_pLoginBox);
        deactivate(m_pPasswordBox);
    }
}

void CLoginModule::EnterConnectedMenu() {
    if (g_pUI) {
        g_pUI->SaveAndSwitch(kStateMenu, kSubStateEntry);
    }
}

// A client that is still connected leads back to the connected menu without a new log-in; one left from
// an earlier connection goes. The password field is emptied after every attempt.
void CLoginModule::OnClick(CinWnd* widget) {
    // The null test matters when the button was not bound: a null widget would otherwise equal it.
    if (!widget || widget != m_pLoginButton) {
        return;
    }
    forgetCharacters();
    if (clientConnected()) {
        EnterConnectedMenu();
        return;
    }
    // The old client goes before Submit, so the connection test at its end can only reflect the
    // new attempt.
    if (g_pPlayerLogic) {
        g_pPlayerLogic->DeleteClient();
    }
    Submit();
    if (m_pPasswordBox) {
        m_pPasswordBox->SetText(nullptr);
    }
}

void CLoginModule::Submit() {
    FocusLoginBox();
    FieldText login(m_pLoginBox);
    FieldText password(m_pPasswordBox);
    if (login.Empty() || password.Empty()) {
        FocusLoginBox();
        return;
    }
    // The cut comes before the checks, so the text checked is the text sent: 17 typed characters
    // would leave the first 15.
    login.Cut(kMaxName);
    password.Cut(kMaxName);
    if (!isValidLoginText(login.Text())) {
        showOptionsMessage(kBadLogin);
        FocusLoginBox();
        return;
    }
    if (!isValidLoginText(password.Text())) {
        showOptionsMessage(kBadPassword);
        if (m_pPasswordBox) {
            // Moves the focus from the login field, activated at the start, to the field that
            // needs correcting.
            m_pPasswordBox->Activate();
        }
        return;
    }
    if (g_pPlayerLogic) {
        g_pPlayerLogic->Login(login.Text(), password.Text());
    }
    // Wiped here rather than left to the destructors, so the copies are gone before the menu
    // switch runs.
    login.Wipe();
    password.Wipe();
    if (clientConnected()) {
        EnterConnectedMenu();
    } else {
        FocusLoginBox();
    }
}
