// The edit box, typed into through the real window procedure: what typing keeps, the caret keys, the
// line limit, Tab, Enter in a chat box, a read-only display and a log-in field, the focus kept inside
// the chat window, the keys drained after typing, the password kept out of the font and the last
// line and wiped, the completion hints and the text cursor.

#include "ui/EditBox.h"
#include "engine/D3DWrapper.h"
#include "engine/FontCache.h"
#include "engine/InputStep.h"
#include "platform/win/VirtualKeys.h"
#include "tests/ui/UIInputFixture.h"
#include "ui/ChatWindow.h"
#include "ui/ConfigIni.h"
#include "ui/Cursor.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/UIHooks.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_sent;
const char* g_reply = nullptr;
std::vector<std::string> g_candidates;
char g_results[5][20] = {};

void recordLine(const char* line) {
    g_sent.push_back(line);
}

void completeFromList(const char* prefix, const char (**results)[20], int* count) {
    *count = 0;
    for (const std::string& word : g_candidates) {
        if (word.compare(0, std::strlen(prefix), prefix) == 0 && *count < 5) {
            std::snprintf(g_results[*count], 20, "%s", word.c_str());
            ++*count;
        }
    }
    *results = g_results;
}

// A log-in screen whose OK button notes the click.
class LoginModule : public CLoginModuleBase {
public:
    bool IsLogInOrPasswordField(const CinWnd* box) override { return box == login || box == password; }
    CinWnd* GetOkButton() override { return &ok; }
    void OnClick(CinWnd* widget) override { clicks.push_back(widget->GetName()); }
    CinWnd* login = nullptr;
    CinWnd* password = nullptr;
    CinWnd ok{"ok", 0, 0, 10, 10, nullptr, nullptr};
    std::vector<std::string> clicks;
};

class EditBoxTest : public UIInputTest {
protected:
    void SetUp() override {
        UIInputTest::SetUp();
        g_sent.clear();
        g_reply = nullptr;
        g_candidates.clear();
        std::memcpy(g_aKeyBindings, g_aDefaultKeyBindings, sizeof(g_aKeyBindings));
        UIHooks hooks;
        hooks.chatProcessLine = recordLine;
        hooks.chatComplete = completeFromList;
        hooks.consoleCommand = [](const char*) { return g_reply; };
        setUIHooks(hooks);
        chatBox = box("chat", 10, 560, 260, 30);
        chatBox->SetSender(true);
    }
    void TearDown() override {
        setUIHooks(UIHooks{});
        delete chat;
        UIInputTest::TearDown();
    }

    CEditBox* box(const char* name, float x, float y, float width, float height) {
        auto* created = place(new CEditBox(name, x, y, width, height, nullptr, 0, nullptr), 0.5f, nullptr);
        created->SetDevice(device);
        created->SetFont("Arial", -11);
        return created;
    }
    // Clicks the box and types into it.
    void typeInto(CEditBox* target, const char* utf8) {
        FRect r;
        target->GetScreenRect(r);
        click(static_cast<int>(r.left) + 2, static_cast<int>(r.top) + 2);
        ASSERT_TRUE(target->IsFocused());
        type(utf8);
    }
    void press(SDL_Scancode scancode) { tap(scancode); }
    // The text the font entry of a box holds, compared by its laid-out width.
    float entryWidth(const CEditBox* target) const {
        float x = 0.0f;
        float y = 0.0f;
        target->GetFontObject()->getTextExtent(target->GetTextEntry(), &x, &y);
        return x;
    }
    float widthOf(const char* text) {
        CD3DFont2* font = chatBox->GetFontObject();
        const int slot = font->addText(text, 1000.0f, 30.0f, 0xFFFFFFFF, CEditBox::kDefaultFontFlags);
        float x = 0.0f;
        float y = 0.0f;
        font->getTextExtent(slot, &x, &y);
        font->removeText(slot);
        return x;
    }

    CEditBox* chatBox = nullptr;
    CChatWindow* chat = nullptr;
};

} // namespace

