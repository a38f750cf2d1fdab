/*
 * Builds the root windows of menu pages and the controls that lie on them. A root comes first,
 * from makePageRoot or makeScreenRoot, because each add function takes the device, depth and owner
 * from it. The add functions then pass their new control through adopt, which makes it the root's
 * child, and set its text, colour or range. Roots start hidden; fadeScreen fades a module's root
 * in or out.
 */
#include "screens/OptionPageWindows.h"

#include "screens/ListedWindow.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UIModule.h"

#include <cstdio>

namespace {

constexpr int kPageFadeDelay = 250;
constexpr const char* kPageFont = "Arial";
constexpr int kPageFontSize = -9;
// The children lie this much nearer than the root.
constexpr float kChildrenNearer = 0.01f;
// The sliders' own colour (drawing uses the panel line colour).
constexpr D3DCOLOR kSliderColor = 0xFF324129;

// The window joins the root's children with the root's device, nearer than the root.
template <typename Window> Window* adopt(CinWnd* root, Window* window) {
    window->SetDevice(root->GetDevice());
    // The depth is worked out once, from the root's depth at this moment, so newRoot sets that
    // before any control is added. A root at 0.50 gives its controls 0.49.
    window->SetDepth(root->GetDepth() - kChildrenNearer);
    window->SetFadeDelay(kPageFadeDelay);
    root->AddChild(window);
    // The control comes back in its own type, so the callers can go on with setters that CinWnd
    // lacks.
    return window;
}

// A hidden root on the menu's root, not yet among any window's children.
CinWnd* newRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner) {
    auto* root = new CinWnd(name, kPageRootRect.x, kPageRootRect.y, kPageRootRect.width, kPageRootRect.height,
                            menuRoot, owner);
    root->SetDevice(menuRoot->GetDevice());
    root->SetDepth(depth);
    root->SetColor(g_dwPanelColor);
    root->SetFadeDelay(kPageFadeDelay);
    root->Show(false, false, CinWnd::kNow);
    return root;
}

} // namespace

CinWnd* makePageRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner) {
    // Without a menu root there is no page. The add functions use their root unchecked, so a
    // caller must test for null before adding controls.
    if (!menuRoot) {
        return nullptr;
    }
    CinWnd* root = newRoot(name, menuRoot, depth, owner);
    // Showing the menu does not show every page.
    listBesideParent(root, menuRoot);
    return root;
}

CinWnd* makeScreenRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner) {
    if (!menuRoot) {
        return nullptr;
    }
    CinWnd* root = newRoot(name, menuRoot, depth, owner);
    // Here the root does join the menu root's children, unlike a page root, which is listed beside
    // it.
    menuRoot->AddChild(root);
    return root;
}

void fadeScreen(CUIModule* module, bool show) {
    // The flag is set even when the module has no root window yet; only the fade is skipped.
    module->SetVisibleFlag(show);
    if (CinWnd* root = module->GetRootWindow()) {
        root->Show(show, true, CinWnd::kNow);
    }
}

CFrame* addPageFrame(CinWnd* root, const char* name, const PageRect& rect, const char* title) {
    auto* frame = adopt(root, new CFrame(name, rect.x, rect.y, rect.width, rect.height, root->GetDevice(),
                                         kPageFont, kPageFontSize, 0, root, root->GetOwner()));
    frame->SetTitle(title);
    return frame;
}

CStaticText* addPageLabel(CinWnd* root, const char* name, const PageRect& rect, const char* text) {
    auto* label =
        adopt(root, new CStaticText(name, rect.x, rect.y, rect.width, rect.height, root->GetDevice(),
                                    kPageFont, kPageFontSize, 0, root, root->GetOwner()));
    label->SetText(text, g_dwPanelTextColor);
    return label;
}

CTextButton* addPageButton(CinWnd* root, const char* name, const PageRect& rect, const char* caption,
                           int mode, int fontSize) {
    auto* button =
        adopt(root, new CTextButton(name, rect.x, rect.y, rect.width, rect.height, root->GetDevice(),
                                    kPageFont, fontSize, 0, root, root->GetOwner()));
    button->SetText(caption);
    button->SetMode(mode);
    return button;
}

CEditBox* addPageTextBox(CinWnd* root, const char* name, const PageRect& rect, int fontSize) {
    auto* box =
        adopt(root, new CEditBox(name, rect.x, rect.y, rect.width, rect.height, root, 0, root->GetOwner()));
    box->SetColor(g_dwPanelTextColor);
    box->SetFont(kPageFont, fontSize);
    box->SetEditable(false);
    return box;
}

CProgressBar* addPageSlider(CinWnd* root, const char* name, const PageRect& rect, int start, int end,
                            int position) {
    auto* slider =
        adopt(root, new CProgressBar(name, rect.x, rect.y, rect.width, rect.height, root, root->GetOwner()));
    slider->SetColor(kSliderColor);
    slider->SetRange(start, end);
    slider->SetPosition(position);
    // The slider is a progress bar switched to slider use, after its range and position are in
    // place.
    slider->SetSlider(true);
    return slider;
}

void setNumberText(CStaticText* label, int value) {
    // A missing label is ignored, so a caller need not check that its label was made.
    if (!label) {
        return;
    }
    // Room enough for a 32-bit int: the longest, -2147483648, takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    label->SetText(text, g_dwPanelTextColor);
}
