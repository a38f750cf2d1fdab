// Textured buttons and text buttons: presses and clicks to the owner module, the collision picture,
// toggles, tooltips, drawing (null back end).

#include "UITestDevice.h"

#include "ui/Button.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives buttons by calling their mouse handlers directly with fixed points, and checks three
// results: whether the handler took the action, which texture state the button ends in, and which
// events the modules recorded. The owner and the computer module write into the same list, so its
// order also shows the order of calls across both. Drawing tests work the other way round: they
// empty the record of draws, run ui->DoUI() and read vertices, colours and render states back from
// what was recorded. Textured buttons are made by one helper and handed to ui, while several text
// button tests use a button on the stack that ui never sees.
class ButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Tooltips are reported to this module and not to the button's owner, so it records under
        // a name of its own.
        computer = new RecordingModule(&events, "computer");
        ui->SetModule(UIModuleKind::Computer, computer);
        useArchive({{"Textures\\up.tga", makeTga(4, 4, 0xFFFF0000)},
                    {"Textures\\down.tga", makeTga(4, 4, 0xFF00FF00)},
                    {"Textures\\third.tga", makeTga(4, 4, 0xFF0000FF)}});
    }
    // A textured button at (100, 100), 32 x 32, owned by the recording module.
    CButton* button(int mode, bool third = false) {
        auto* created = new CButton("button", 100, 100, 32, 32, nullptr, &owner);
        created->SetDevice(device);
        created->LoadStateTexture("up.tga", 0);
        created->LoadStateTexture("down.tga", 1);
        // The third picture decides how a toggle cycles: without it state 2 has nothing to show
        // and the toggle goes from 1 back to 0.
        if (third) {
            created->LoadStateTexture("third.tga", 2);
        }
        created->SetMode(mode);
        // From here on ui holds the pointer. A test that wants the button gone before its end must
        // take it out of ui first and then delete it.
        ui->AddWindow(created);
        return created;
    }

    // Declared before owner, which is built with its address.
    std::vector<std::string> events;
    RecordingModule owner{&events, "owner"};
    RecordingModule* computer = nullptr;
};

// The buttons that get mouse actions at these points cover 100 to 132 on both axes, so 110 is well
// inside and 200 is clear of them on both.
const FPoint kInside{110, 110};
const FPoint kOutside{200, 200};

TEST_F(ButtonTest, PushButtonPressesReleasesAndClicks) {
    CButton* push = button(CButton::kPushButton);
    EXPECT_TRUE(push->OnLButtonDown(kInside));
    EXPECT_EQ(push->GetTextureState(), 1);
    EXPECT_TRUE(push->OnMouseMove(kInside));
    EXPECT_EQ(push->GetTextureState(), 1);
    EXPECT_TRUE(push->OnLButtonUp(kInside));
    EXPECT_EQ(push->GetTextureState(), 0);
    // The press is reported on the way down, the click on the release, and the tooltip by the move
    // between them. The two blanks in the tooltip event stand around an empty tooltip text;
    // compare "tooltip Closed button" below.
    EXPECT_EQ(events, (std::vector<std::string>{"owner press button", "computer tooltip  button",
                                                "owner click button"}));
}

TEST_F(ButtonTest, PressLeaveReleaseGoesBackToRestWithoutAClick) {
    CButton* push = button(CButton::kPushButton);
    EXPECT_TRUE(push->OnLButtonDown(kInside));
    // Leaving puts the state back to 0 and drops the press, which is why the release that follows
    // is not taken.
    EXPECT_FALSE(push->OnMouseMove(kOutside));
    EXPECT_EQ(push->GetTextureState(), 0);
    EXPECT_FALSE(push->OnLButtonUp(kOutside));
    // Back in before the release: still no click, the press was lost on leaving.
    EXPECT_TRUE(push->OnLButtonDown(kInside));
    push->OnMouseMove(kOutside);
    EXPECT_TRUE(push->OnMouseMove(kInside));
    EXPECT_EQ(push->GetTextureState(), 0);
    EXPECT_TRUE(push->OnLButtonUp(kInside));
    // Counted instead of compared as a whole list, because the move back inside may add tooltip
    // events that do not matter here. Two presses went down and neither became a click.
    EXPECT_EQ(std::count(events.begin(), events.end(), "owner click button"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "owner press button"), 2);
}