TEST_F(EditBoxTest, TypingKeepsOnlyWhatTheBoxTakes) {
    struct Case {
        const char* name;
        bool keepCase;
        bool digits;
        int maxLength;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"the chat box upper-cases", false, false, 100, "hello You", "HELLO YOU"},
        {"a log-in field keeps the case", true, false, 100, "Hello you", "Hello you"},
        {"above 0x7D and Windows-1252 letters are dropped", true, false, 100,
         "a~b\xC3\xA9"
         "c{}",
         "abc{}"},
        {"digits only", false, true, 100, "a1b2 3", "123"},
        {"a full box drops the rest", false, false, 4, "abcdefg", "ABCD"},
    };
    for (const Case& c : cases) {
        CEditBox* edit = box(c.name, 10, 10, 200, 20);
        edit->SetKeepCase(c.keepCase);
        edit->SetDigitsOnly(c.digits);
        edit->SetMaxLength(c.maxLength);
        typeInto(edit, c.typed);
        EXPECT_STREQ(edit->Text(), c.kept) << c.name;
        EXPECT_EQ(edit->GetCaret(), static_cast<int>(std::strlen(c.kept))) << c.name;
        ui->RemoveWindow(edit);
        delete edit;
    }
}

TEST_F(EditBoxTest, APasswordIsLaidOutAsStarsNeverRememberedAndWiped) {
    CEditBox* password = box("password", 10, 10, 200, 20);
    password->SetPassword(true);
    password->SetSender(true);
    typeInto(password, "abc");
    EXPECT_STREQ(password->Text(), "ABC");
    EXPECT_FLOAT_EQ(entryWidth(password), widthOf("***"));
    EXPECT_NE(widthOf("***"), widthOf("ABC"));
    // Enter in a password box presses no chat button and keeps no last line.
    tap(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_STRNE(lastLineSent(), "ABC");
    // Shortening never leaves the old characters beyond the text; emptying wipes the whole field.
    tap(SDL_SCANCODE_BACKSPACE);
    password->SetText("x");
    for (int i = 1; i < CEditBox::kTextSize; ++i) {
        ASSERT_EQ(password->Text()[i], 0) << i;
    }
    password->SetText(nullptr);
    for (int i = 0; i < CEditBox::kTextSize; ++i) {
        ASSERT_EQ(password->Text()[i], 0) << i;
    }
}

TEST_F(EditBoxTest, EnterSendsTheLineAndBangRepeatsIt) {
    typeInto(chatBox, "hello there");
    ui->m_bEnterPressed = true;
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(g_sent, (std::vector<std::string>{"HELLO THERE"}));
    EXPECT_STREQ(chatBox->Text(), "");
    EXPECT_FALSE(chatBox->IsFocused());
    EXPECT_FALSE(ui->m_bEnterPressed);
    EXPECT_STREQ(lastLineSent(), "HELLO THERE");
    typeInto(chatBox, "!");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(g_sent, (std::vector<std::string>{"HELLO THERE", "HELLO THERE"}));
    // A console reply goes to the chat window instead.
    chat = new CChatWindow("chat", 0, -183, 400, 200, nullptr, 2, nullptr);
    g_reply = "console says hi\n";
    typeInto(chatBox, "status");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(g_sent.size(), 2u);
    ASSERT_NE(chat->GetTextArea()->GetNewestLine(), nullptr);
    EXPECT_EQ(chat->GetTextArea()->GetNewestLine()->pieces[0].text, "console says hi\n");
}

TEST_F(EditBoxTest, WithoutAChatSystemTheLineIsEmptiedAndTheFocusStays) {
    setUIHooks(UIHooks{});
    typeInto(chatBox, "lost");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_STREQ(chatBox->Text(), "");
    EXPECT_TRUE(chatBox->IsFocused());
}

TEST_F(EditBoxTest, EnterInAReadOnlyDisplayGivesUpTheFocusAndInALogInFieldPressesOk) {
    CEditBox* display = box("display", 10, 10, 200, 60);
    display->SetText("NEWS");
    display->Activate();
    ASSERT_TRUE(display->IsFocused());
    tap(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(display->IsFocused());
    EXPECT_STREQ(display->Text(), "NEWS");

    auto* login = new LoginModule;
    ui->SetModule(UIModuleKind::Login, login);
    CEditBox* name = box("login", 10, 100, 200, 20);
    name->SetKeepCase(true);
    login->login = name;
    typeInto(name, "demo");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(login->clicks, (std::vector<std::string>{"ok"}));
    EXPECT_STREQ(name->Text(), "demo");
    // A keep-case box that is no log-in field does nothing on Enter.
    CEditBox* other = box("other", 10, 140, 200, 20);
    other->SetKeepCase(true);
    typeInto(other, "x");
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(login->clicks.size(), 1u);
    EXPECT_TRUE(other->IsFocused());
}

TEST_F(EditBoxTest, CaretKeysStayInsideTheText) {
    typeInto(chatBox, "abc");
    tap(SDL_SCANCODE_DELETE);
    EXPECT_STREQ(chatBox->Text(), "ABC") << "Delete at the end does nothing";
    tap(SDL_SCANCODE_HOME);
    EXPECT_EQ(chatBox->GetCaret(), 0);
    tap(SDL_SCANCODE_LEFT);
    EXPECT_EQ(chatBox->GetCaret(), 0);
    tap(SDL_SCANCODE_DELETE);
    EXPECT_STREQ(chatBox->Text(), "BC");
    tap(SDL_SCANCODE_RIGHT);
    type("x");
    EXPECT_STREQ(chatBox->Text(), "BXC");
    tap(SDL_SCANCODE_END);
    EXPECT_EQ(chatBox->GetCaret(), 3);
    tap(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(chatBox->GetCaret(), 3);
    tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_STREQ(chatBox->Text(), "BX");
    // Up and down move between wrapped lines.
    CEditBox* lines = box("lines", 10, 10, 80, 200);
    lines->SetText("AAAA BBBB CCCC DDDD EEEE FFFF");
    ASSERT_GT(lines->GetLineCount(), 2);
    lines->Activate();
    tap(SDL_SCANCODE_HOME);
    tap(SDL_SCANCODE_DOWN);
    const int down = lines->GetCaret();
    EXPECT_GT(down, 0);
    tap(SDL_SCANCODE_UP);
    EXPECT_LT(lines->GetCaret(), down);
}

TEST_F(EditBoxTest, TheLineLimitCutsTheTextAndSaysSo) {
    CEditBox* limited = box("limited", 10, 10, 80, 400);
    limited->SetLineLimit(true, 10);
    std::string twelve;
    for (int i = 0; i < 12; ++i) {
        twelve += "LINE" + std::to_string(i) + "\n";
    }
    EXPECT_TRUE(limited->SetText(twelve.c_str()));
    EXPECT_EQ(limited->GetLineCount(), 10);
    EXPECT_NE(std::string(limited->Text()).find("LINE9"), std::string::npos);
    EXPECT_EQ(std::string(limited->Text()).find("LINE10"), std::string::npos);
    // Wrapped rows count as lines too.
    std::string words;
    for (int i = 0; i < 40; ++i) {
        words += "WORD ";
    }
    EXPECT_TRUE(limited->SetText(words.c_str()));
    EXPECT_EQ(limited->GetLineCount(), 10);
    EXPECT_FALSE(limited->SetText("SHORT"));
    limited->SetLineLimit(false, 10);
    EXPECT_FALSE(limited->SetText(twelve.c_str()));
    EXPECT_EQ(limited->GetLineCount(), 13);
}

TEST_F(EditBoxTest, TabMovesTheFocusToTheNextBox) {
    CEditBox* name = box("name", 10, 10, 200, 20);
    CEditBox* password = box("password", 10, 40, 200, 20);
    name->SetNextEditBox(password);
    typeInto(name, "a");
    tap(SDL_SCANCODE_TAB);
    EXPECT_FALSE(name->IsFocused());
    EXPECT_TRUE(password->IsFocused());
    type("b");
    EXPECT_STREQ(password->Text(), "B");
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(ui->HasFocus());
}

TEST_F(EditBoxTest, AClickInsideTheChatWindowKeepsTheFocusAndElsewhereDropsItAndTheKeys) {
    auto* root = place(new CinWnd("root", 0, 600, 800, 0, nullptr, nullptr), 0.9f, nullptr);
    chat = new CChatWindow("chat", 0, -300, 400, 200, root, 2, nullptr);
    root->AddChild(chat);
    typeInto(chatBox, "w");
    click(100, 400);
    EXPECT_TRUE(chatBox->IsFocused()) << "inside the chat window";
    // A movement key typed meanwhile: its pressed bit is read when the box gives up the focus.
    tap(SDL_SCANCODE_UP);
    click(700, 100);
    EXPECT_FALSE(chatBox->IsFocused());
    EXPECT_EQ(GetAsyncKeyState(VK_UP), 0);
    // And so after a line is sent.
    typeInto(chatBox, "go");
    tap(SDL_SCANCODE_UP);
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(GetAsyncKeyState(VK_UP), 0);
    static int s_move = -1;
    InputHooks input;
    input.playerStep = [](float, int move, int, int, int, int, int) { s_move = move; };
    setInputHooks(input);
    updateInput();
    EXPECT_EQ(s_move, 0);
    setInputHooks(InputHooks{});
}

TEST_F(EditBoxTest, HintsShowFourCompletionsCycleAndInsert) {
    chatBox->setShowHints(true);
    chatBox->SetFont("Arial", -11);
    g_candidates = {"#ABBA", "#ABBEY", "#ABLE", "#ABOUT", "#ABOVE"};
    typeInto(chatBox, "x #ab");
    ui->BuildDrawList();
    EXPECT_EQ(chatBox->GetHintCount(), 4);
    EXPECT_STREQ(chatBox->GetHintText(3)->GetText(), "#ABOUT");
    EXPECT_EQ(chatBox->GetSelectedHint(), 0);
    // Page Down cycles through the four.
    for (int expected : {1, 2, 3, 0}) {
        tap(SDL_SCANCODE_PAGEDOWN);
        EXPECT_EQ(chatBox->GetSelectedHint(), expected);
    }
    tap(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(chatBox->GetSelectedHint(), 3);
    // Insert puts the selection in place of "#AB" and the letters after the caret.
    type("cd");
    tap(SDL_SCANCODE_LEFT);
    tap(SDL_SCANCODE_LEFT);
    ui->BuildDrawList();
    ASSERT_EQ(chatBox->GetHintCount(), 4);
    tap(SDL_SCANCODE_PAGEDOWN);
    tap(SDL_SCANCODE_INSERT);
    EXPECT_STREQ(chatBox->Text(), "X #ABBEY");
    EXPECT_EQ(chatBox->GetCaret(), 8);
    EXPECT_EQ(chatBox->GetHintCount(), 0);
}

TEST_F(EditBoxTest, HintsFadeByTheFrameFactorAndSitAboveTheDisplaysBottom) {
    chatBox->setShowHints(true);
    chatBox->SetFont("Arial", -11);
    const float line = static_cast<float>(chatBox->GetFontObject()->getLineHeight());
    for (const auto& [height, offset] : {std::pair{600u, 0.0f}, std::pair{768u, 168.0f}}) {
        g_D3DWrapper.m_DisplayMode.Height = height;
        chatBox->PlaceHints();
        for (int i = 0; i < CEditBox::kHints; ++i) {
            FRect r;
            chatBox->GetHintBackground(i)->GetRect(r);
            EXPECT_FLOAT_EQ(r.top, 600.0f - 4.0f * line + static_cast<float>(i) * line + offset) << height;
            EXPECT_FLOAT_EQ(r.left, 278.0f);
            EXPECT_FLOAT_EQ(r.Width(), 134.0f);
            EXPECT_FLOAT_EQ(r.Height(), line);
            EXPECT_STREQ(chatBox->GetHintBackground(i)->GetName(), "~HintBackground");
        }
    }
    g_candidates = {"ALPHA", "ALTO"};
    typeInto(chatBox, "al");
    std::vector<float> fades;
    D3DCOLOR halfWay = 0;
    for (int frame = 0; frame < 12; ++frame) {
        ui->BuildDrawList();
        fades.push_back(chatBox->GetHintFade());
        if (frame == 5) {
            halfWay = chatBox->GetHintBackground(1)->GetColor();
        }
    }
    // The frame that takes the completions shows no hints yet; each later one fades by the factor 1.
    EXPECT_FLOAT_EQ(fades[0], 0.0f);
    EXPECT_FLOAT_EQ(fades[5], 5.0f);
    EXPECT_FLOAT_EQ(fades[10], 10.0f);
    EXPECT_FLOAT_EQ(fades[11], 10.0f);
    EXPECT_TRUE(chatBox->GetHintBackground(1)->IsVisible());
    EXPECT_FALSE(chatBox->GetHintBackground(2)->IsVisible());
    // Alpha follows the fade: half of 0xF5 half way, 0xF5 at the end; the selected line in the line
    // colour, the others in the panel colour.
    EXPECT_EQ(halfWay, (0x7Au << 24) | (g_dwPanelColor & 0xFFFFFF));
    EXPECT_EQ(chatBox->GetHintBackground(0)->GetColor(), (0xF5u << 24) | (g_dwPanelLineColor & 0xFFFFFF));
    EXPECT_EQ(chatBox->GetHintBackground(1)->GetColor(), (0xF5u << 24) | (g_dwPanelColor & 0xFFFFFF));
    // No completion: they fade out and hide.
    type("x");
    for (int frame = 0; frame < 11; ++frame) {
        ui->BuildDrawList();
    }
    EXPECT_FLOAT_EQ(chatBox->GetHintFade(), 0.0f);
    EXPECT_FALSE(chatBox->GetHintBackground(0)->IsVisible());
}

TEST_F(EditBoxTest, OverAnEditableBoxTheCursorIsTheAnimatedTextCursor) {
    moveTo(20, 570);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorTextFirst + ((timeGetTime() >> 8) & 3)]);
    m_clock.advance(256);
    moveTo(21, 570);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorTextFirst + ((timeGetTime() >> 8) & 3)]);
    chatBox->SetEditable(false);
    moveTo(22, 570);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorNormal]);
    // A box that is not editable takes no click.
    click(22, 570);
    EXPECT_FALSE(chatBox->IsFocused());
}

