// The arc gauge, the arc slide window and the LED on the null back end: the gauge's geometry and fans,
// its wedge for the tooltip, the eased turn of the arc slide window and the LED's flash, both counted in
// frame-factor units of the frame timer on the replaceable clock.

#include "UITestDevice.h"

#include "engine/FrameTimer.h"
#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Led.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks what three widgets draw after simulated frames, comparing the recorded vertices, colours
// and draw counts with values worked out by hand. This base fixture starts the frame timer and
// supplies frame(), which moves the clock on before it ticks, collects and draws; the derived
// fixtures each build one kind of widget and place it in the UI. Recorded draws add up from frame
// to frame, so a test clears draws() just before the frame it wants to look at. One time unit is a
// thirtieth of a second, so durations are checked by counting frames, without real waiting.
class ArcWidgetsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        g_FrameTimer.Start();
    }
    void TearDown() override {
        // CreateTexture hands its caller a reference; it is given back here, before the base
        // fixture goes down.
        for (IDirect3DTexture8* created : m_created) {
            created->Release();
        }
        UITest::TearDown();
    }
    // A frame at that rate: the frame timer's factor is a hair above 30 / rate, then the UI collects
    // and draws its windows.
    void frame(int framesPerSecond = 30) {
        // The division rounds down, and the extra microsecond makes up for it. At 60 frames a
        // second, 16666 + 1 microseconds give a factor of 0.50001, so 40 frames reach 20 units.
        // Without it they would stop at 19.9992 and a 41st frame would be needed, which would
        // break the exact frame counts below.
        m_clock.advanceMicroseconds(1000000 / static_cast<uint64_t>(framesPerSecond) + 1);
        g_FrameTimer.Tick();
        ui->BuildDrawList();
        ui->DrawWindows();
    }
    IDirect3DTexture8* texture() {
        IDirect3DTexture8* created = nullptr;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created), D3D_OK);
        m_created.push_back(created);
        return created;
    }
    std::vector<IDirect3DTexture8*> m_created;
};

// ---------------------------------------------------------------------------------------------
// Arc progress bar

class ArcGaugeTest : public ArcWidgetsTest {
protected:
    // A 100 x 100 gauge at (10, 10) with a texture: its centre is (60, 60).
    CArcProgressBar* gauge() {
        // The angles and the value keep their defaults (200 to 70 degrees, position 30 of 100),
        // which several tests build on.
        auto* created =
            place(new CArcProgressBar("gauge", 10, 10, 100, 100, nullptr, nullptr), 0.5f, nullptr);
        created->SetDevice(device);
        created->SetStateTexture(texture(), 0);
        created->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        return created;
    }
    static void expectPoint(const UIVertex& v, float x, float y, const char* what) {
        EXPECT_NEAR(v.x, x, 0.01f) << what;
        EXPECT_NEAR(v.y, y, 0.01f) << what;
    }
};