TEST_F(ButtonTest, DisabledButtonsShowTheirTooltipButReportNoPress) {
    CButton* push = button(CButton::kPushButton);
    push->SetTooltip("Closed");
    push->SetEnabled(false);
    EXPECT_TRUE(push->OnMouseMove(kInside));
    EXPECT_FALSE(push->OnLButtonDown(kInside));
    EXPECT_FALSE(push->OnLButtonUp(kInside));
    EXPECT_FALSE(push->OnRButtonDown(kInside));
    EXPECT_EQ(push->GetTextureState(), 0);
    // The single event comes from the move; the refused left and right presses add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"computer tooltip Closed button"}));
}

TEST_F(ButtonTest, TogglesCycleThroughTheStatesTheyHavePicturesFor) {
    // Each press and release moves one state on and wraps after the last picture. From 0, four
    // rounds give 1, 0, 1, 0 with two pictures and 1, 2, 0, 1 with three.
    const struct {
        bool third;
        std::vector<int> states;
    } cases[] = {{false, {1, 0, 1, 0}}, {true, {1, 2, 0, 1}}};
    for (const auto& c : cases) {
        CButton* toggle = button(CButton::kToggleButton, c.third);
        std::vector<int> states;
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(toggle->OnLButtonDown(kInside));
            EXPECT_TRUE(toggle->OnLButtonUp(kInside));
            // The state is read after a hover, so a move that put a toggle back to rest would show
            // up here.
            toggle->OnMouseMove(kInside);
            states.push_back(toggle->GetTextureState());
        }
        EXPECT_EQ(states, c.states) << c.third;
        EXPECT_EQ(std::count(events.begin(), events.end(), "owner click button"), 4);
        // The count of four clicks is per case, so the second case must start with an empty list.
        events.clear();
        // Taken out of ui before the delete, so that ui is not left with a dangling pointer and
        // the next toggle stands alone at the same place.
        ui->RemoveWindow(toggle);
        delete toggle;
    }
}

TEST_F(ButtonTest, OnlyTheCollisionColourOfThePictureCountsAsTheButton) {
    // A round button: its picture (half the parent's resolution) is a disc on a transparent ground.
    useArchive({{"Textures\\round.tga", makePatternTga(16, 16, 24,
                                                       [](int x, int y) {
                                                           // The disc is centred on (8, 8) with a radius of
                                                           // about 6.3 picture pixels, the root of 40. Its
                                                           // green is the value given to SetCollisionColor
                                                           // below; the corners stay black.
                                                           const int dx = x - 8;
                                                           const int dy = y - 8;
                                                           return dx * dx + dy * dy < 40 ? 0x00FF00u
                                                                                         : 0x000000u;
                                                       })},
                {"Textures\\up.tga", makeTga(4, 4, 0xFFFF0000)}});
    auto* panel = new CinWnd("panel", 100, 100, 32, 32, nullptr, nullptr);
    panel->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    ui->AddWindow(panel);
    // The child's position counts from its panel, so (0, 0) puts it at (100, 100) on the screen.
    auto* round = new CButton("round", 0, 0, 32, 32, panel, &owner);
    panel->AddChild(round);
    round->SetDevice(device);
    round->LoadStateTexture("up.tga", 0);
    const uint8_t* handle = textures().addImageFromArchive("round.tga");
    TgaImage image{};
    // Stops the test here if the picture cannot be read, so that an unfilled image is not handed
    // to the button.
    ASSERT_TRUE(textures().getImage(handle, &image));
    round->SetCollisionImage(image, "round.tga", 0);
    round->SetCollisionColor(0x00FF00);

    // Offset (1, 2) in the button is about (0, 1) in the half-size picture: 64 + 49 = 113, not
    // below 40, so the point is black and the press is refused.
    EXPECT_FALSE(round->OnLButtonDown(FPoint{101, 102})) << "a transparent corner";
    EXPECT_EQ(round->GetTextureState(), 0);
    EXPECT_TRUE(events.empty());
    // Offset (16, 16) becomes (8, 8) in the picture, the very centre of the disc.
    EXPECT_TRUE(round->OnLButtonDown(FPoint{116, 116}));
    EXPECT_EQ(round->GetTextureState(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"owner press round"}));
}

