// The key-binding page driven by clicks and keys through the window procedure: a key bound to a command
// and taken from the command that had it, a key without a name refused, a capture cancelled, the camera
// table's mouse-invert switch, the reset, "config.ini" written after every change, and a binding the
// input step then walks with.

#include "tests/screens/OptionPagesFixture.h"

#include "engine/InputStep.h"
#include "screens/AudioOptionsModule.h"
#include "screens/GameControlOptionsModule.h"
#include "screens/OptionsModule.h"
#include "screens/VideoOptionsModule.h"
#include "ui/ConfigIni.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <array>
#include <initializer_list>
#include <string>

namespace {

// Drives the key-binding page with real clicks and key taps, then checks the same change in up to
// three places: the global binding tables, the captions and hint on the page, and the text of
// "config.ini". A click on a key button starts a capture, which the UI manager flags, and the next
// key ends it by being bound or refused. Later fixtures build on earlier ones: one opens the page,
// and one derived from it supplies a configuration to start from. The hint defined here is the
// page's resting text, shown whenever no capture is running and no key was just refused.
constexpr const char* kClickHint = "Click on the field right to a command.";

using Bindings = std::array<KeyBindingGroup, KEY_GROUP_COUNT>;

// Copies the global groups into an array that can be returned by value, which a plain C array
// cannot.
Bindings bindings() {
    Bindings copy{};
    std::copy(std::begin(g_aKeyBindings), std::end(g_aKeyBindings), copy.begin());
    return copy;
}

// Compares key codes only, not names or counts. The first argument's counts set how far it looks,
// so both tables must have the same layout.
bool sameBindings(const Bindings& a, const Bindings& b) {
    for (int group = 0; group < KEY_GROUP_COUNT; ++group) {
        for (int entry = 0; entry < a[group].count; ++entry) {
            if (a[group].entries[entry].virtualKey != b[group].entries[entry].virtualKey) {
                return false;
            }
        }
    }
    return true;
}

// After the screen loading: the menu holds the three pages, hidden; every setting is applied and written
// (a fresh installation's defaults), the first key table chosen with the page's first hint.
TEST_F(OptionPagesTest, TheScreenLoadingAppliesTheSettingsAndChoosesTheFirstTable) {
    EXPECT_EQ(options->GetGameControlModule(), control);
    // The list's type is spelled out because the three pointers have different classes and no
    // common type could be deduced from them.
    for (CUIModule* page : std::initializer_list<CUIModule*>{video, audio, control}) {
        EXPECT_FALSE(page->IsVisible());
        EXPECT_FALSE(page->GetRootWindow()->IsVisible());
    }
    EXPECT_EQ(findWindow("VideoOptionsMainWnd"), nullptr);
    EXPECT_EQ(control->GetChosenCategory(), KEY_GROUP_MOVEMENT);
    EXPECT_EQ(textOf(control->GetHint()), "Please click left mouse button and select key.");
    EXPECT_EQ(video->GetValueButton(GFX_OPTION_FX_DETAILS, 4)->GetTextureState(), 1);
    EXPECT_EQ(video->GetListedModes(), 4);
    // The file must match, byte for byte, the text generated from the settings now in force.
    EXPECT_EQ(configText(), configIniText());
    EXPECT_NE(configText().find("FXDetails= 4\r\n"), std::string::npos);
}

class GameControlOptionsTest : public OptionPagesTest {
protected:
    // The base set-up runs first because it provides the page that is opened here. A fatal failure
    // in SetUp keeps the test body from running.
    void SetUp() override {
        OptionPagesTest::SetUp();
        openPage("Controls");
        ASSERT_TRUE(control->IsVisible());
    }
    CTextButton* keyButton(int row) const { return control->GetKeyButton(row); }
    std::string keyCaption(int row) const { return captionOf(keyButton(row)); }
    std::string label(int row) const { return textOf(control->GetCommandLabel(row)); }
    std::string hint() const { return textOf(control->GetHint()); }
    bool capturing() const { return ui->m_bKeyCapture; }
    bool written(const std::string& line) const {
        // The line end is part of the search, so "Jump= 3" would not be found in "Jump= 38".
        return configText().find(line + "\r\n") != std::string::npos;
    }
};

TEST_F(GameControlOptionsTest, TheMovementTableIsShownFirst) {
    EXPECT_EQ(control->GetChosenCategory(), KEY_GROUP_MOVEMENT);
    EXPECT_EQ(hint(), kClickHint);
    const char* const captions[] = {"Movement", "Interface", "Camera", "Others"};
    // Window numbers in names count from 1 while categories and rows count from 0, hence the + 1.
    for (int category = 0; category < CGameControlOptionsModule::kCategories; ++category) {
        EXPECT_EQ(captionOf(findWindowAs<CTextButton>("ControlType", category + 1)), captions[category]);
    }
    const char* const keys[] = {"UP ARROW", "DOWN ARROW", "LEFT ARROW", "RIGHT ARROW",
                                "CONTROL",  "SHIFT",      "CAPITAL",    "SPACE"};
    for (int row = 0; row < CGameControlOptionsModule::kRows; ++row) {
        // The movement table has eight commands; the remaining rows exist but must be hidden.
        const bool shown = row < 8;
        EXPECT_EQ(keyButton(row)->IsVisible(), shown) << row;
        EXPECT_EQ(control->GetCommandLabel(row)->IsVisible(), shown) << row;
        if (shown) {
            EXPECT_EQ(label(row), g_aDefaultKeyBindings[KEY_GROUP_MOVEMENT].entries[row].name);
            EXPECT_EQ(keyCaption(row), keys[row]);
        }
    }
    EXPECT_EQ(findWindow("ControlKeysButton", 8), keyButton(7));
    // The ninth button belongs to the page but is hidden in this table, and findWindow does not
    // return it.
    EXPECT_EQ(findWindow("ControlKeysButton", 9), nullptr);
}

TEST_F(GameControlOptionsTest, AKeyTakenByAnotherCommandLeavesTheFirstEmpty) {
    click(keyButton(7));
    EXPECT_EQ(keyButton(7)->GetTextureState(), 1);
    EXPECT_TRUE(capturing());
    EXPECT_EQ(hint(), "Please select a key you want to assign to the command.");
    tap(SDL_SCANCODE_UP);
    EXPECT_FALSE(capturing());
    // 38 is the virtual-key code of the up arrow. Walk forward had it, so that command drops to
    // -1, which is shown as "[EMPTY]" and written to the file as -1.
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey, 38);
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyWalkForward].virtualKey, -1);
    EXPECT_EQ(keyCaption(7), "UP ARROW");
    EXPECT_EQ(keyCaption(0), "[EMPTY]");
    EXPECT_EQ(keyButton(7)->GetTextureState(), 0);
    EXPECT_EQ(hint(), kClickHint);
    EXPECT_TRUE(written("Walk forward= -1"));
    EXPECT_TRUE(written("Jump= 38"));
    // Another table's command: the key leaves every table.
    click(control->GetCategoryButton(KEY_GROUP_OTHERS));
    click(keyButton(0));
    // Space is free by now, since Jump moved to the up arrow. Taking it for the first command of
    // this table must leave Jump at 38.
    tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_OTHERS].entries[0].virtualKey, 32);
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey, 38);
    EXPECT_TRUE(written("Screen shot= 32"));
}

