/*
 * Answers key queries from two keyboard states held by InputTranslator: GetAsyncKeyState reads
 * one, while GetKeyState reads the synchronous one, borrowing only the lock toggles from the
 * first.
 */
#include "platform/win/VirtualKeys.h"

#include "platform/win/InputTranslator.h"

SHORT GetAsyncKeyState(int virtualKey) {
    return InputTranslator::instance().keyboard().readAsync(virtualKey);
}

SHORT GetKeyState(int virtualKey) {
    InputTranslator& translator = InputTranslator::instance();
    bool down = translator.synchronousKeyboard().isDown(virtualKey);
    // The lock lights are the keyboard's; every other toggle follows the messages taken.
    bool lock = virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
    bool toggled = lock ? translator.keyboard().isToggled(virtualKey)
                        : translator.synchronousKeyboard().isToggled(virtualKey);
    // Down is the sign bit and toggled is bit 0, so a held, toggled key reads 0x8001 and tests as
    // negative.
    return static_cast<SHORT>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}
