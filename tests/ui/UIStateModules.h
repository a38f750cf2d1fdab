/*
 * Gives a test a UI manager full of screens whose calls can be read back as text.
 * ScreenModules::install builds the windows and modules, and those made by its module helper get a
 * pointer to the shared ScreenWindows part, from which their getters answer. Calls from the
 * manager run through note and noteCall into one global log, in call order. The answers of the
 * hooks come from the ScreenScript behind g_script, which has to be set before a hook runs. Log
 * and script pointer are global, so a test has to reset them itself.
 */
#pragma once
// Recording screen modules for the state machine and the in-game screens: every module call the UI
// manager makes is noted in g_stateLog ("options mode 1", "computer show" ...), the windows it shows
// and hides are plain windows of the UI manager, and the hooks (connection, start-up stage, update
// text, destination, race) follow a script.

#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"
#include "ui/UIModuleBases.h"

#include <functional>
#include <string>
#include <vector>

// Kept in a namespace of their own: the hot-key tests, compiled in one unity batch with these, have
// modules of the same names.
namespace screenprobe {

using Log = std::vector<std::string>;

// Inline, so that every source file including the header shares one log. Lines are only added
// here, so a test clears it before the calls it wants to compare.
inline Log g_stateLog;

inline void noteCall(const std::string& line) {
    g_stateLog.push_back(line);
}

// What the scripted hooks answer.
struct ScreenScript {
    bool connected = false;
    int reason = 0;
    int stage = 0;
    int download = 0;
    // Handed out as it is, null included. The script does not copy the text, so the string must
    // live as long as it may be read.
    const char* updateText = nullptr;
    int race = -1;
    bool destination = false;
    D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
};

// The hooks read through this pointer without a check, so it must point to a living script
// whenever one of them can run.
inline ScreenScript* g_script = nullptr;

// The lambdas capture nothing and look up g_script at each call. A test can therefore change a
// field, or swap the whole script, after the hooks are set, and the next call sees it.
inline UIHooks scriptedHooks() {
    UIHooks hooks;
    hooks.gameConnected = [] { return g_script->connected; };
    hooks.disconnectReason = [] { return g_script->reason; };
    hooks.startStage = [] { return g_script->stage; };
    hooks.updateInfoState = [] { return g_script->download; };
    hooks.updateInfoText = [] { return g_script->updateText; };
    hooks.playerRace = [] { return g_script->race; };
    // The three results are written even when the answer is false. Position and heading are fixed
    // at the origin and 0, so point alone decides where the destination lies relative to the
    // player.
    hooks.playerDestination = [](D3DXVECTOR3* point, D3DXVECTOR3* position, float* heading) {
        *point = g_script->point;
        *position = D3DXVECTOR3{0.0f, 0.0f, 0.0f};
        *heading = 0.0f;
        return g_script->destination;
    };
    return hooks;
}

// The windows the modules hand out, made once by ScreenModules::install.
struct ScreenWindows {
    CSlideWindow* menuPanel = nullptr;
    CButton* tabButtons[3] = {};
    CButton* loginButton = nullptr;
    CButton* disconnectButton = nullptr;
    CinWnd* firstTabThird = nullptr;
    CinWnd* backdrop = nullptr;
    CinWnd* escapeHidden[4] = {};
    CinWnd* headingButton = nullptr;
    CSlideWindow* inventorySlide = nullptr;
    CSlideWindow* mainPanelSlide = nullptr;
    CinWnd* portrait = nullptr;
};

// The common calls of every module, noted under its name, and the windows it hands out.
template <typename Base> class Noted : public Base {
public:
    // The name is copied into a string, so a caller may pass the c_str() of a temporary, as
    // install does for the screens.
    explicit Noted(const char* name) : m_name(name) {}
    // Set by ScreenModules::module. Modules created directly with new, the customize module and
    // its screens, keep null here and must not answer from it.
    const ScreenWindows* windows = nullptr;
    void Show(bool show) override {
        // Only the flag changes, and the root window is not touched. The this-> is required
        // because the member belongs to a base that depends on the template parameter.
        this->m_bVisible = show;
        note(show ? "show" : "hide");
    }
    void Update() override { note("update"); }
    // Stores the pointer and nothing more. In install the roots belong to the UI manager, not to
    // the module.
    void setRoot(CinWnd* root) { this->m_pRootWnd = root; }

protected:
    // Puts the module's name in front, so note("page 2") in the main panel is logged as "mainpanel
    // page 2".
    void note(const std::string& call) const { noteCall(m_name + " " + call); }

private:
    std::string m_name;
};

// A window and not a module, so it has no Noted base and writes its lines under the fixed name
// "waitbox". Text and caption are joined to a std::string and must not be null.
class WaitBox : public CMessageBoxBase {
public:
    WaitBox() : CMessageBoxBase("waitbox", 300, 250, 200, 100, nullptr, nullptr) {}
    void SetTextAndButtons(const char* text, int mode) override {
        // Kept besides being logged, so that GetButtonMode answers with the mode set last.
        buttonMode = mode;
        noteCall(std::string("waitbox text ") + text + " mode " + std::to_string(mode));
    }
    int GetButtonMode() const override { return buttonMode; }
    void SetFirstButtonCaption(const char* caption) override {
        noteCall(std::string("waitbox caption ") + caption);
    }
    int buttonMode = 0;
};

class ScreenModule : public Noted<CChooseCharacterModuleBase> {
public:
    using Noted::Noted;
    // Null in every screen but the first, because install gives the wait box and the delete button
    // to screen 0 only.
    CMessageBoxBase* GetWaitBox() override { return waitBox; }
    int GetBoxPurpose() override { return purpose; }
    void SetBoxPurpose(int value) override {
        // Stored as well as noted, so the state machine reads back what it set. The value is -1
        // until the first call.
        purpose = value;
        note("purpose " + std::to_string(value));
    }
    void SetResumeMode(bool on, const char* caption) override {
        // std::to_string turns the flag into 1 or 0, so switching it on with the caption "Back"
        // logs "choice resume 1 Back" for screen 0. The caption must not be null.
        note("resume " + std::to_string(on) + " " + caption);
    }
    void SetLeaveMode(bool on, const char* caption) override {
        note("leave " + std::to_string(on) + " " + caption);
    }
    CinWnd* GetDeleteButton() override { return deleteButton; }
    CMessageBoxBase* waitBox = nullptr;
    CinWnd* deleteButton = nullptr;
    int purpose = -1;
};

class Customize : public Noted<CCustomizeModuleBase> {
public:
    using Noted::Noted;
    void SetScreen(int screen) override { note("screen " + std::to_string(screen)); }
    void SetCurrentScreen(int screen) override { note("current screen " + std::to_string(screen)); }
    // The index is not checked and must lie between 0 and kScreens - 1. SetScreen only writes a
    // line, so it does not change what is returned here.
    CUIModule* GetScreenModule(int screen) override { return screens[screen]; }
    CinWnd* GetTimedNotice(DWORD* shownAt) override {
        *shownAt = noticeTime;
        // A time of 0 means that no notice is up, and null is returned even if a window is set.
        // The time itself is written to shownAt in both cases.
        return noticeTime ? notice : nullptr;
    }
    // Screen 0 doubles as the character choice, which is why install names it "choice".
    CChooseCharacterModuleBase* GetChooseCharacterModule() override { return screens[0]; }
    // These modules sit in no slot of the UI manager. The destructor of ScreenModules deletes
    // them.
    ScreenModule* screens[kScreens] = {};
    CinWnd* notice = nullptr;
    DWORD noticeTime = 0;
};

class Options : public Noted<COptionsModuleBase> {
public:
    using Noted::Noted;
    CCustomizeModuleBase* GetCustomizeModule() override { return customize; }
    // Logged without the module's name, as "news ..." and not "options news ...", unlike the
    // message line below.
    void AddNews(const char* text) override { noteCall(std::string("news ") + text); }
    void ShowMessage(const char* text) override { note(std::string("message ") + text); }
    void SetMode(int mode) override { note("mode " + std::to_string(mode)); }
    void ShowNewsBoxes(bool news, bool gameNews) override {
        note("news boxes " + std::to_string(news) + " " + std::to_string(gameNews));
    }
    CSlideWindow* GetMenuPanel() override { return windows->menuPanel; }
    CButton* GetTabButton(int tab) override { return windows->tabButtons[tab]; }
    CButton* GetLoginButton() override { return windows->loginButton; }
    CButton* GetDisconnectButton() override { return windows->disconnectButton; }
    CinWnd* GetFirstTabThirdButton() override { return windows->firstTabThird; }
    CinWnd* GetCreationBackdrop() override { return windows->backdrop; }
    // Returns what the test put into rememberedTab. SetCurrentTab only writes a line and does not
    // change it.
    int GetRememberedTab() override { return rememberedTab; }
    void SelectFirstTab() override { note("first tab"); }
    void SelectSecondTab() override { note("second tab"); }
    void SelectThirdTab() override { note("third tab"); }
    void SetCurrentTab(int tab) override { note("tab " + std::to_string(tab)); }
    void ShowFirstTabButtons(bool show) override { note("first tab buttons " + std::to_string(show)); }
    void ShowSecondTabButtons(bool show) override { note("second tab buttons " + std::to_string(show)); }
    void ShowThirdTabButtons(bool show) override { note("third tab buttons " + std::to_string(show)); }
    void HideMessageBoxes() override { note("hide message boxes"); }
    // Valid for 0 to 3, the size of escapeHidden. The index is not checked.
    CinWnd* GetEscapeHiddenWindow(int i) override { return windows->escapeHidden[i]; }
    Customize* customize = nullptr;
    int rememberedTab = 0;
};

class Computer : public Noted<CComputerModuleBase> {
public:
    using Noted::Noted;
    void HideViews() override { note("hide views"); }
    CinWnd* GetHeadingButton() override { return windows->headingButton; }
};

class Inventory : public Noted<CInventoryModuleBase> {
public:
    using Noted::Noted;
    CSlideWindow* GetSlideWindow() override { return windows->inventorySlide; }
    void ScrollDescription() override { note("scroll description"); }
};

class MainPanel : public Noted<CMainPanelModuleBase> {
public:
    using Noted::Noted;
    CSlideWindow* GetSlideWindow() override { return windows->mainPanelSlide; }
    void ShowPage(int page) override { note("page " + std::to_string(page)); }
    void HidePagesAtOnce() override { note("hide pages"); }
    void UpdatePageShown() override { note("update page"); }
};

class Dings : public Noted<CDingsModuleBase> {
public:
    using Noted::Noted;
    // The line is written before the callback runs, so whatever the callback logs follows "dings
    // update". An empty std::function would throw when called, hence the test.
    void Update() override {
        note("update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void Refresh(int index) override { note("refresh " + std::to_string(index)); }
    // What the bar's Update does to the lists besides being noted.
    std::function<void()> onUpdate;
};

class SkillsLists : public Noted<CSkillsListsModuleBase> {
public:
    using Noted::Noted;
    CListView* GetList(int i) override { return lists[i]; }
    // Both lists share the one remembered entry, since the list number is ignored.
    // SetRememberedEntry only logs, so the answer stays as the test set it.
    int GetRememberedEntry(int) override { return remembered; }
    void SetRememberedEntry(int, int index) override { note("remember " + std::to_string(index)); }
    CListView* lists[2] = {};
    int remembered = -1;
};

class Chat : public Noted<CChatModuleBase> {
public:
    using Noted::Noted;
    CEditBox* GetEditBox() override { return editBox; }
    // install leaves this null, so a test that needs an edit box has to supply one.
    CEditBox* editBox = nullptr;
};

class Equipment : public Noted<CEquipmentModuleBase> {
public:
    using Noted::Noted;
    CinWnd* GetPortraitWindow() override { return windows->portrait; }
};

template <typename Base> class Leaving : public Noted<Base> {
public:
    using Noted<Base>::Noted;
    // Adds the one call that the shop, tavern and trade screens share beyond the common ones.
    void Quit() override { this->note("quit"); }
};

class MapHud : public CWorldMapHudBase {
public:
    void RefreshMapWindows() override { noteCall("maps refreshed"); }
};

// Every module the state machine and the in-game screens reach, with its windows, in a UI manager
// (which owns them).
struct ScreenModules : ScreenWindows {
    void install(CUI& ui) {
        // Comes first, because window, button and slide add what they make through m_ui.
        m_ui = &ui;
        options = module<Options>(ui, UIModuleKind::Options, "options");
        optionsRoot = options->GetRootWindow();
        // The customize module gets no slot of its own. The manager reaches it through the options
        // module, so its deletion falls to the destructor here.
        customize = new Customize("customize");
        options->customize = customize;
        for (int i = 0; i < CCustomizeModuleBase::kScreens; ++i) {
            // The names run "choice", "screen1", "screen2" and so on. They head the log lines and,
            // with "root" added, name the root windows.
            const std::string name = i == 0 ? "choice" : "screen" + std::to_string(i);
            customize->screens[i] = new ScreenModule(name.c_str());
            screenRoots[i] = window((name + "root").c_str(), 0, 0, 100, 100);
            customize->screens[i]->setRoot(screenRoots[i]);
        }
        choiceRoot = screenRoots[0];
        waitBox = new WaitBox;
        ui.AddWindow(waitBox);
        customize->screens[0]->waitBox = waitBox;
        deleteButton = window("delete", 0, 0, 10, 10);
        customize->screens[0]->deleteButton = deleteButton;
        notice = window("notice", 0, 0, 10, 10);
        customize->notice = notice;
        // The last two numbers are the second position: the panel slides from (0, 0) to (0, -200),
        // which takes all of its height of 100 above the screen.
        menuPanel = slide("menupanel", 0, 0, 200, 100, 0, -200);
        for (int i = 0; i < 3; ++i) {
            tabButtons[i] = button(("tab" + std::to_string(i)).c_str());
        }
        loginButton = button("login");
        disconnectButton = button("disconnect");
        firstTabThird = window("firsttabthird", 0, 0, 10, 10);
        backdrop = window("backdrop", 0, 0, 800, 600);
        for (int i = 0; i < 4; ++i) {
            escapeHidden[i] = window(("escape" + std::to_string(i)).c_str(), 0, 0, 10, 10);
        }
        computer = module<Computer>(ui, UIModuleKind::Computer, "computer", 700, 300, 100, 300);
        computerRoot = computer->GetRootWindow();
        headingButton = window("heading", 0, 0, 10, 10);
        inventory = module<Inventory>(ui, UIModuleKind::Inventory, "inventory");
        inventorySlide = slide("inventoryslide", 600, 300, 200, 200, 600, 100);
        // Sets the flag directly instead of calling Show, so the inventory starts hidden without
        // an "inventory hide" line in the log.
        inventory->SetVisibleFlag(false);
        mainPanel = module<MainPanel>(ui, UIModuleKind::MainPanel, "mainpanel");
        mainPanelSlide = slide("mainpanelslide", 0, 0, 300, 300, 0, -300);
        dings = module<Dings>(ui, UIModuleKind::Dings, "dings", 650, 300, 150, 100);
        skills = module<SkillsLists>(ui, UIModuleKind::SkillsLists, "skills", 600, 400, 200, 100);
        for (int i = 0; i < 2; ++i) {
            skills->lists[i] =
                new CListView(("list" + std::to_string(i)).c_str(), 0, 0, 200, 50, nullptr, skills);
            // The lists are attached to the module's root and not added to the manager, so they
            // are placed and shown with that root.
            skills->GetRootWindow()->AddChild(skills->lists[i]);
        }
        topBar = module<Noted<CUIModule>>(ui, UIModuleKind::TopBar, "topbar", 200, 0, 400, 40);
        chat = module<Chat>(ui, UIModuleKind::Chat, "chat", 0, 450, 400, 150);
        chatRoot = chat->GetRootWindow();
        equipment = module<Equipment>(ui, UIModuleKind::Equipment, "equipment");
        portrait = window("portrait", 0, 0, 64, 64);
        // Only the root is kept, since the module itself can be reached through its slot. The four
        // modules after it are reached by slot or by their log lines alone.
        shopRoot = module<Leaving<CShopModuleBase>>(ui, UIModuleKind::Shop, "shop")->GetRootWindow();
        module<Leaving<CTavernModuleBase>>(ui, UIModuleKind::Tavern, "tavern");
        module<Leaving<CTradeModuleBase>>(ui, UIModuleKind::Trade, "trade");
        module<Noted<CUIModule>>(ui, UIModuleKind::Party, "party");
        module<Noted<CUIModule>>(ui, UIModuleKind::Missions, "missions");
        loginRoot = module<Noted<CLoginModuleBase>>(ui, UIModuleKind::Login, "login")->GetRootWindow();
        // The global now points into this object, so the object must neither move nor go away
        // while a pass may use the map.
        g_pWorldMapHud = &hud;
    }
    ~ScreenModules() {
        // customize is null if install never ran, and the loop would read through it. Modules in
        // slots and windows added to the manager are not deleted here, as they belong to the
        // manager.
        if (customize) {
            for (ScreenModule* screen : customize->screens) {
                delete screen;
            }
        }
        delete customize;
        // Cleared only if it still points to this object's map, so a map display set later by
        // someone else is kept.
        if (g_pWorldMapHud == &hud) {
            g_pWorldMapHud = nullptr;
        }
    }

    // A module in its slot with a root window of the UI manager.
    template <typename Module>
    Module* module(CUI& ui, UIModuleKind kind, const char* name, float x = 100, float y = 100,
                   float width = 600, float height = 400) {
        auto* created = new Module(name);
        created->setRoot(window((std::string(name) + "root").c_str(), x, y, width, height));
        // A pointer to the ScreenWindows base of this object and not a copy. Modules can thus be
        // made before their windows: the options module exists before menuPanel is filled in, and
        // its getter still finds it.
        created->windows = this;
        // The slot takes the module over, and the returned pointer is only for access. The root is
        // set before this, so the manager never holds the module without one.
        ui.SetModule(kind, created);
        return created;
    }
    CinWnd* window(const char* name, float x, float y, float width, float height) {
        auto* created = new CinWnd(name, x, y, width, height, nullptr, nullptr);
        m_ui->AddWindow(created);
        return created;
    }
    CButton* button(const char* name) {
        auto* created = new CButton(name, 0, 0, 40, 20, nullptr, nullptr);
        m_ui->AddWindow(created);
        return created;
    }
    // The start position comes first and the second position last. The inventory slide, for
    // example, goes from (600, 300) to (600, 100), 200 pixels up.
    CSlideWindow* slide(const char* name, float x, float y, float width, float height, int toX, int toY) {
        auto* created = new CSlideWindow(name, x, y, width, height, nullptr, nullptr);
        created->SetSecondPositionX(toX);
        created->SetSecondPositionY(toY);
        m_ui->AddWindow(created);
        return created;
    }

    Options* options = nullptr;
    CinWnd* optionsRoot = nullptr;
    Customize* customize = nullptr;
    CinWnd* screenRoots[CCustomizeModuleBase::kScreens] = {};
    CinWnd* choiceRoot = nullptr;
    WaitBox* waitBox = nullptr;
    CinWnd* deleteButton = nullptr;
    CinWnd* notice = nullptr;
    Computer* computer = nullptr;
    CinWnd* computerRoot = nullptr;
    Inventory* inventory = nullptr;
    MainPanel* mainPanel = nullptr;
    Dings* dings = nullptr;
    SkillsLists* skills = nullptr;
    Noted<CUIModule>* topBar = nullptr;
    Chat* chat = nullptr;
    CinWnd* chatRoot = nullptr;
    Equipment* equipment = nullptr;
    CinWnd* shopRoot = nullptr;
    CinWnd* loginRoot = nullptr;
    // Held by value, since install takes its address for the global map pointer.
    MapHud hud;

private:
    // Null until install runs, so the window helpers can be used only after it. A test may then
    // call them for extra windows.
    CUI* m_ui = nullptr;
};

} // namespace screenprobe
