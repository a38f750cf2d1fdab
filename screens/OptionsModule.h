#pragma once
// COptionsModule (module id 8): the main menu. Three tabs open a panel that slides out below them with
// the tab's buttons (log-in and disconnect; the option pages; quit, close and help); the news area shows
// the news (the update text) or the game news (the last message, stamped with the time of day) or the
// help text; a Yes/No box asks before a disconnect. It holds the log-in window and the windows of
// character creation, and the UI manager's state machine switches what it shows through SetMode.

#include "ui/FRect.h"
#include "ui/UIModuleBases.h"

#include <memory>
#include <string>
#include <vector>

class CAudioOptionsModule;
class CButton;
class CCustomizeModule;
class CEditBox;
class CGameControlOptionsModule;
class CMessageBox;
class CSlideWindow;
class CTextButton;
class CVideoOptionsModule;

class COptionsModule : public COptionsModuleBase {
public:
    static constexpr int kModuleId = 8;
    // The slots of its layout table ("ui\options.ui", component type 1).
    enum Slot {
        kRootSlot = 0,
        kFirstTabSlot = 1, // to 3
        kMenuPanelSlot = 4,
        kLoginButtonSlot = 5,
        kAccountButtonSlot = 6,
        kDisconnectButtonSlot = 7,
        kSpareSlideSlot = 8,
        kFirstPageButtonSlot = 9, // video, audio, control: to 11
        kNewsAreaSlot = 12,
        kBackdropSlot = 13,
        kBackButtonSlot = 14,
        kNextButtonSlot = 15,
        kCancelButtonSlot = 16,
        kFirstArrowSlot = 17, // to 20
        kFinishButtonSlot = 21,
        kPreviewSlot = 22,
        kQuitButtonSlot = 23,
        kCloseButtonSlot = 24,
        kHelpButtonSlot = 25,
        kSlots = 26,
    };
    // Menu modes: the log-in window, creation, the video, audio and control pages, the help; -1 none.
    static constexpr int kModeLogin = 0;
    static constexpr int kModeCreation = 1;
    static constexpr int kModeVideo = 2;
    static constexpr int kModeAudio = 3;
    static constexpr int kModeControl = 4;
    static constexpr int kModeHelp = 5;
    static constexpr int kModeNone = -1;
    static constexpr int kNoTab = -1;
    // What the message box asks.
    static constexpr int kNoPurpose = -1;
    static constexpr int kPurposeDisconnect = 1;
    // The game news: the time of day, a line feed and the text, in a buffer of this size.
    static constexpr int kMessageSize = 16384;
    // The news kept; beyond it the oldest goes.
    static constexpr int kMostNews = 64;

    COptionsModule();
    // The news boxes go back to the menu's root (which deletes them with the other windows); the three
    // option pages and the creation container go (their windows stay with the menu's root).
    ~COptionsModule() override;

    void Bind(CinWnd* const* table) override;
    // The tabs and the panel.
    void OnPress(CinWnd* widget) override;
    // The tabs' buttons; nothing while the message box is up.
    void OnClick(CinWnd* widget) override;
    // The root at once; showing applies the mode and brings up the news box or the game-news box.
    void Show(bool show) override;
    // The disconnect question answered Yes: the connection goes, the log-in screen again.
    void OnMessageOk(CinWnd* messageBox) override;
    void OnMessageCancel(CinWnd* messageBox) override;

    CGameControlOptionsModuleBase* GetGameControlModule() override;
    CCustomizeModuleBase* GetCustomizeModule() override;
    // A copy of the text kept; the news box shows the newest. Server texts are plain text, cut to the box.
    void AddNews(const char* text) override;
    // The game-news box's text becomes "hh:mm:ss\n" and the text (cut to the buffer and the box).
    void ShowMessage(const char* text) override;
    void SetMode(int mode) override;
    void ShowNewsBoxes(bool news, bool gameNews) override;
    CSlideWindow* GetMenuPanel() override { return m_pMenuPanel; }
    CButton* GetTabButton(int tab) override;
    CButton* GetLoginButton() override { return m_pLoginButton; }
    CButton* GetDisconnectButton() override { return m_pDisconnectButton; }
    CinWnd* GetFirstTabThirdButton() override;
    CinWnd* GetCreationBackdrop() override { return m_pBackdrop; }
    int GetRememberedTab() override { return m_iCurrentTab; }
    void SelectFirstTab() override { SelectTab(0); }
    void SelectSecondTab() override { SelectTab(1); }
    void SelectThirdTab() override { SelectTab(2); }
    void SetCurrentTab(int tab) override { m_iCurrentTab = tab; }
    void ShowFirstTabButtons(bool show) override;
    void ShowSecondTabButtons(bool show) override;
    void ShowThirdTabButtons(bool show) override;
    void HideMessageBoxes() override;
    // The four creation arrows.
    CinWnd* GetEscapeHiddenWindow(int i) override;

