/*
 * Checks the way from an SDL key or typed text to Windows messages and key state. The KeyMap tests
 * ask mapSdlKey directly; the KeyInput tests inject input into the fixture's window, take the
 * messages with pump() or pumpOnly() and compare them in order. Two kinds of state are checked
 * beside the messages: GetAsyncKeyState follows an injected key at once, while the held bit of
 * GetKeyState changes when the message is taken.
 */
#include "WinTestWindow.h"

#include "platform/win/KeyMap.h"
#include "platform/win/WinTestKeys.h"

namespace {

// One SDL key with the layout and Num Lock state it is pressed under, and the Windows codes it
// must give.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    // The layout's own code for the key. A Latin letter here decides the virtual key, so SDL's Q
    // position with SDLK_a gives 'A', while the scan code stays 0x10 for the place on the
    // keyboard. Where it is no Latin letter, as with 0x441, the position decides and C gives 'C'.
    // The digit row goes by position too: key 3 that types a quotation mark is still '3'.
    SDL_Keycode keycode;
    // Matters to the keypad digits: KP_1 is VK_NUMPAD1 with it and VK_END without it, with scan
    // code 0x4F both times.
    bool numLock;
    // Names the side for Ctrl, Alt and Shift, as in VK_RCONTROL.
    int virtualKey;
    // The code that goes into wParam. It differs from virtualKey for Ctrl, Alt and Shift, where
    // the message carries the code without a side: right Ctrl has VK_RCONTROL above and VK_CONTROL
    // here.
    int messageKey;
    int scanCode;
    // Tells apart keys that share a scan code: 0x48 is the up arrow when set and numpad 8 when
    // clear, and 0x1C is numpad Enter when set and Return when clear.
    bool extended;
};