TEST_F(EditBoxTest, OverlongTextsAndLimitsAreCut) {
    chatBox->SetMaxLength(100000);
    EXPECT_EQ(chatBox->GetMaxLength(), CEditBox::kMaxLength);
    chatBox->SetMaxLength(-3);
    EXPECT_EQ(chatBox->GetMaxLength(), 0);
    chatBox->SetMaxLength(CEditBox::kMaxLength);
    const std::string huge(10000, 'Q');
    chatBox->SetText(huge.c_str());
    EXPECT_EQ(chatBox->GetTextLength(), CEditBox::kMaxLength);
    EXPECT_EQ(chatBox->Text()[CEditBox::kTextSize - 1], 0);
    char out[8];
    chatBox->GetText(out, sizeof out);
    EXPECT_STREQ(out, "QQQQQQQ");
    // The last line keeps at most the sender's maximum.
    chatBox->SetMaxLength(5);
    chatBox->SetText("ABCDE");
    chatBox->Activate();
    tap(SDL_SCANCODE_RETURN);
    EXPECT_STREQ(lastLineSent(), "ABCDE");
}

// A long text set into a box: an editable box shows the end, where the caret is; a read-only display
// (help, news, descriptions) opens at its first line.
TEST_F(EditBoxTest, AReadOnlyDisplayOpensAtItsTopAndAnEditableBoxAtTheCaret) {
    std::string lines;
    for (int i = 0; i < 30; ++i) {
        lines += "LINE " + std::to_string(i) + "\n";
    }
    const struct {
        bool editable;
        bool atTop;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editable);
        CEditBox* shown = box(c.editable ? "editable" : "display", 300, 10, 200, 60);
        shown->SetEditable(c.editable);
        shown->SetText(lines.c_str());
        shown->Draw();
        EXPECT_EQ(shown->GetScrollBar()->GetPosition() == 0, c.atTop);
        EXPECT_EQ(shown->GetCaret() == 0, c.atTop);
    }
}

// A box that took its text while read-only (the trade's own cash, "0" until the trade can be changed)
// and is then made editable goes on at the end of that text.
TEST_F(EditBoxTest, ABoxMadeEditableTypesOnAtTheEndOfItsText) {
    CEditBox* cash = box("cash", 300, 10, 100, 20);
    cash->SetEditable(false);
    cash->SetText("0");
    EXPECT_EQ(cash->GetCaret(), 0);
    cash->SetEditable(true);
    EXPECT_EQ(cash->GetCaret(), 1);
    cash->SetEditable(true);
    EXPECT_EQ(cash->GetCaret(), 1);
}
