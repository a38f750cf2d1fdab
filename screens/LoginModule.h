#pragma once
// CLoginModule (module id 11): the log-in window of the main menu: the login and password fields and
// the log-in button. A submission checks both texts and lets the player logic log in to the game server
// (which blocks the main thread for up to ten tries of four seconds); once connected the UI moves to the
// connected menu. The main menu holds its root among its own windows. The texts may hold only a to z,
// A to Z, 0 to 9, '_' and '-' (isValidLoginText).

#include "ui/UIModuleBases.h"

class CEditBox;
class CTextButton;

class CLoginModule : public CLoginModuleBase {
public:
    static constexpr int kModuleId = 11;
    // The longest login and password.
    static constexpr int kMaxName = 15;
    // The fields are read into buffers of this size.
    static constexpr int kTextSize = 256;
    enum Slot { kRootSlot, kLoginBoxSlot, kPasswordBoxSlot, kLoginButtonSlot, kSlots };

    CLoginModule();

    // The fields: the UI text colour, "Arial" -12, empty, the password field shows stars, both keep the
    // typed case (Enter presses the log-in button), Tab goes from one to the other, at most 15
    // characters. The root fades in 250 ms and starts hidden.
    void Bind(CinWnd* const* table) override;
    // With a fade; the login field takes the keyboard focus when shown, both give it up when hidden.
    void Show(bool show) override;
    // The log-in button: the submission.
    void OnClick(CinWnd* widget) override;
    bool IsLogInOrPasswordField(const CinWnd* window) override;
    CinWnd* GetOkButton() override;

    CEditBox* GetLoginBox() const { return m_pLoginBox; }
    CEditBox* GetPasswordBox() const { return m_pPasswordBox; }
    CTextButton* GetLoginButton() const { return m_pLoginButton; }

private:
    void ConfigureField(CEditBox* box, bool password, CEditBox* next);
    void FocusLoginBox();
    // The UI moves to the connected menu (state 1), the state before it saved.
    static void EnterConnectedMenu();
    // The submission once the stale game client is gone: the checks, then the log-in.
    void Submit();

    CEditBox* m_pLoginBox = nullptr;
    CEditBox* m_pPasswordBox = nullptr;
    CTextButton* m_pLoginButton = nullptr;
};