// Every key the game names, plus the layout rules.
const KeyCase kKeyCases[] = {
    {"A", SDL_SCANCODE_A, SDLK_a, false, 'A', 'A', 0x1E, false},
    {"Z", SDL_SCANCODE_Z, SDLK_z, false, 'Z', 'Z', 0x2C, false},
    {"I", SDL_SCANCODE_I, SDLK_i, false, 'I', 'I', 0x17, false},
    {"Q on AZERTY gives A", SDL_SCANCODE_Q, SDLK_a, false, 'A', 'A', 0x10, false},
    {"letter without a Latin key", SDL_SCANCODE_C, 0x441, false, 'C', 'C', 0x2E, false},
    {"M on the semicolon key", SDL_SCANCODE_SEMICOLON, SDLK_m, false, 'M', 'M', 0x27, false},
    {"1", SDL_SCANCODE_1, SDLK_1, false, '1', '1', 0x02, false},
    {"0", SDL_SCANCODE_0, SDLK_0, false, '0', '0', 0x0B, false},
    {"digit row on AZERTY", SDL_SCANCODE_3, '"', false, '3', '3', 0x04, false},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, false, VK_F1, VK_F1, 0x3B, false},
    {"F4", SDL_SCANCODE_F4, SDLK_F4, false, VK_F4, VK_F4, 0x3E, false},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, false, VK_F5, VK_F5, 0x3F, false},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, false, VK_F12, VK_F12, 0x58, false},
    {"numpad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, true, VK_NUMPAD1, VK_NUMPAD1, 0x4F, false},
    {"numpad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, true, VK_NUMPAD5, VK_NUMPAD5, 0x4C, false},
    {"numpad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, true, VK_NUMPAD9, VK_NUMPAD9, 0x49, false},
    {"numpad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, true, VK_NUMPAD0, VK_NUMPAD0, 0x52, false},
    {"numpad 1 without Num Lock", SDL_SCANCODE_KP_1, SDLK_KP_1, false, VK_END, VK_END, 0x4F, false},
    {"numpad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, false, VK_UP, VK_UP, 0x48, false},
    {"numpad multiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, false, VK_MULTIPLY, VK_MULTIPLY, 0x37,
     false},
    {"numpad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, VK_DIVIDE, VK_DIVIDE, 0x35, true},
    {"numpad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, VK_RETURN, VK_RETURN, 0x1C, true},
    {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, false, VK_LEFT, VK_LEFT, 0x4B, true},
    {"up arrow", SDL_SCANCODE_UP, SDLK_UP, false, VK_UP, VK_UP, 0x48, true},
    {"right arrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, VK_RIGHT, VK_RIGHT, 0x4D, true},
    {"down arrow", SDL_SCANCODE_DOWN, SDLK_DOWN, false, VK_DOWN, VK_DOWN, 0x50, true},
    {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, VK_LCONTROL, VK_CONTROL, 0x1D, false},
    {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, VK_RCONTROL, VK_CONTROL, 0x1D, true},
    {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, false, VK_LMENU, VK_MENU, 0x38, false},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, false, VK_RMENU, VK_MENU, 0x38, true},
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, VK_LSHIFT, VK_SHIFT, 0x2A, false},
    {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, VK_RSHIFT, VK_SHIFT, 0x36, false},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, VK_CAPITAL, VK_CAPITAL, 0x3A, false},
    {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, VK_ESCAPE, VK_ESCAPE, 0x01, false},
    {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, false, VK_RETURN, VK_RETURN, 0x1C, false},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, false, VK_TAB, VK_TAB, 0x0F, false},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, VK_BACK, VK_BACK, 0x0E, false},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, false, VK_DELETE, VK_DELETE, 0x53, true},
    {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, false, VK_INSERT, VK_INSERT, 0x52, true},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, false, VK_HOME, VK_HOME, 0x47, true},
    {"End", SDL_SCANCODE_END, SDLK_END, false, VK_END, VK_END, 0x4F, true},
    {"Page Up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, false, VK_PRIOR, VK_PRIOR, 0x49, true},
    {"Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, VK_NEXT, VK_NEXT, 0x51, true},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, false, VK_SPACE, VK_SPACE, 0x39, false},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, VK_PAUSE, VK_PAUSE, 0x45, false},
    {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false, VK_SNAPSHOT, VK_SNAPSHOT, 0x37, true},
    {"left Windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, false, VK_LWIN, VK_LWIN, 0x5B, true},
    {"application key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, false, VK_APPS, VK_APPS, 0x5D, true},
};

TEST(KeyMap, EveryNamedKeyHasItsWindowsCode) {
    for (const KeyCase& c : kKeyCases) {
        WinKey key = {};
        // An assertion, since the fields of a refused key would say nothing; the first refused key
        // ends the test under its name.
        ASSERT_TRUE(mapSdlKey(c.scancode, c.keycode, c.numLock, &key)) << c.name;
        EXPECT_EQ(key.virtualKey, c.virtualKey) << c.name;
        EXPECT_EQ(key.messageKey, c.messageKey) << c.name;
        EXPECT_EQ(key.scanCode, c.scanCode) << c.name;
        EXPECT_EQ(key.extended, c.extended) << c.name;
    }
}

TEST(KeyMap, KeysWithoutAWindowsCodeAreRefused) {
    // The list mixes no key at all, real keys that the map leaves out (F13 is refused although F12
    // is mapped) and 511, the last number below SDL's limit of 512 scancodes.
    const SDL_Scancode unknown[] = {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_MUTE, SDL_SCANCODE_F13,
                                    SDL_SCANCODE_AUDIONEXT, static_cast<SDL_Scancode>(511)};
    for (SDL_Scancode scancode : unknown) {
        // Left without a value on purpose of the check: the result alone says whether there is
        // anything to read in it.
        WinKey key;
        EXPECT_FALSE(mapSdlKey(scancode, SDLK_UNKNOWN, true, &key)) << scancode;
    }
}

using KeyInput = WinTestWindow;

TEST_F(KeyInput, PressRepeatAndReleaseCarryTheWindowsBits) {
    // Right Ctrl serves well here because it shows both the code without a side in wParam and the
    // extended bit in lParam.
    winInjectKey(m_window, SDL_SCANCODE_RCTRL, true);
    winInjectKey(m_window, SDL_SCANCODE_RCTRL, true, true);
    winInjectKey(m_window, SDL_SCANCODE_RCTRL, false);
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].message, WM_KEYDOWN);
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(VK_CONTROL));
    // From the low end: repeat count 1 in the low 16 bits, scan code 0x1D in bits 16 to 23, and
    // bit 24 for an extended key, which makes 0x011D0001.
    EXPECT_EQ(received[0].lParam, 0x011D0001);
    EXPECT_EQ(received[1].message, WM_KEYDOWN);
    // Bit 30 says that the key was down before the message: 0x011D0001 + 0x40000000 = 0x411D0001.
    EXPECT_EQ(received[1].lParam, 0x411D0001) << "auto-repeat: the key was down already";
    EXPECT_EQ(received[2].message, WM_KEYUP);
    // A release sets bit 30 and also bit 31, the transition bit: 0x011D0001 + 0xC0000000 =
    // 0xC11D0001.
    EXPECT_EQ(received[2].lParam, static_cast<LPARAM>(0xC11D0001u));
}

TEST_F(KeyInput, NamedKeysForScripts) {
    // Scripts turn a name into a number once and then inject by that number. 0 stands for no key,
    // so it can be tested before use, and names compare without regard to case.
    const int f4 = winTestKeyFromName("F4");
    ASSERT_NE(f4, 0);
    EXPECT_EQ(winTestKeyFromName("Return"), winTestKeyFromName("return"));
    EXPECT_EQ(winTestKeyFromName("no such key"), 0);
    EXPECT_EQ(winTestKeyFromName(nullptr), 0);
    // Zero, negative and far too large numbers are refused by the return value. They must queue
    // nothing either, as the pump below expects the two F4 messages and no more.
    EXPECT_FALSE(winInjectNamedKey(m_window, 0, true));
    EXPECT_FALSE(winInjectNamedKey(m_window, -3, true));
    EXPECT_FALSE(winInjectNamedKey(m_window, 100000, true));
    ASSERT_TRUE(winInjectNamedKey(m_window, f4, true));
    ASSERT_TRUE(winInjectNamedKey(m_window, f4, false));
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_KEYDOWN);
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ(received[1].message, WM_KEYUP);
}