TEST_F(GameControlOptionsTest, AKeyWithoutANameIsRefused) {
    const Bindings before = bindings();
    for (SDL_Scancode refused : {SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_GRAVE, SDL_SCANCODE_MINUS}) {
        SCOPED_TRACE(refused);
        // With the file removed before each attempt, the line found below must come from a write
        // made after the refusal.
        removeConfig();
        click(keyButton(2));
        ASSERT_TRUE(capturing());
        tap(refused);
        EXPECT_EQ(hint(), "This key can't be assigned.");
        EXPECT_TRUE(sameBindings(bindings(), before));
        EXPECT_EQ(keyCaption(2), "LEFT ARROW");
        EXPECT_FALSE(capturing());
        EXPECT_EQ(keyButton(2)->GetTextureState(), 0);
        // 37 is the left arrow's code: the command keeps its old key, in the file as well.
        EXPECT_TRUE(written("Step left= 37"));
    }
}

TEST_F(GameControlOptionsTest, ThePressedKeyButtonClickedAgainCancels) {
    const Bindings before = bindings();
    click(keyButton(3));
    // A click on another key button moves the capture there and releases the first button; only a
    // second click on the same button cancels.
    click(keyButton(4));
    EXPECT_EQ(keyButton(3)->GetTextureState(), 0) << "one command waits at a time";
    EXPECT_EQ(keyButton(4)->GetTextureState(), 1);
    click(keyButton(4));
    EXPECT_EQ(keyButton(4)->GetTextureState(), 0);
    EXPECT_FALSE(capturing());
    EXPECT_EQ(hint(), kClickHint);
    // After the cancel this key must reach no command, so the bindings are compared with those
    // from the start.
    tap(SDL_SCANCODE_K);
    EXPECT_TRUE(sameBindings(bindings(), before));
    // A capture ends with the page.
    click(keyButton(5));
    ASSERT_TRUE(capturing());
    openPage("Video");
    EXPECT_FALSE(capturing());
    openPage("Controls");
    EXPECT_EQ(keyButton(5)->GetTextureState(), 0);
}

