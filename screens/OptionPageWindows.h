#pragma once
// The windows of the main menu's option pages (video, audio, game control), which build them in code: a
// root of 442 x 320 pixels at 78, 70 on the menu's root, in the panel colour, hidden, fading in and out
// after 250 ms, kept in the UI manager's list of screens; its children (frame, labels, text buttons,
// sliders) a hundredth nearer than the root, in "Arial" -9, owned by the root's module. Rectangles are in
// pixels of the page root.

class CFrame;
class CinWnd;
class CProgressBar;
class CStaticText;
class CTextButton;
class CUIModule;

struct PageRect {
    float x;
    float y;
    float width;
    float height;
};

// The page's root, placed on the menu's root (null without a menu root: the page then has no windows).
CinWnd* makePageRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner);
CFrame* addPageFrame(CinWnd* root, const char* name, const PageRect& rect, const char* title);
// A label in the panel text colour.
CStaticText* addPageLabel(CinWnd* root, const char* name, const PageRect& rect, const char* text);
// A text button: push (CButton::kPushButton) or toggle (CButton::kToggleButton).
CTextButton* addPageButton(CinWnd* root, const char* name, const PageRect& rect, const char* caption,
                           int mode);
// A slider the mouse drags, over the range, at the position.
CProgressBar* addPageSlider(CinWnd* root, const char* name, const PageRect& rect, int start, int end,
                            int position);
// "%d" of the value as the label's text.
void setNumberText(CStaticText* label, int value);
