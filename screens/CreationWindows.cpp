/*
 * Builds a creation screen's windows in code: first a hidden root on the menu's root, then
 * children made on that root. A child helper gives back null when the root is null, so a screen
 * without a menu root can run the same building code. Otherwise it constructs its widget with the
 * root's owner, passes it through adopt, and then sets what is particular to its kind. fadeScreen
 * later shows or hides the finished screen.
 */
#include "screens/CreationWindows.h"

#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UIModule.h"

namespace {

constexpr float kRootLeft = 78.0f;
constexpr float kRootTop = 70.0f;
constexpr float kRootWidth = 442.0f;
constexpr float kRootHeight = 320.0f;
constexpr int kScreenFadeDelay = 250;
constexpr const char* kScreenFont = "Arial";
constexpr float kChildrenNearer = 0.01f;

// The window joins the root's children with the root's device and fade delay, nearer than the root.
template <typename Window> Window* adopt(CinWnd* root, Window* window) {
    window->SetDevice(root->GetDevice());
    // A smaller depth is nearer: a root at 0.50 puts its child at 0.49. The value is read here
    // once, so the root needs its depth before children are added.
    window->SetDepth(root->GetDepth() - kChildrenNearer);
    window->SetFadeDelay(kScreenFadeDelay);
    root->AddChild(window);
    return window;
}

} // namespace

CinWnd* makeScreenRoot(const char* name, CinWnd* menuRoot, float depth, CUIModule* owner) {
    if (!menuRoot) {
        return nullptr;
    }
    // Constructed without a parent and joined to the menu's root as the last step, when it already
    // has its device, depth and colour and is hidden.
    auto* root = new CinWnd(name, kRootLeft, kRootTop, kRootWidth, kRootHeight, nullptr, owner);
    root->SetDevice(menuRoot->GetDevice());
    root->SetDepth(depth);
    root->SetColor(g_dwPanelColor);
    root->SetFadeDelay(kScreenFadeDelay);
    root->Show(false, false, CinWnd::kNow);
    root->SetParent(menuRoot);
    return root;
}

CFrame* addScreenFrame(CinWnd* root, const char* name, const ScreenRect& rect, const char* title,
                       int fontSize) {
    if (!root) {
        return nullptr;
    }
    auto* frame = adopt(root, new CFrame(name, rect.x, rect.y, rect.width, rect.height, root->GetDevice(),
                                         kScreenFont, fontSize, 0, root, root->GetOwner()));
    frame->SetTitle(title);
    return frame;
}

CTextButton* addScreenButton(CinWnd* root, const char* name, const ScreenRect& rect, const char* caption,
                             int fontSize, int mode) {
    if (!root) {
        return nullptr;
    }
    auto* button =
        adopt(root, new CTextButton(name, rect.x, rect.y, rect.width, rect.height, root->GetDevice(),
                                    kScreenFont, fontSize, 0, root, root->GetOwner()));
    button->SetText(caption);
    button->SetMode(mode);
    return button;
}

CEditBox* addScreenTextBox(CinWnd* root, const char* name, const ScreenRect& rect, int fontSize) {
    if (!root) {
        return nullptr;
    }
    // This constructor takes neither device nor font, unlike those of the button and the label:
    // adopt supplies the device, and the font is set afterwards.
    auto* box =
        adopt(root, new CEditBox(name, rect.x, rect.y, rect.width, rect.height, root, 0, root->GetOwner()));
    box->SetColor(g_dwPanelTextColor);
    box->SetFont(kScreenFont, fontSize);
    box->SetEditable(false);
    return box;
}

CStaticText* addScreenLabel(CinWnd* root, const char* name, const ScreenRect& rect, const char* text,
                            int fontSize) {
    if (!root) {
        return nullptr;
    }
    auto* label =
        adopt(root, new CStaticText(name, rect.x, rect.y, rect.width, rect.height, root->GetDevice(),
                                    kScreenFont, fontSize, 0, root, root->GetOwner()));
    label->SetText(text, g_dwPanelTextColor);
    return label;
}

// The flag changes at once, and also for a module that has no root; the window follows with its
// fade. The module itself must not be null.
void fadeScreen(CUIModule* module, bool show) {
    module->SetVisibleFlag(show);
    if (CinWnd* root = module->GetRootWindow()) {
        root->Show(show, true, CinWnd::kNow);
    }
}

CinWnd* addScreenWindow(CinWnd* root, const char* name, const ScreenRect& rect) {
    if (!root) {
        return nullptr;
    }
    return adopt(root, new CinWnd(name, rect.x, rect.y, rect.width, rect.height, root, root->GetOwner()));
}
