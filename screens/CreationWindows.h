#pragma once
// The windows of the character screens, which build them in code on the main menu's root: a root of
// 442 x 320 pixels at 78, 70, a child of the menu's root, in the panel colour, hidden, fading in and out
// after 250 ms; its children a hundredth nearer than the root with the same fade delay, text in "Arial".
// Rectangles are in pixels of the screen's root. Every helper does nothing (null) without a root.

class CEditBox;
class CFrame;
class CinWnd;
class CStaticText;
class CTextButton;
class CUIModule;

struct ScreenRect {
    float x;
    float y;
    float width;
    float height;
};

// The screen's root on the menu's root (null without one), at the depth.
CinWnd* makeScreenRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner);
CFrame* addScreenFrame(CinWnd* root, const char* name, const ScreenRect& rect, const char* title,
                       int fontSize);
// A push text button (modes: CButton::kPushButton, CButton::kToggleButton).
CTextButton* addScreenButton(CinWnd* root, const char* name, const ScreenRect& rect, const char* caption,
                             int fontSize, int mode);
// A read-only text box.
CEditBox* addScreenTextBox(CinWnd* root, const char* name, const ScreenRect& rect, int fontSize);
// A label in the panel text colour.
CStaticText* addScreenLabel(CinWnd* root, const char* name, const ScreenRect& rect, const char* text,
                            int fontSize);
// A plain window of the root (a picture, a selection frame).
CinWnd* addScreenWindow(CinWnd* root, const char* name, const ScreenRect& rect);
// The module's visible flag, and its root shown or hidden with a fade.
void fadeScreen(CUIModule* module, bool show);