TEST_F(GameControlOptionsTest, OnlyTheCameraTableHasTheMouseInvertRow) {
    const int tenth = CGameControlOptionsModule::kMouseInvertRow;
    // The camera table comes last on purpose: the clicks after the loop need it to be the one
    // shown.
    for (int category : {KEY_GROUP_MOVEMENT, KEY_GROUP_INTERFACE, KEY_GROUP_OTHERS, KEY_GROUP_CAMERA}) {
        SCOPED_TRACE(category);
        click(control->GetCategoryButton(category));
        frameFor(600);
        EXPECT_EQ(control->GetChosenCategory(), category);
        if (category == KEY_GROUP_INTERFACE) {
            EXPECT_EQ(label(tenth), "Battle Mode");
            EXPECT_EQ(keyCaption(tenth), "B");
        } else if (category == KEY_GROUP_CAMERA) {
            EXPECT_EQ(label(tenth), "Mouse invert");
            EXPECT_EQ(keyCaption(tenth), "No");
            EXPECT_EQ(keyCaption(0), "NUMPAD1");
        } else {
            EXPECT_FALSE(keyButton(tenth)->IsVisible());
        }
    }
    // In this table the row switches at once between "No" and "Yes" and never waits for a key, so
    // no capture may start.
    click(keyButton(tenth));
    EXPECT_EQ(g_bMouseInvert, 1);
    EXPECT_EQ(keyCaption(tenth), "Yes");
    EXPECT_EQ(keyButton(tenth)->GetTextureState(), 0) << "a push button";
    EXPECT_FALSE(capturing());
    EXPECT_TRUE(written("Mouse invert= 1"));
    click(keyButton(tenth));
    EXPECT_EQ(g_bMouseInvert, 0);
    EXPECT_EQ(keyCaption(tenth), "No");
    EXPECT_TRUE(written("Mouse invert= 0"));
    // In the Interface table the row is a command again.
    click(control->GetCategoryButton(KEY_GROUP_INTERFACE));
    click(keyButton(tenth));
    EXPECT_TRUE(capturing());
    tap(SDL_SCANCODE_N);
    // The virtual-key code of a letter is its upper-case ASCII character.
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_INTERFACE].entries[tenth].virtualKey, 'N');
    EXPECT_EQ(g_bMouseInvert, 0);
}