TEST_F(KeyInput, UnknownKeysProduceNoMessageAndNoState) {
    EXPECT_FALSE(winInjectKey(m_window, SDL_SCANCODE_MUTE, true));
    EXPECT_FALSE(winInjectKey(m_window, SDL_SCANCODE_UNKNOWN, true));
    EXPECT_TRUE(pump().empty());
}

// While Alt is down, keys and typed text arrive as the WM_SYS variants. The six inputs give six
// messages, so an index below is also the number of the input.
TEST_F(KeyInput, AltMakesSystemKeysAndSystemCharacters) {
    winInjectKey(m_window, SDL_SCANCODE_LALT, true);
    winInjectKey(m_window, SDL_SCANCODE_X, true);
    winInjectText(m_window, "x");
    winInjectKey(m_window, SDL_SCANCODE_X, false);
    winInjectKey(m_window, SDL_SCANCODE_LALT, false);
    winInjectKey(m_window, SDL_SCANCODE_F10, true);
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(received[1].message, WM_SYSKEYDOWN);
    // The message type alone does not carry this: lParam has its own bit for Alt being held during
    // the press.
    EXPECT_TRUE(received[1].lParam & KF_ALTDOWN_BIT);
    EXPECT_EQ(received[2].message, WM_SYSCHAR);
    EXPECT_EQ(received[3].message, WM_SYSKEYUP);
    // Alt's own release still counts as a system key, although Alt is up after it.
    EXPECT_EQ(received[4].message, WM_SYSKEYUP);
    // Alt was released before F10 went down, so the system message comes from the key itself and
    // not from a modifier.
    EXPECT_EQ(received[5].message, WM_SYSKEYDOWN) << "F10 is a system key";
    EXPECT_EQ(received[5].wParam, static_cast<WPARAM>(VK_F10));
}