// Sides are numbered counter-clockwise from the right: 0 right, 1 top, 2 left, 3 bottom. A
// diagonal belongs to the side that follows it, so 44 is still right and 45 is top. Angles beyond
// a turn wrap: 405 counts as 45.
TEST_F(ArcGaugeTest, SideFollowsTheDiagonals) {
    CArcProgressBar* g = gauge();
    const struct {
        float angle;
        int side;
    } cases[] = {{0, 0},   {44, 0},  {45, 1},  {134, 1}, {135, 2},
                 {225, 3}, {314, 3}, {315, 0}, {360, 0}, {405, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(g->Side(c.angle), c.side) << c.angle;
    }
}

// The side is chosen by the 45 degree diagonals, not by the rectangle's own corners, so on a wide
// rectangle a point may lie beyond the edge. From the centre (50, 25), 135 degrees belongs to the
// left side: x is 0 and y is 25 - 50 = -25, above the top. Negative angles wrap, so -330 gives the
// same point as 30.
TEST_F(ArcGaugeTest, EdgePointOnAWideRectangle) {
    CArcProgressBar* g = gauge();
    const FRect rect{0, 0, 100, 50};
    const float tan30 = std::tan(30.0f * 3.14159265f / 180.0f);
    const struct {
        float angle;
        float x, y;
    } cases[] = {{0, 100, 25},  {30, 100, 25 - 50 * tan30},
                 {90, 50, 0},   {135, 0, -25},
                 {180, 0, 25},  {270, 50, 50},
                 {-90, 50, 50}, {-330, 100, 25 - 50 * tan30},
                 {225, 25, 50}, {45, 75, 0}};
    for (const auto& c : cases) {
        float x = 0;
        float y = 0;
        g->EdgePoint(c.angle, rect, &x, &y);
        EXPECT_NEAR(x, c.x, 0.01f) << c.angle;
        EXPECT_NEAR(y, c.y, 0.01f) << c.angle;
    }
}

// The start angle is greater than the end angle, so the sweep runs clockwise, through 130 degrees.
// Position 30 of 100 covers 39 of them and ends at 200 - 39 = 161. The fan is split at each window
// corner it passes: the background passes 135 and needs two triangles, the value stops before it
// and needs one.
TEST_F(ArcGaugeTest, TheDefaultGaugeSweepsClockwiseOverTheTopLeftCorner) {
    CArcProgressBar* g = gauge();
    EXPECT_EQ(g->GetType(), kWndArcProgressBar);
    EXPECT_EQ(g->getStartAngle(), 200);
    EXPECT_EQ(g->getEndAngle(), 70);
    EXPECT_EQ(g->getPosition(), 30);
    draws().clear();
    frame();
    // Background: 200 -> the corner at 135 -> 70 on the top side; value: 200 -> 161 on the left side.
    ASSERT_EQ(draws().size(), 3u);
    // Screen y grows downwards. On the left side the edge lies 50 left of the centre, so y is 60 +
    // 50 * tan(angle): about 78.2 at 200 degrees and 42.8 at 161.
    const float y200 = 60.0f + std::tan(200.0f * 3.14159265f / 180.0f) * 50.0f;
    const float y161 = 60.0f + std::tan(161.0f * 3.14159265f / 180.0f) * 50.0f;
    const float x70 = 60.0f + 50.0f / std::tan(70.0f * 3.14159265f / 180.0f);
    for (const RecordedDraw& d : draws()) {
        EXPECT_EQ(d.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(d.primitiveCount, 1u);
        EXPECT_EQ(d.fvf, kUIVertexFvf);
        ASSERT_EQ(d.vertices.size(), 3u);
        expectPoint(d.vertices[0], 60, 60, "centre");
    }
    expectPoint(draws()[0].vertices[1], 10, y200, "start");
    expectPoint(draws()[0].vertices[2], 10, 10, "corner at 135");
    expectPoint(draws()[1].vertices[1], 10, 10, "corner at 135");
    expectPoint(draws()[1].vertices[2], x70, 10, "end");
    expectPoint(draws()[2].vertices[1], 10, y200, "start");
    expectPoint(draws()[2].vertices[2], 10, y161, "position's angle");
    // The background pass comes first, black and without a texture; the value pass lies over it in
    // white with the state's texture.
    EXPECT_EQ(draws()[0].vertices[0].diffuse, 0xFF000000u);
    EXPECT_EQ(draws()[0].state.textures[0].texture, 0u);
    EXPECT_EQ(draws()[2].vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_NE(draws()[2].state.textures[0].texture, 0u);
    // Texture coordinates follow the point over the window.
    EXPECT_NEAR(draws()[2].vertices[0].u, 0.5f, 1e-5f);
    EXPECT_NEAR(draws()[2].vertices[2].v, (y161 - 10.0f) / 100.0f, 1e-5f);
}

TEST_F(ArcGaugeTest, AnEmptyValueOrAnEmptyRangeDrawsOnlyTheBlackBackground) {
    CArcProgressBar* g = gauge();
    // The second argument is the end value. At position 0 only the two background triangles
    // remain.
    g->setPosition(0, 100);
    draws().clear();
    frame();
    EXPECT_EQ(draws().size(), 2u);
    // An end value equal to the start value has no fraction: the value pass draws nothing.
    g->setEnd(0);
    g->setPosition(0, 0);
    draws().clear();
    frame();
    EXPECT_EQ(draws().size(), 2u);
    for (const RecordedDraw& d : draws()) {
        EXPECT_EQ(d.vertices[0].diffuse, 0xFF000000u);
    }
    // Equal angles draw nothing at all.
    g->setStartAngle(70);
    draws().clear();
    frame();
    EXPECT_TRUE(draws().empty());
}

// With the start below the end the sweep runs counter-clockwise. A full turn from 0 passes four
// corners, which makes five triangles; at full value the second pass repeats them.
TEST_F(ArcGaugeTest, AFullCounterClockwiseSweepPassesEveryCorner) {
    CArcProgressBar* g = gauge();
    g->setStartAngle(0);
    g->setEndAngle(360);
    g->setPosition(100, 100);
    draws().clear();
    frame();
    // 0 -> 45 -> 135 -> 225 -> 315 -> 360, twice.
    ASSERT_EQ(draws().size(), 10u);
    expectPoint(draws()[0].vertices[2], 110, 10, "corner at 45");
    expectPoint(draws()[1].vertices[2], 10, 10, "corner at 135");
    expectPoint(draws()[2].vertices[2], 10, 110, "corner at 225");
    expectPoint(draws()[3].vertices[2], 110, 110, "corner at 315");
    expectPoint(draws()[4].vertices[2], 110, 60, "back at 0");
}

// The difference of these angles, 4,000,000,000, does not fit a signed 32-bit integer. Position 0
// leaves just the background pass, and one turn passes four corners, so five triangles are the
// most it may draw.
TEST_F(ArcGaugeTest, HugeAnglesFromALayoutDrawAtMostOneTurn) {
    CArcProgressBar* g = gauge();
    g->setStartAngle(-2000000000);
    g->setEndAngle(2000000000);
    g->setPosition(0, 100);
    draws().clear();
    frame();
    EXPECT_LE(draws().size(), 5u);
}

TEST_F(ArcGaugeTest, PositionsAreLimitedToTheEndAndSetValueRecoloursTheAttachedWindow) {
    CArcProgressBar* g = gauge();
    g->setPosition(150, 100);
    EXPECT_EQ(g->getPosition(), 100);
    auto* label = new CinWnd("label", 0, 0, 10, 10, g, nullptr);
    label->SetDevice(device);
    g->AddChild(label);
    g->SetAttachedWindow(label);
    g->SetAttachedColor(0xFF00FF00);
    draws().clear();
    // SetValue draws the attached window at once: no frame runs between the clear and the count,
    // so the one draw is the label's.
    g->SetValue(40, 80);
    EXPECT_EQ(g->getPosition(), 40);
    EXPECT_EQ(g->getEnd(), 80);
    EXPECT_EQ(label->GetColor(), 0xFF00FF00u);
    EXPECT_EQ(draws().size(), 1u) << "the attached window is drawn";
    g->SetValue(90, 80);
    EXPECT_EQ(g->getPosition(), 80);
}

TEST_F(ArcGaugeTest, TheTooltipShowsOverTheWedgeOnly) {
    auto* computer = new RecordingModule();
    ui->SetModule(UIModuleKind::Computer, computer);
    CArcProgressBar* g = gauge();
    g->SetTooltip("Health");
    // The wedge (60, 60), (77.1, 13.0), (13.0, 77.1).
    EXPECT_TRUE(g->OnMouseMove(FPoint{50, 50}));
    EXPECT_FALSE(g->OnMouseMove(FPoint{100, 100})) << "inside the window, outside the wedge";
    EXPECT_FALSE(g->OnMouseMove(FPoint{200, 50})) << "outside the window";
    // Three moves, one request: a move outside the wedge does not ask the module for a tooltip.
    ASSERT_EQ(computer->own.size(), 1u);
    EXPECT_EQ(computer->own[0], "module tooltip Health gauge");
    // The health gauge's wedge starts at the top-left corner: a point near it is inside now.
    EXPECT_FALSE(g->OnMouseMove(FPoint{14, 16}));
    g->SetWedgeFromTopLeft(true);
    EXPECT_TRUE(g->OnMouseMove(FPoint{14, 16}));
}

// ---------------------------------------------------------------------------------------------
// Arc slide window

class ArcSlideTest : public ArcWidgetsTest {
protected:
    // Rests at 0 and turns to 90 (set up as the layout reader does), with one child.
    CArcSlideWindow* panel() {
        auto* created = place(new CArcSlideWindow("arc", 10, 10, 100, 50, nullptr, nullptr), 0.5f, nullptr);
        created->SetDevice(device);
        created->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        created->SetRotationPoint(5, 5);
        // The second angle is set through SetAngle1 between two swaps: 90 goes into the first
        // place and the swap carries it to the second. The first place then takes 0, the resting
        // angle.
        created->SwapAngles();
        created->SetAngle1(90);
        created->SwapAngles();
        created->SetAngle1(0);
        child = new CinWnd("child", 10, 10, 20, 20, created, nullptr);
        child->SetDevice(device);
        child->SetDepth(0.4f);
        created->AddChild(child);
        // The child starts hidden, so a test can tell that the arrival has shown it.
        child->Show(false, false, CinWnd::kNow);
        return created;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    CinWnd* child = nullptr;
};

TEST_F(ArcSlideTest, ATurnTakesTenFrameUnitsAndThenShowsTheChildren) {
    CArcSlideWindow* p = panel();
    EXPECT_EQ(p->GetType(), kWndArcSlide);
    EXPECT_FLOAT_EQ(p->GetAngle1(), 0.0f);
    EXPECT_FLOAT_EQ(p->GetAngle2(), 90.0f);
    p->Transit();
    EXPECT_TRUE(p->IsMoving());
    frames(5);
    // The tolerance leaves room for the hair by which five frames exceed 5 units.
    EXPECT_NEAR(p->GetCurrentAngle(), 45.0f, 0.01f) << "eased: half the way at half the time";
    frames(4);
    EXPECT_TRUE(p->IsMoving());
    EXPECT_FALSE(child->IsVisible());
    frame();
    EXPECT_FALSE(p->IsMoving());
    EXPECT_FLOAT_EQ(p->GetCurrentAngle(), 90.0f);
    EXPECT_FLOAT_EQ(p->GetAngle1(), 90.0f) << "the angles changed places";
    EXPECT_TRUE(child->IsVisible());
    EXPECT_FALSE(p->JustArrived()) << "cleared by the draw";
}

TEST_F(ArcSlideTest, ASecondTransitTurnsBackAndTheChildrenStayHidden) {
    CArcSlideWindow* p = panel();
    p->Transit();
    frames(10);
    p->Transit();
    EXPECT_FALSE(child->IsVisible()) << "hidden at once";
    frames(9);
    EXPECT_TRUE(p->IsMoving());
    frame();
    EXPECT_FALSE(p->IsMoving());
    EXPECT_FLOAT_EQ(p->GetCurrentAngle(), 0.0f);
    EXPECT_FALSE(child->IsVisible());
}

// Three frames out have used 3 of the 10 units, so the way back takes three frames and not ten.
// The panel then rests at its first angle again, with the child still hidden.
TEST_F(ArcSlideTest, ATransitHalfwayTurnsBackFromWhereItIs) {
    CArcSlideWindow* p = panel();
    p->Transit();
    frames(3);
    const float reached = p->GetCurrentAngle();
    EXPECT_GT(reached, 0.0f);
    p->Transit();
    frame();
    EXPECT_LT(p->GetCurrentAngle(), reached);
    frame();
    EXPECT_TRUE(p->IsMoving());
    frame();
    EXPECT_FALSE(p->IsMoving()) << "back over the three frames already done";
    EXPECT_FLOAT_EQ(p->GetCurrentAngle(), 0.0f);
    EXPECT_FLOAT_EQ(p->GetAngle1(), 0.0f);
    EXPECT_FALSE(child->IsVisible());
}

TEST_F(ArcSlideTest, AtRestAtZeroItDrawsLikeAPlainWindow) {
    CArcSlideWindow* p = panel();
    frame();
    // A copy, because the list is cleared for the plain window's frame.
    std::vector<RecordedDraw> arc = draws();
    draws().clear();
    // Taken out of the UI before it is deleted, so that the next frame neither draws it nor
    // reaches a dead pointer.
    ui->RemoveWindow(p);
    delete p;
    auto* plain = place(new CinWnd("plain", 10, 10, 100, 50, nullptr, nullptr), 0.5f, nullptr);
    plain->SetDevice(device);
    plain->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    frame();
    ASSERT_EQ(arc.size(), draws().size());
    for (size_t i = 0; i < arc.size(); ++i) {
        EXPECT_EQ(arc[i].type, draws()[i].type);
        EXPECT_EQ(arc[i].primitiveCount, draws()[i].primitiveCount);
        ASSERT_EQ(arc[i].vertices.size(), draws()[i].vertices.size());
        for (size_t v = 0; v < arc[i].vertices.size(); ++v) {
            // Compared byte by byte: at angle 0 even a rounding difference from the plain window
            // fails.
            EXPECT_EQ(std::memcmp(&arc[i].vertices[v], &draws()[i].vertices[v], sizeof(UIVertex)), 0);
        }
    }
}

TEST_F(ArcSlideTest, TurnedItDrawsItselfAndItsChildrenThroughTheWorldTransform) {
    CArcSlideWindow* p = panel();
    p->Transit();
    frames(10);
    draws().clear();
    frame();
    // The window from (0, 0), then its child (nearer) at its own place, both under the rotation.
    ASSERT_EQ(draws().size(), 2u);
    // Vertices 1 and 2 hold the left and right x. The turned window is drawn from exactly 0 to its
    // width of 100, while the child keeps the half-pixel shift of an ordinary window: 10 - 0.5 =
    // 9.5.
    EXPECT_FLOAT_EQ(draws()[0].vertices[1].x, 0.0f);
    EXPECT_FLOAT_EQ(draws()[0].vertices[2].x, 100.0f);
    EXPECT_FLOAT_EQ(draws()[1].vertices[1].x, 9.5f);
    D3DXMATRIX expected;
    p->RotatedWorld(&expected);
    D3DXVECTOR4 corner;
    // The rotation point is given relative to the window, so (5, 5) in a window at (10, 10) must
    // land on (15, 15) at any angle.
    const D3DXVECTOR3 origin(5.0f, 5.0f, 0.0f);
    D3DXVec3Transform(&corner, &origin, &expected);
    EXPECT_NEAR(corner.x, 15.0f, 1e-4f) << "the rotation point stays where it is";
    EXPECT_NEAR(corner.y, 15.0f, 1e-4f);
    D3DMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    // _41 holds the x translation of a Direct3D matrix, so a world transform left behind would
    // show here.
    EXPECT_FLOAT_EQ(world._41, 0.0f) << "the transform is restored";
    FRect rect;
    p->GetRect(rect);
    EXPECT_FLOAT_EQ(rect.left, 10.0f) << "and the rect";
}

// ---------------------------------------------------------------------------------------------
// LED

class LedTest : public ArcWidgetsTest {
protected:
    CLed* led(bool withTexture = true) {
        auto* created = place(new CLed("led", 20, 20, 8, 8, nullptr, nullptr), 0.5f, nullptr);
        created->SetDevice(device);
        if (withTexture) {
            created->SetStateTexture(texture(), 0);
            created->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        }
        return created;
    }
    // Frames until the flash ends (at most 100).
    int flashFrames(CLed* l, int rate) {
        int count = 0;
        // The bound makes a flash that never ends fail the count instead of hanging the test.
        while (l->IsFlashing() && count < 100) {
            frame(rate);
            ++count;
        }
        return count;
    }
};

// A flash lasts 20 units. A frame at 60 a second is worth half a unit and one at 15 is worth two,
// hence 40 and 10 frames. The second Flash comes after the first has run out, so it starts from
// zero.
TEST_F(LedTest, AFlashLastsTwoThirdsOfASecondAtAnyRate) {
    CLed* l = led();
    EXPECT_EQ(l->GetType(), kWndLed);
    EXPECT_FALSE(l->IsFlashing());
    draws().clear();
    frame();
    EXPECT_TRUE(draws().empty()) << "dark until told to flash";
    l->Flash();
    EXPECT_EQ(flashFrames(l, 60), 40);
    l->Flash();
    EXPECT_EQ(flashFrames(l, 15), 10);
}

TEST_F(LedTest, HalfwayThroughAFlashTheLampIsFullyLit) {
    EXPECT_NEAR(CLed::Brightness(0.5f), 1.0f, 1e-6f);
    // Brightness takes the elapsed share of the flash. It is zero at a third and full at a half,
    // so the lamp goes dark within the flash.
    EXPECT_NEAR(CLed::Brightness(1.0f / 3.0f), 0.0f, 1e-5f);
    CLed* l = led();
    l->Flash();
    // Nine frames here and the recorded one below make 10 of 20 units, the share 0.5.
    for (int i = 0; i < 9; ++i) {
        frame();
    }
    draws().clear();
    frame();
    ASSERT_EQ(draws().size(), 1u);
    const RecordedDraw& d = draws()[0];
    EXPECT_EQ(d.type, D3DPT_TRIANGLESTRIP);
    // Brightness goes into the alpha byte alone and the colour stays white. 254 is accepted
    // because the share is a hair above 0.5.
    EXPECT_GE(d.vertices[0].diffuse >> 24, 254u);
    EXPECT_EQ(d.vertices[0].diffuse & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d.state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    // The quad is the window's.
    EXPECT_FLOAT_EQ(d.vertices[1].x, 19.5f);
    EXPECT_FLOAT_EQ(d.vertices[1].y, 19.5f);
    EXPECT_FLOAT_EQ(d.vertices[2].x, 27.5f);
}

// The flash runs its full 20 frames without a texture; just the drawing is left out.
TEST_F(LedTest, AStateWithoutATextureNeverShows) {
    CLed* l = led(false);
    l->Flash();
    draws().clear();
    EXPECT_EQ(flashFrames(l, 30), 20);
    EXPECT_TRUE(draws().empty());
}

// A Flash during a flash puts the texture state back to 0 but does not restart the time: 15 of 20
// units are done, so 5 frames remain.
TEST_F(LedTest, AFlashDuringAFlashKeepsTheElapsedTime) {
    CLed* l = led();
    l->Flash();
    for (int i = 0; i < 15; ++i) {
        frame();
    }
    l->SetTextureState(2);
    l->Flash();
    EXPECT_EQ(l->GetTextureState(), 0);
    EXPECT_NEAR(l->GetElapsed(), 15.0f, 0.01f);
    EXPECT_EQ(flashFrames(l, 30), 5);
}

} // namespace
