#pragma once
// The windows of the screens the main menu builds in code, the option pages (video, audio, game control)
// and the character screens: a root of 442 x 320 pixels at 78, 70 on the menu's root, in the panel
// colour, hidden, fading in and out after 250 ms; its children (frame, labels, text buttons, text boxes,
// sliders) a hundredth nearer than the root with the same fade delay, in "Arial" -9 unless a size is
// given, owned by the root's module. Rectangles are in pixels of the page root; the children need a
// root.

class CEditBox;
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

// Where every page root lies on the menu's root: the menu's panel.
constexpr PageRect kPageRootRect = {78.0f, 70.0f, 442.0f, 320.0f};

// The page's root, placed on the menu's root (null without a menu root: the page then has no windows),
// kept in the UI manager's list of screens, so that showing the menu does not show every page.
CinWnd* makePageRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner);
// A character screen's root, among the menu root's children (the state machine hides the creation
// screens that showing the menu shows with it); null without a menu root.
CinWnd* makeScreenRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner);
// The module's visible flag, and its root (when it has one) shown or hidden with a fade.
void fadeScreen(CUIModule* module, bool show);
CFrame* addPageFrame(CinWnd* root, const char* name, const PageRect& rect, const char* title);
// A label in the panel text colour.
CStaticText* addPageLabel(CinWnd* root, const char* name, const PageRect& rect, const char* text);
// A text button: push (CButton::kPushButton) or toggle (CButton::kToggleButton).
CTextButton* addPageButton(CinWnd* root, const char* name, const PageRect& rect, const char* caption,
                           int mode, int fontSize = -9);
// A read-only text box in the panel text colour.
CEditBox* addPageTextBox(CinWnd* root, const char* name, const PageRect& rect, int fontSize = -9);
// A slider the mouse drags, over the range, at the position.
CProgressBar* addPageSlider(CinWnd* root, const char* name, const PageRect& rect, int start, int end,
                            int position);
// "%d" of the value as the label's text.
void setNumberText(CStaticText* label, int value);