// AltGr reaches Windows programs as left Ctrl together with right Alt. With Ctrl down, Alt no
// longer makes system messages, so the text arrives as WM_CHAR and can be typed into a field.
TEST_F(KeyInput, AltGrTypesOrdinaryCharacters) {
    winInjectKey(m_window, SDL_SCANCODE_LCTRL, true);
    winInjectKey(m_window, SDL_SCANCODE_RALT, true);
    winInjectKey(m_window, SDL_SCANCODE_Q, true);
    winInjectText(m_window, "@");
    std::vector<Received> received = pump();
    // Four messages for four inputs: Q must not add a control character of its own here, as a
    // letter does when Ctrl is held without Alt.
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1].message, WM_KEYDOWN);
    EXPECT_EQ(received[2].message, WM_KEYDOWN);
    EXPECT_EQ(received[3].message, WM_CHAR);
    EXPECT_EQ(received[3].wParam, static_cast<WPARAM>('@'));
}

// A key press and the one character it must produce by itself, without any typed text. With Ctrl,
// a letter gives its place in the alphabet: A is 1 and Z is 26, or 0x1A. Ctrl also turns Return
// from 0x0D into 0x0A and Backspace from 0x08 into 0x7F.
struct ControlCase {
    SDL_Scancode scancode;
    bool ctrl;
    WPARAM character;
};

TEST_F(KeyInput, TranslationGivesTheControlCharacters) {
    const ControlCase cases[] = {
        {SDL_SCANCODE_BACKSPACE, false, 0x08}, {SDL_SCANCODE_TAB, false, 0x09},
        {SDL_SCANCODE_RETURN, false, 0x0D},    {SDL_SCANCODE_KP_ENTER, false, 0x0D},
        {SDL_SCANCODE_ESCAPE, false, 0x1B},    {SDL_SCANCODE_A, true, 0x01},
        {SDL_SCANCODE_Z, true, 0x1A},          {SDL_SCANCODE_RETURN, true, 0x0A},
        {SDL_SCANCODE_BACKSPACE, true, 0x7F},
    };
    for (const ControlCase& c : cases) {
        if (c.ctrl) {
            winInjectKey(m_window, SDL_SCANCODE_LCTRL, true);
        }
        winInjectKey(m_window, c.scancode, true);
        winInjectKey(m_window, c.scancode, false);
        // Ctrl has to go up again before the next case, since the cases share one window and its
        // key state; otherwise the next key would be read as a Ctrl combination.
        if (c.ctrl) {
            winInjectKey(m_window, SDL_SCANCODE_LCTRL, false);
        }
        std::vector<Received> received = pump();
        std::vector<Received> characters;
        for (size_t i = 0; i < received.size(); ++i) {
            if (received[i].message == WM_CHAR) {
                characters.push_back(received[i]);
                // Guards the i - 1 below: a character in first place would make the unsigned index
                // wrap round.
                ASSERT_GT(i, 0u);
                EXPECT_EQ(received[i - 1].message, WM_KEYDOWN) << "the character follows its key press";
            }
        }
        // Exactly one character for the press; the releases and Ctrl itself must add none.
        ASSERT_EQ(characters.size(), 1u) << c.scancode;
        EXPECT_EQ(characters[0].wParam, c.character) << c.scancode;
    }
    // A letter pressed without Ctrl gives no WM_CHAR. SDL reports typed text separately, so a
    // character made here as well would arrive twice.
    winInjectKey(m_window, SDL_SCANCODE_A, true);
    EXPECT_TRUE(pumpOnly(WM_CHAR).empty()) << "printable characters come from typed text only";
}

// UTF-8 input and the characters expected from it, one WM_CHAR for each byte. The bytes are
// unsigned so that 0xE5 compares with wParam as 229 and not as a negative number.
struct KeyTextCase {
    const char* name;
    const char* utf8;
    std::vector<unsigned char> cp1252;
};