TEST_F(GameControlOptionsTest, ResetBringsBackEveryDefaultKey) {
    click(keyButton(0));
    tap(SDL_SCANCODE_W);
    click(control->GetCategoryButton(KEY_GROUP_CAMERA));
    click(keyButton(CGameControlOptionsModule::kMouseInvertRow));
    // The camera table is still the one shown, so this changes a camera key, the one that reads
    // "NUMPAD9" again after the reset.
    click(keyButton(8));
    tap(SDL_SCANCODE_F12);
    ASSERT_EQ(g_bMouseInvert, 1);
    // Removed so that the lines checked at the end can only come from the reset's own write.
    removeConfig();
    click(control->GetResetButton());
    int keys = 0;
    for (int group = 0; group < KEY_GROUP_COUNT; ++group) {
        for (int entry = 0; entry < g_aKeyBindings[group].count; ++entry, ++keys) {
            EXPECT_EQ(g_aKeyBindings[group].entries[entry].virtualKey,
                      g_aDefaultKeyBindings[group].entries[entry].virtualKey);
        }
    }
    // The count shows that the loop really visited the commands; empty tables would pass the
    // comparisons unnoticed.
    EXPECT_EQ(keys, 29);
    EXPECT_EQ(g_bMouseInvert, 0);
    EXPECT_EQ(keyCaption(8), "NUMPAD9");
    EXPECT_EQ(keyCaption(CGameControlOptionsModule::kMouseInvertRow), "No");
    EXPECT_EQ(hint(), kClickHint);
    EXPECT_TRUE(written("Walk forward= 38"));
    EXPECT_TRUE(written("Mouse invert= 0"));
}

// "Walk forward" bound to W by the page: the input step walks while W is held.
TEST_F(GameControlOptionsTest, TheInputStepWalksWithTheNewKey) {
    click(keyButton(kKeyWalkForward));
    tap(SDL_SCANCODE_W);
    ASSERT_EQ(boundMovementKey(kKeyWalkForward), 'W');
    // Static, so the hook's lambda can write to it without a capture.
    static int s_move = 0;
    InputHooks hooks;
    hooks.movementKey = boundMovementKey;
    hooks.playerStep = [](float, int move, int, int, int, int, int) { s_move = move; };
    setInputHooks(hooks);
    key(SDL_SCANCODE_W, true);
    // Called directly after each key change, so the hook has reported the new state before it is
    // read.
    updateInput();
    EXPECT_EQ(s_move, kStepWalkForward);
    key(SDL_SCANCODE_W, false);
    updateInput();
    EXPECT_EQ(s_move, 0);
    key(SDL_SCANCODE_UP, true);
    updateInput();
    EXPECT_EQ(s_move, 0) << "the up arrow walks no more";
    key(SDL_SCANCODE_UP, false);
    // Puts default hooks back, so later input no longer reaches this test's lambda.
    setInputHooks(InputHooks{});
}

class GameControlFromConfigTest : public GameControlOptionsTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the text is ready when
    // the settings are loaded.
    GameControlFromConfigTest() {
        m_InitialConfig =
            "[ControlSettings]\r\n[Interface]\r\nGear= 300\r\nInventory= 186\r\nMouse invert= 1\r\n";
    }
};

// Key codes as "config.ini" holds them: without a display name "[EMPTY]", and written back as read.
TEST_F(GameControlFromConfigTest, AKeyWithoutANameFromTheFileShowsEmptyAndIsKept) {
    click(control->GetCategoryButton(KEY_GROUP_INTERFACE));
    EXPECT_EQ(keyCaption(0), "[EMPTY]");
    EXPECT_EQ(keyCaption(1), "[EMPTY]");
    // The file has no entry for the third command, which still shows a key.
    EXPECT_EQ(keyCaption(2), "C");
    click(control->GetCategoryButton(KEY_GROUP_CAMERA));
    EXPECT_EQ(keyCaption(CGameControlOptionsModule::kMouseInvertRow), "Yes");
    click(keyButton(0));
    // Binding any key writes the whole file again. The two codes without a name must come back as
    // 300 and 186, not as -1, beside the new 120, the code of F9.
    tap(SDL_SCANCODE_F9);
    EXPECT_TRUE(written("Gear= 300"));
    EXPECT_TRUE(written("Inventory= 186"));
    EXPECT_TRUE(written("Camera view 1= 120"));
}

} // namespace