    // Accepted only for the log-in module (id 11): its root joins the menu's root.
    void SetLoginModule(CUIModule* module);
    // The creation container on the menu's root (once; none without a root).
    void CreateCustomizeModule();
    CCustomizeModule* GetCustomize() const { return m_pCustomizeModule.get(); }
    // The screens built in code on the menu lie at this depth: a hundredth nearer than the news area.
    float GetScreenDepth() const;
    // Both news boxes put back at the end of the root's children (drawn last among them), hidden.
    void InitMessageBoxes();
    void ApplyMode();
    void EnablePageButtons(bool enabled);
    void EnableThirdTabButtons(bool enabled);
    // Log-in enabled (state 0) and disconnect disabled (state 2), or the other way round.
    void SetConnectedButtons(bool loginOffered);
    // The menu as on the log-in screen after a disconnect: the creation screens and the log-in window
    // away, the panel closing, no tab open, the first tab enabled, the game-news box with the message
    // in sight instead of the news; after Break the third tab and the log-in button stay enabled too.
    void ShowLogInLook(bool afterBreak);
    // The panel shown and sliding open unless it is open or sliding; closing when it rests open.
    void OpenPanel();
    void ClosePanelIfOpen();

    int GetMode() const { return m_iMode; }
    int GetMessagePurpose() const { return m_iMessagePurpose; }
    int GetNewsCount() const { return static_cast<int>(m_News.size()); }
    bool IsNewsShown() const { return m_bNewsShown; }
    bool IsGameNewsShown() const { return m_bGameNewsShown; }
    CButton* GetOpenTab() const { return m_pOpenTab; }
    CMessageBox* GetMessageBox() const { return m_pMessageBox; }
    CEditBox* GetHelpBox() const { return m_pHelpBox; }
    CEditBox* GetNewsBox() const { return m_pNewsBox; }
    CEditBox* GetGameNewsBox() const { return m_pGameNewsBox; }
    CButton* GetPageButton(int page) const;
    CButton* GetThirdTabButton(int i) const;
    CUIModule* GetLoginModule() const { return m_pLoginModule; }
    // The option pages, made by Bind on the menu's root (none without it).
    CVideoOptionsModule* GetVideoModule() const { return m_pVideoModule.get(); }
    CAudioOptionsModule* GetAudioModule() const { return m_pAudioModule.get(); }
    CGameControlOptionsModule* GetControlModule() const { return m_pControlModule.get(); }
    CSlideWindow* GetSpareSlide() const { return m_pSpareSlide; }
    // The creation windows of the layout.
    CButton* GetBackButton() const { return m_pBackButton; }
    CButton* GetNextButton() const { return m_pNextButton; }
    CButton* GetCancelButton() const { return m_pCancelButton; }
    CButton* GetFinishButton() const { return m_pFinishButton; }
    CinWnd* GetPreviewWindow() const { return m_pPreview; }
    // The arrows: forward and back of the first pair, then of the second.
    CTextButton* GetArrow(int i) const;

private:
    void BindWindows(CinWnd* const* table);
    void StartPanel();
    void CreatePages();
    // The three option pages hidden, or the mode's page shown.
    void ShowPages(int mode);
    // The pages hidden by a press of the menu; a page's mode goes with its page.
    void ClosePages(bool connected);
    void CreateBoxes();
    void PlaceMessageBox(const FRect& root);
    CEditBox* CreateNewsBox(const char* name, float top, float height);
    void DisableButtons();
    // The news boxes taken out of the root's children and appended again.
    void ReAddNewsBoxes();
    void DetachNewsBoxes();
    void HideCreationWindows();
    void SelectTab(int tab);
    void ShowTabButtons(CButton* const* buttons, bool show);
    void EnableTabButtons(int tab);
    void OpenTab(int tab, bool connected);
    void ClosePanel(bool connected);
    void ClickPageButton(int page);
    void AskDisconnect();
    void Quit();
    void ShowHelp();
    void ReleaseCapture();
    bool IsTab(const CinWnd* widget, int* tab) const;
    // The player counts as connected in the connected menu, while loading and in the Escape menu.
    static bool ConnectedState();

    CButton* m_apTabs[3] = {};
    CSlideWindow* m_pMenuPanel = nullptr;
    CButton* m_pLoginButton = nullptr;
    CButton* m_pAccountButton = nullptr;
    CButton* m_pDisconnectButton = nullptr;
    CSlideWindow* m_pSpareSlide = nullptr;
    CButton* m_apPageButtons[3] = {};
    CinWnd* m_pNewsArea = nullptr;
    CinWnd* m_pBackdrop = nullptr;
    CButton* m_pBackButton = nullptr;
    CButton* m_pNextButton = nullptr;
    CButton* m_pCancelButton = nullptr;
    CTextButton* m_apArrows[4] = {};
    CButton* m_pFinishButton = nullptr;
    CinWnd* m_pPreview = nullptr;
    // Quit, close, help.
    CButton* m_apThirdTabButtons[3] = {};

    CMessageBox* m_pMessageBox = nullptr;
    CEditBox* m_pHelpBox = nullptr;
    CEditBox* m_pNewsBox = nullptr;
    CEditBox* m_pGameNewsBox = nullptr;
    CUIModule* m_pLoginModule = nullptr;
    std::unique_ptr<CVideoOptionsModule> m_pVideoModule;
    std::unique_ptr<CAudioOptionsModule> m_pAudioModule;
    std::unique_ptr<CGameControlOptionsModule> m_pControlModule;
    std::unique_ptr<CCustomizeModule> m_pCustomizeModule;

    int m_iCurrentTab = 0;
    int m_iMode = kModeNone;
    int m_iMessagePurpose = kNoPurpose;
    std::vector<std::string> m_News;
    bool m_bNewsShown = true;
    bool m_bGameNewsShown = false;
    // The tab whose panel is open; null while the panel is closed.
    CButton* m_pOpenTab = nullptr;
};
