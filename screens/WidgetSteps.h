#pragma once
// Small steps on the screens' buttons that do nothing for a missing one (a layout without the window).

#include "ui/Button.h"

inline void setTextureState(CinWnd* button, int state) {
    if (button) {
        button->SetTextureState(state);
    }
}

inline void setEnabled(CButton* button, bool enabled) {
    if (button) {
        button->SetEnabled(enabled);
    }
}
