/*
 * Shows message boxes through SDL. MessageBox replaces null texts, logs both and calls showDialog,
 * which splits the type bits into buttons, default button and icon. When no dialog can be shown
 * the default button is the answer, so callers still receive a usable id.
 */
#include "platform/win/WinMessageBox.h"

#include "platform/win/Cp1252.h"
#include "platform/win/SdlWindow.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Button {
    int id;
    const char* label;
};

// The order within each list matters, because defaultButton picks by position. An unknown low
// nibble gets a single OK.
std::vector<Button> buttonsOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default:
        return {{IDOK, "OK"}};
    }
}

int defaultButton(UINT type, const std::vector<Button>& buttons) {
    // MB_DEFBUTTON2 is 0x0100, which shifts down to index 1: with MB_YESNO that is No.
    // MB_DEFBUTTON3 gives index 2, past the end of Yes/No, and falls back to Yes.
    size_t index = (type >> 8) & 0x0F;
    return buttons[index < buttons.size() ? index : 0].id;
}

// Escape (or closing the dialog) answers Cancel where there is one, else the default.
int escapeButton(const std::vector<Button>& buttons, int fallback) {
    for (const Button& button : buttons) {
        if (button.id == IDCANCEL) {
            return IDCANCEL;
        }
    }
    // Yes/No has no Cancel, so Escape there gives the default button; a lone OK answers for
    // itself.
    return buttons.size() == 1 ? buttons[0].id : fallback;
}

uint32_t sdlIconFlag(UINT type) {
    // The question and information icons both end in the default case, as SDL has only these three
    // kinds.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

int showDialog(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    std::vector<Button> buttons = buttonsOf(type);
    int chosenDefault = defaultButton(type, buttons);
    // Only the presence of the variable counts; set to an empty value it still suppresses the
    // dialog.
    if (getenv("VR_HEADLESS")) {
        return chosenDefault;
    }
    std::vector<SDL_MessageBoxButtonData> data;
    for (const Button& button : buttons) {
        // One button may carry both flags: a lone OK answers Return and Escape alike.
        uint32_t flags = 0;
        flags |= button.id == chosenDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        flags |=
            button.id == escapeButton(buttons, chosenDefault) ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        data.push_back({flags, button.id, button.label});
    }
    // The box keeps bare pointers into these strings and into the button list, so they must stay
    // alive and unchanged until SDL_ShowMessageBox returns.
    std::string utf8Text = utf8FromCp1252(text);
    std::string utf8Caption = utf8FromCp1252(caption);
    SDL_MessageBoxData box = {sdlIconFlag(type),
                              sdlWindowOf(owner),
                              utf8Caption.c_str(),
                              utf8Text.c_str(),
                              static_cast<int>(data.size()),
                              data.data(),
                              nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        fprintf(stderr, "win: no dialog (%s); answering the default button\n", SDL_GetError());
        return chosenDefault;
    }
    // SDL reports -1 when the dialog was closed without a button, which counts as Escape.
    return chosen < 0 ? escapeButton(buttons, chosenDefault) : chosen;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    // Logged before the dialog opens, so the text is out even while the box waits for an answer.
    fprintf(stderr, "MessageBox [%s]: %s\n", utf8FromCp1252(title).c_str(), utf8FromCp1252(body).c_str());
    return showDialog(owner, body, title, type);
}

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    return controls ? TRUE : FALSE;
}