// Characters without a place in the code page vanish and the text around them goes on. U+0080 must
// not slip through as byte 0x80, which is the euro sign there. A broken sequence must not swallow
// the valid letter behind it: a lone C3 before "a" is dropped and the "a" is kept.
TEST_F(KeyInput, TypedTextBecomesWindows1252Characters) {
    const KeyTextCase cases[] = {
        {"ASCII", "aZ9 ~", {'a', 'Z', '9', ' ', '~'}},
        {"Latin-1", "\xC3\xA5\xC3\x9F\xC2\xA0\xC3\xBF", {0xE5, 0xDF, 0xA0, 0xFF}},
        {"euro and quotes", "\xE2\x82\xAC\xE2\x80\x98\xE2\x80\x99\xC5\xB8", {0x80, 0x91, 0x92, 0x9F}},
        {"outside the code page",
         "a\xE2\x82\xB9"
         "b\xF0\x9F\x98\x80"
         "c\xD0\x96",
         {'a', 'b', 'c'}},
        {"C1 controls are not characters", "\xC2\x81\xC2\x80", {}},
        {"malformed",
         "\xC3"
         "a\xE2\x82"
         "b\xFF\xC0\xAF"
         "c\xED\xA0\x80",
         {'a', 'b', 'c'}},
    };
    for (const KeyTextCase& c : cases) {
        winInjectText(m_window, c.utf8);
        std::vector<Received> received = pumpOnly(WM_CHAR);
        // The sizes must agree before the loop, which indexes both lists by the same i. For the C1
        // case both are empty and the loop does nothing.
        ASSERT_EQ(received.size(), c.cp1252.size()) << c.name;
        for (size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i].wParam, c.cp1252[i]) << c.name << " " << i;
        }
    }
}

// GetAsyncKeyState answers with two bits: 0x8000 while the key is down, and 1 if it was pressed
// since the last read. Each read clears the second bit, so the order and number of calls are part
// of the test; an added read would change the results after it.
TEST_F(KeyInput, PressedSinceLastReadIsSetByAPressAndConsumedByTheRead) {
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 0);
    winInjectKey(m_window, SDL_SCANCODE_F4, true);
    winInjectKey(m_window, SDL_SCANCODE_F4, false);
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 1) << "pressed and released before the read";
    EXPECT_EQ(GetAsyncKeyState(VK_F4), 0) << "the read consumed it";
    winInjectKey(m_window, SDL_SCANCODE_F4, true);
    // The result is a signed 16-bit value, so a held key makes it negative. The cast lets it
    // compare with 0x8001 as written.
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_F4)), 0x8001);
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_F4)), 0x8000) << "held, not pressed again";
    // The key has stayed down since the press above, so the low bit can come from the repeat
    // alone.
    winInjectKey(m_window, SDL_SCANCODE_F4, true, true);
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_F4)), 0x8001) << "auto-repeat is a press";
}

// One modifier key with three codes: its own side, the opposite side, which must stay up, and the
// code that stands for both sides.
struct ModifierCase {
    SDL_Scancode scancode;
    int specific;
    int other;
    int generic;
};

TEST_F(KeyInput, LeftAndRightModifiersAreToldApart) {
    const ModifierCase cases[] = {
        {SDL_SCANCODE_LCTRL, VK_LCONTROL, VK_RCONTROL, VK_CONTROL},
        {SDL_SCANCODE_RCTRL, VK_RCONTROL, VK_LCONTROL, VK_CONTROL},
        {SDL_SCANCODE_LALT, VK_LMENU, VK_RMENU, VK_MENU},
        {SDL_SCANCODE_RALT, VK_RMENU, VK_LMENU, VK_MENU},
        {SDL_SCANCODE_LSHIFT, VK_LSHIFT, VK_RSHIFT, VK_SHIFT},
        {SDL_SCANCODE_RSHIFT, VK_RSHIFT, VK_LSHIFT, VK_SHIFT},
    };
    for (const ModifierCase& c : cases) {
        winInjectKey(m_window, c.scancode, true);
        EXPECT_TRUE(GetAsyncKeyState(c.specific) & 0x8000) << c.specific;
        EXPECT_FALSE(GetAsyncKeyState(c.other) & 0x8000) << c.specific;
        EXPECT_TRUE(GetAsyncKeyState(c.generic) & 0x8000) << c.specific;
        // GetKeyState follows the messages taken from the queue, GetAsyncKeyState the keys
        // themselves. The press is still waiting here, which is why the same questions are asked
        // again after pump().
        EXPECT_FALSE(GetKeyState(c.generic) & 0x8000) << "not before the press is taken";
        pump();
        EXPECT_TRUE(GetKeyState(c.generic) & 0x8000) << c.specific;
        EXPECT_TRUE(GetKeyState(c.specific) & 0x8000) << c.specific;
        EXPECT_FALSE(GetKeyState(c.other) & 0x8000) << c.specific;
        // The release also prepares the next case, which may expect this very key to be up as its
        // opposite side.
        winInjectKey(m_window, c.scancode, false);
        EXPECT_FALSE(GetAsyncKeyState(c.generic) & 0x8000) << c.specific;
        pump();
        EXPECT_FALSE(GetKeyState(c.generic) & 0x8000) << c.specific;
    }
}

