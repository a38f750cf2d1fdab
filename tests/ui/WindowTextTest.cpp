// The text a window shows for scripted checks: each widget's own text, a password box's as '*'s, a
// chat window's lines, and the visible children's texts after their parent's, hidden ones left out.

#include "tests/ui/UITestDevice.h"

#include "ui/ChatWindow.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/WindowText.h"

#include <gtest/gtest.h>

namespace {

// Uses the interface and the device of UITest and adds nothing to them.
class WindowTextTest : public UITest {};

TEST_F(WindowTextTest, EachWidgetGivesItsOwnText) {
    CinWnd plain("plain", 0, 0, 100, 100, nullptr, nullptr);
    // A window with no text of its own gives nothing at all, not even an empty line.
    EXPECT_EQ(windowText(&plain), "");
    EXPECT_EQ(windowText(nullptr), "");
    CStaticText label("label", 0, 0, 100, 20, device, "Arial", -11, 0, nullptr, nullptr);
    label.SetText("Welcome, traveller", 0xFFFFFFFF);
    // The line break is added by windowText, so the texts of several widgets stay on separate
    // lines.
    EXPECT_EQ(windowText(&label), "Welcome, traveller\n");
    CTextButton button("button", 0, 0, 80, 20, device, "Arial", -11, 0, nullptr, nullptr);
    button.SetText("Accept");
    EXPECT_EQ(windowText(&button), "Accept\n");
    CFrame frame("frame", 0, 0, 80, 20, device, "Arial", -9, 0, nullptr, nullptr);
    frame.SetTitle(" Message ");
    // The spaces around the title are kept.
    EXPECT_EQ(windowText(&frame), " Message \n");
    CEditBox edit("edit", 0, 0, 200, 20, nullptr, 0, nullptr);
    edit.SetDevice(device);
    edit.SetText("two lines\nof text");
    // The break inside the text is kept and one more is added at the end.
    EXPECT_EQ(windowText(&edit), "two lines\nof text\n");
    // A password box shows what it draws: a '*' for each character.
    edit.SetPassword(true);
    edit.SetText("secret");
    // Six characters give six stars, so the text itself does not reach the output.
    EXPECT_EQ(windowText(&edit), "******\n");
}

TEST_F(WindowTextTest, AChatWindowGivesItsLinesOldestFirstAndTheLineBeingWritten) {
    auto* chat = new CChatWindow("chat", 0.0f, 400.0f, 400.0f, 200.0f, nullptr, 2, nullptr);
    chat->SetDevice(device);
    ui->AddWindow(chat);
    // A piece without a line break stays open and the next piece continues it: these two calls
    // make the single line "You say: HELLO".
    chat->AddText("You say: ", 10, 0);
    chat->AddText("HELLO\n", 0, 0);
    chat->AddText("Arvel tells you: WELCOME\n", 12, 0);
    // This line is never ended, yet it is shown, with a break added like the others.
    chat->AddText("half a line", 0, 0);
    EXPECT_EQ(windowText(chat), "You say: HELLO\nArvel tells you: WELCOME\nhalf a line\n");
}

TEST_F(WindowTextTest, VisibleChildrenFollowTheirParentDepthFirst) {
    auto* root = new CinWnd("root", 0, 0, 400, 300, nullptr, nullptr);
    ui->AddWindow(root);
    auto* title = new CStaticText("title", 0, 0, 200, 20, device, "Arial", -11, 0, root, nullptr);
    title->SetText("Trade", 0xFFFFFFFF);
    root->AddChild(title);
    auto* box = new CinWnd("box", 0, 30, 200, 100, root, nullptr);
    root->AddChild(box);
    auto* yes = new CTextButton("yes", 0, 0, 60, 20, device, "Arial", -11, 0, box, nullptr);
    yes->SetText("Yes");
    box->AddChild(yes);
    auto* no = new CTextButton("no", 70, 0, 60, 20, device, "Arial", -11, 0, box, nullptr);
    no->SetText("No");
    box->AddChild(no);
    auto* hidden = new CStaticText("hidden", 0, 200, 200, 20, device, "Arial", -11, 0, root, nullptr);
    // The text stays set on the hidden label, so its absence below comes from the visibility
    // alone.
    hidden->SetText("stale text", 0xFFFFFFFF);
    root->AddChild(hidden);
    // Hidden at once, so no frame has to run before the check.
    hidden->Show(false, false, CinWnd::kNow);
    // The root and the box have no text and leave no gap. The box's children come in the order in
    // which they were added.
    EXPECT_EQ(windowText(root), "Trade\nYes\nNo\n");
    // Starting at the box leaves out its sibling, the title.
    EXPECT_EQ(windowText(box), "Yes\nNo\n");
}

} // namespace