TEST_F(ButtonTest, AButtonDrawnAfterAFrameDrawsSolidAndOnePixelHigher) {
    auto* frame = new CFrame("frame", 50, 50, 200, 100, device, "Arial", 7, 0, nullptr, nullptr);
    frame->SetDepth(0.6f);
    ui->AddWindow(frame);
    CButton* push = button(CButton::kPushButton);
    push->SetDepth(0.5f);
    draws().clear();
    ui->DoUI();
    ASSERT_FALSE(draws().empty());
    // The frame's wireframe draw comes first and the button's last. Render states persist on a
    // device, so the button has to set solid filling itself or it would inherit the frame's mode.
    const RecordedDraw& last = draws().back();
    EXPECT_EQ(last.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(last.state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(draws().front().state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_WIREFRAME));
    ASSERT_EQ(last.vertices.size(), 4u);
    // Vertex 1 is a top corner and vertex 0 a bottom one. Half a pixel lines texels up with screen
    // pixels, and the further whole pixel is the shift upwards: 100 becomes 98.5 and 132 becomes
    // 130.5.
    EXPECT_FLOAT_EQ(last.vertices[1].y, 100 - 0.5f - 1.0f);
    EXPECT_FLOAT_EQ(last.vertices[0].y, 132 - 0.5f - 1.0f);
    EXPECT_NE(last.state.textures[0].texture, 0u);

    // A state without a picture draws nothing.
    draws().clear();
    // Only two pictures were loaded, so state 2 is empty. The button is rendered by itself, not
    // through DoUI, because the frame's draws would fill the record.
    push->SetTextureState(2);
    push->CollectVisible(nullptr);
    push->Render();
    EXPECT_TRUE(draws().empty());
}

TEST_F(ButtonTest, RightButtonsAndOtherModesAreNotTaken) {
    CButton* push = button(7);
    EXPECT_FALSE(push->OnLButtonDown(kInside));
    EXPECT_FALSE(push->OnRButtonDown(kInside));
    EXPECT_FALSE(push->OnRButtonUp(kInside));
    EXPECT_TRUE(events.empty());
}

// Text buttons: the events of each sequence of mouse actions, and the state they end in.
struct Step {
    enum Kind { Down, Up, Move } kind;
    FPoint point;
};

// One row of the table: the steps are played in order, state is the one left after the last step,
// and taken holds one answer per step, so both lists must have the same length.
struct TextButtonCase {
    const char* name;
    int mode;
    std::vector<Step> steps;
    std::vector<std::string> events;
    int state;
    std::vector<bool> taken;
};

TEST_F(ButtonTest, TextButtonsAnswerSequencesOfMouseActions) {
    const TextButtonCase cases[] = {
        {"press, drag out, release outside",
         CButton::kPushButton,
         {{Step::Down, kInside}, {Step::Move, kOutside}, {Step::Up, kOutside}},
         {"owner press text"},
         0,
         {true, false, false}},
        {"press, drag out and back, release",
         CButton::kPushButton,
         {{Step::Down, kInside}, {Step::Move, kOutside}, {Step::Move, kInside}, {Step::Up, kInside}},
         {"owner press text"},
         0,
         {true, false, true, true}},
        {"press and hold inside, release",
         CButton::kPushButton,
         {{Step::Down, kInside}, {Step::Move, kInside}, {Step::Up, kInside}},
         {"owner press text", "owner click text"},
         0,
         {true, true, true}},
        {"toggle pressed twice",
         CButton::kToggleButton,
         {{Step::Down, kInside},
          {Step::Up, kInside},
          {Step::Move, kOutside},
          {Step::Down, kInside},
          {Step::Up, kInside}},
         {"owner press text", "owner click text", "owner press text", "owner click text"},
         0,
         {true, true, false, true, true}},
        {"inactive lets the press go on",
         CTextButton::kInactive,
         {{Step::Down, kInside}, {Step::Up, kInside}},
         {},
         0,
         {false, true}},
    };
    for (const TextButtonCase& c : cases) {
        events.clear();
        // A new button for each case, so no state carries over. It is not added to ui, and the
        // handlers are called on it directly.
        CTextButton text("text", 100, 100, 32, 32, device, "Arial", 7, 0, nullptr, &owner);
        text.SetMode(c.mode);
        std::vector<bool> taken;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Down:
                taken.push_back(text.OnLButtonDown(step.point));
                break;
            case Step::Up:
                taken.push_back(text.OnLButtonUp(step.point));
                break;
            case Step::Move:
                taken.push_back(text.OnMouseMove(step.point));
                break;
            }
        }
        // The whole list is compared, so an unexpected tooltip event from a move inside would fail
        // the case as well. In the drag out and back case the release is taken, yet no click may
        // appear.
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(text.GetTextureState(), c.state) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
    }
}