// The low bit of GetKeyState is the toggle. It changes with a fresh press and not with a repeat or
// a release.
TEST_F(KeyInput, CapsLockToggleFollowsItsPresses) {
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    winInjectKey(m_window, SDL_SCANCODE_CAPSLOCK, true);
    // Read without a pump before it: unlike the held bit, the toggle is already switched when the
    // press is injected.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    winInjectKey(m_window, SDL_SCANCODE_CAPSLOCK, true, true);
    winInjectKey(m_window, SDL_SCANCODE_CAPSLOCK, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "held and released: still on";
    winInjectKey(m_window, SDL_SCANCODE_CAPSLOCK, true);
    winInjectKey(m_window, SDL_SCANCODE_CAPSLOCK, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    std::vector<Received> presses = pumpOnly(WM_KEYDOWN);
    // The repeat leaves the toggle alone but is still delivered, so the messages are first press,
    // repeat and second press.
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].wParam, static_cast<WPARAM>(VK_CAPITAL));
}

TEST_F(KeyInput, NumLockSwitchesTheKeypad) {
    // The first 7 is pressed with Num Lock off. All inputs are queued before the one pump, so each
    // must be translated with the Num Lock state of its own moment and not with the final one.
    winInjectKey(m_window, SDL_SCANCODE_KP_7, true);
    winInjectKey(m_window, SDL_SCANCODE_NUMLOCKCLEAR, true);
    winInjectKey(m_window, SDL_SCANCODE_NUMLOCKCLEAR, false);
    winInjectKey(m_window, SDL_SCANCODE_KP_7, true);
    std::vector<Received> presses = pumpOnly(WM_KEYDOWN);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].wParam, static_cast<WPARAM>(VK_HOME));
    // Index 1 is the press of Num Lock itself.
    EXPECT_EQ(presses[2].wParam, static_cast<WPARAM>(VK_NUMPAD7));
    EXPECT_TRUE(GetKeyState(VK_NUMLOCK) & 1);
}

// Sends what SDL reports for a typed letter, a key press and then its text, through SDL's own
// queue instead of the inject functions.
TEST_F(KeyInput, RealSdlEventsTakeTheSamePath) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    // The window ID ties the event to the window under test; the text event below needs the same
    // one.
    event.key.windowID = SDL_GetWindowID(sdlWindowOf(m_window));
    event.key.keysym.scancode = SDL_SCANCODE_B;
    event.key.keysym.sym = SDLK_b;
    // SDL copies the event into its queue, so a local variable is enough.
    SDL_PushEvent(&event);
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = event.key.windowID;
    strcpy(text.text.text, "b");
    SDL_PushEvent(&text);
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_KEYDOWN);
    // The key press carries the virtual key, a capital letter even without Shift; the lower-case
    // letter comes from the text event.
    EXPECT_EQ(received[0].wParam, static_cast<WPARAM>('B'));
    EXPECT_EQ(received[1].message, WM_CHAR);
    EXPECT_EQ(received[1].wParam, static_cast<WPARAM>('b'));
}

} // namespace