TEST_F(ButtonTest, ATogglePressedOnceStaysOnAndHoveringChangesNothing) {
    CTextButton toggle("toggle", 100, 100, 32, 32, device, "Arial", 7, 0, nullptr, &owner);
    toggle.SetMode(CButton::kToggleButton);
    toggle.OnLButtonDown(kInside);
    toggle.OnLButtonUp(kInside);
    EXPECT_EQ(toggle.GetTextureState(), 1);
    // Unlike a push button, which falls back to 0 when the mouse leaves, a toggle keeps the state
    // its click gave it.
    EXPECT_FALSE(toggle.OnMouseMove(kOutside));
    EXPECT_EQ(toggle.GetTextureState(), 1);
}

TEST_F(ButtonTest, TextButtonsDrawInThePanelColoursOfTheirState) {
    auto* text = new CTextButton("text", 100, 100, 80, 20, device, "Arial", 7, 0, nullptr, &owner);
    text->SetText("Options");
    ui->AddWindow(text);
    draws().clear();
    ui->DoUI();
    // The background rectangle is draw 0 and the caption's glyphs are draw 1; both are indexed
    // below, so the test stops if either is lacking.
    ASSERT_GE(draws().size(), 2u);
    const RecordedDraw& rect = draws()[0];
    EXPECT_EQ(rect.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(rect.state.textures[0].texture, 0u);
    EXPECT_EQ(rect.state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(rect.vertices[0].diffuse, g_dwPanelLightColor);
    EXPECT_FLOAT_EQ(rect.vertices[1].x, 100.0f) << "no half-pixel shift";
    EXPECT_FLOAT_EQ(rect.vertices[1].y, 100.0f);
    const WindowCaption& caption = text->GetCaption();
    EXPECT_EQ(caption.Font()->getTextColor(caption.Entry()), g_dwPanelTextColor);
    // The caption is centred.
    float w = 0;
    float h = 0;
    caption.Extent(&w, &h);
    const RecordedDraw& glyphs = draws()[1];
    // Direct3D keeps the translation in the fourth row of the matrix. Half the spare room goes on
    // each side: a caption 40 wide would start at 100 + (80 - 40) / 2 = 120.
    EXPECT_FLOAT_EQ(glyphs.state.transforms[D3DTS_WORLD].m[3][0], 100 + (80 - w) * 0.5f);
    EXPECT_FLOAT_EQ(glyphs.state.transforms[D3DTS_WORLD].m[3][1], 100 + (20 - h) * 0.5f);

    text->OnLButtonDown(FPoint{110, 110});
    draws().clear();
    ui->DoUI();
    // While pressed, the background takes the line colour and the caption the highlight colour.
    EXPECT_EQ(draws()[0].vertices[0].diffuse, g_dwPanelLineColor);
    EXPECT_EQ(caption.Font()->getTextColor(caption.Entry()), g_dwPanelHighlightColor);

    // A new scheme shows at the next draw; SetColor reaches only the caption until then.
    text->SetColor(0xFF123456);
    EXPECT_EQ(caption.Font()->getTextColor(caption.Entry()), 0xFF123456u);
    setPanelColors(4);
    // The release brings the button back to state 0, so the next draw uses the resting colours,
    // now those of scheme 4. That draw also overwrites the colour SetColor gave the caption.
    text->OnLButtonUp(FPoint{110, 110});
    draws().clear();
    ui->DoUI();
    EXPECT_EQ(draws()[0].vertices[0].diffuse, kPanelColorScheme[4][2]);
    EXPECT_EQ(caption.Font()->getTextColor(caption.Entry()), kPanelColorScheme[4][1]);
    // The panel colours are globals, so the scheme is put back for the tests that run after this
    // one in the same process.
    setPanelColors(0);
}

TEST_F(ButtonTest, ArrowsPointWithTheirTipAtTheMiddleOfAnEdge) {
    for (bool right : {false, true}) {
        auto* arrow = new CTextButton("arrow", 100, 100, 20, 40, device, "Arial", 7, 0, nullptr, nullptr);
        arrow->SetText("never drawn");
        arrow->SetStyleFlags(true, right);
        ui->AddWindow(arrow);
        draws().clear();
        ui->DoUI();
        ASSERT_EQ(draws().size(), 1u) << "no caption in arrow style";
        const RecordedDraw& triangle = draws()[0];
        EXPECT_EQ(triangle.type, D3DPT_TRIANGLELIST);
        ASSERT_EQ(triangle.vertices.size(), 3u);
        // The tip sits at a different place in the vertex list for each direction. Its height is
        // the middle of the edge, 100 + 40 / 2 = 120, and its x is the left edge at 100 or the
        // right edge at 100 + 20 = 120.
        const UIVertex& tip = right ? triangle.vertices[2] : triangle.vertices[1];
        EXPECT_FLOAT_EQ(tip.x, right ? 120.0f : 100.0f);
        EXPECT_FLOAT_EQ(tip.y, 120.0f);
        EXPECT_EQ(tip.diffuse, g_dwPanelTextColor);
        // The first arrow must leave ui before the second round, or two triangles would be drawn
        // where exactly one is expected.
        ui->RemoveWindow(arrow);
        delete arrow;
    }
}

TEST_F(ButtonTest, TextButtonsKeepTheirStoredColoursAndCutTheirTexts) {
    CTextButton text("text", 0, 0, 10, 10, device, "Arial", 7, 0, nullptr, nullptr);
    EXPECT_EQ(text.GetType(), kWndTextButton);
    EXPECT_EQ(text.GetColor(), 0xFF121B12u);
    EXPECT_EQ(text.GetNormalBackgroundColor(), 0xFF5F8055u);
    EXPECT_EQ(text.GetPressedBackgroundColor(), 0xFF323129u);
    text.SetNormalBackgroundColor(0xFF5F8055);
    // One digit away from the value the constructor gave, so the getter shows that the setter took
    // effect.
    text.SetPressedBackgroundColor(0xFF324129);
    EXPECT_EQ(text.GetPressedBackgroundColor(), 0xFF324129u);

    text.SetText(std::string(400, 'c').c_str());
    char buffer[300];
    // Filled with a visible letter, so that a missing terminator or a write too far can be seen.
    std::memset(buffer, 'x', sizeof buffer);
    // The length of 290 is more than the stored text, so the cut to 255 characters comes from the
    // button and not from this call.
    text.GetText(buffer, 290);
    EXPECT_EQ(std::string(buffer), std::string(255, 'c'));
    std::memset(buffer, 'x', sizeof buffer);
    // The length counts characters without the terminator: four letters go to 0 to 3 and the zero
    // to 4, so a caller's buffer needs length + 1 bytes.
    text.GetText(buffer, 4);
    EXPECT_STREQ(buffer, "cccc");
    EXPECT_EQ(buffer[5], 'x') << "nothing past length + 1";
    // The face name is cut to 127 characters, while the negative size is kept as given.
    text.SetFont(std::string(200, 'f').c_str(), -11);
    text.GetFontName(buffer, 290);
    EXPECT_EQ(std::string(buffer), std::string(127, 'f'));
    EXPECT_EQ(text.GetFontSize(), -11);
}

} // namespace
