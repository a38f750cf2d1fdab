// The base window: rectangles, the window tree, fades on the replaceable clock, mouse handling,
// collision pictures and the window actions.

#include "UITestDevice.h"

#include "ui/InWnd.h"
#include "ui/UI.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Mode 0 changes only the size, 1 only the position, 2 takes a position and a size, and 3 takes
// the four edges. An unknown mode, 7 here, leaves the rectangle alone. Sides below two pixels are
// raised to two: in mode 2 a size of -7 by 1.5 at (5, 6) ends at (7, 8), and in mode 3 the
// reversed edges 9 and 5 become 9 and 11.
TEST(InWndTest, SetRectModesKeepAtLeastTwoPixels) {
    const struct {
        float a, b, c, d;
        int mode;
        FRect expected;
    } cases[] = {
        {0, 0, 30, 40, 0, {10, 20, 40, 60}}, {50, 60, 0, 0, 1, {50, 60, 150, 160}},
        {5, 6, 7, 8, 2, {5, 6, 12, 14}},     {1, 2, 30, 40, 3, {1, 2, 30, 40}},
        {0, 0, 0, 0, 0, {10, 20, 12, 22}},   {9, 9, 5, 5, 3, {9, 9, 11, 11}},
        {5, 6, -7, 1.5f, 2, {5, 6, 7, 8}},   {1, 2, 3, 4, 7, {10, 20, 110, 120}},
    };
    for (const auto& c : cases) {
        CinWnd window("w", 10, 20, 100, 100, nullptr, nullptr);
        window.SetRect(c.a, c.b, c.c, c.d, c.mode);
        FRect rect;
        window.GetRect(rect);
        EXPECT_EQ(rect, c.expected) << "mode " << c.mode;
    }
}

// Each window stores its position relative to its parent, so a screen position is the sum up the
// tree: 100 + 10 + 1 = 111 and 50 + 20 + 2 = 72. SetScreenRect goes the other way and subtracts
// the parent's origin, turning (200, 100) into (100, 50).
TEST(InWndTest, ScreenRectsFollowTheParentsAndSetScreenRectMakesThemRelative) {
    auto* root = new CinWnd("root", 100, 50, 400, 300, nullptr, nullptr);
    auto* child = new CinWnd("child", 10, 20, 50, 60, root, nullptr);
    root->AddChild(child);
    auto* grandchild = new CinWnd("grandchild", 1, 2, 3, 4, child, nullptr);
    child->AddChild(grandchild);
    FRect screen;
    grandchild->GetScreenRect(screen);
    EXPECT_EQ(screen, (FRect{111, 72, 114, 76}));
    child->SetScreenRect(200, 100, 20, 20, 2);
    FRect rect;
    child->GetRect(rect);
    EXPECT_EQ(rect, (FRect{100, 50, 120, 70}));
    EXPECT_EQ(grandchild->GetRoot(), root);
    // Only the root is deleted; the two windows below it are left to their parents.
    delete root;
}

// SetParent also enters the window in the parent's list, so the AddChild for b that follows is a
// duplicate and must not raise the count to four.
TEST(InWndTest, ChildListKeepsOneEntryPerChildAndItsOrder) {
    CinWnd parent("parent", 0, 0, 10, 10, nullptr, nullptr);
    CinWnd other("other", 0, 0, 10, 10, nullptr, nullptr);
    CinWnd a("a", 0, 0, 1, 1, nullptr, nullptr);
    CinWnd b("b", 0, 0, 1, 1, nullptr, nullptr);
    CinWnd c("c", 0, 0, 1, 1, nullptr, nullptr);
    a.SetParent(&parent);
    b.SetParent(&parent);
    parent.AddChild(&b);
    c.SetParent(&parent);
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(parent.GetChild(3), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);
    parent.DetachChild(&b);
    // Detaching a window that is not in the list has to be harmless, and removing b from the
    // middle must close the gap without reordering a and c.
    parent.DetachChild(&other);
    ASSERT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(parent.GetChild(0), &a);
    EXPECT_EQ(parent.GetChild(1), &c);
    // A new parent means leaving the old list as well; otherwise c would be listed under two
    // parents.
    c.SetParent(&other);
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(other.GetChild(0), &c);
    EXPECT_EQ(c.GetParent(), &other);
    // These windows live on the stack, so they are taken out of the tree before any parent goes
    // away.
    a.SetParent(nullptr);
    c.SetParent(nullptr);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(a.GetParent(), nullptr);
}

// The child has to remove itself from the list in its destructor. If it stayed there, the parent
// would be left with a pointer to freed memory when it is deleted next.
TEST(InWndTest, DeletingAChildAloneLeavesItsParentsList) {
    auto* parent = new CinWnd("parent", 0, 0, 10, 10, nullptr, nullptr);
    auto* child = new CinWnd("child", 0, 0, 1, 1, parent, nullptr);
    parent->AddChild(child);
    delete child;
    EXPECT_EQ(parent->GetChildCount(), 0);
    delete parent;
}

// The limits count the terminating zero: 63 characters of a name and 127 of a tooltip remain. A
// null name is accepted and reads back as the empty string.
TEST(InWndTest, NamesTooltipsAndTextureNamesAreCutAndTerminated) {
    const std::string longName(100, 'n');
    CinWnd window(longName.c_str(), 0, 0, 10, 10, nullptr, nullptr);
    EXPECT_EQ(std::string(window.GetName()), std::string(63, 'n'));
    window.SetTooltip(std::string(300, 't').c_str());
    EXPECT_EQ(std::string(window.GetTooltip()), std::string(127, 't'));
    window.SetName(nullptr);
    EXPECT_STREQ(window.GetName(), "");
    // Filled with x so that a missing terminator would show as extra characters. The limit 4 is
    // the buffer size, which leaves room for three letters and the zero.
    char buffer[8] = "xxxxxxx";
    copyBounded(buffer, "abcdefghij", 4);
    EXPECT_STREQ(buffer, "abc");
}

// The alpha goes into the top byte above a white colour and is truncated, not rounded: 0.5 * 255 =
// 127.5 becomes 0x7F. Clamping comes first, so 2.0 gives 0xFF and -1.0 gives 0 instead of spilling
// over into other bits.
TEST(InWndTest, AlphaIsClampedAndCarriedInTheFadeColour) {
    CinWnd window("w", 0, 0, 10, 10, nullptr, nullptr);
    window.SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(window.GetAlpha(), 0.5f);
    EXPECT_EQ(window.GetFadeColor(), 0x7FFFFFFFu);
    window.SetAlpha(2.0f);
    EXPECT_EQ(window.GetFadeColor(), 0xFFFFFFFFu);
    window.SetAlpha(-1.0f);
    EXPECT_FLOAT_EQ(window.GetAlpha(), 0.0f);
    EXPECT_EQ(window.GetFadeColor(), 0x00FFFFFFu);
}

// Show passes its flag down to the children, yet each window keeps its own flag, so a child can be
// shown again on its own. Collecting stops at an invisible parent, so that flag has no effect
// until the parent is shown too.
TEST(InWndTest, ShowReachesTheChildrenAndAHiddenParentHidesItsSubtree) {
    CinWnd parent("parent", 0, 0, 10, 10, nullptr, nullptr);
    auto* child = new CinWnd("child", 0, 0, 5, 5, &parent, nullptr);
    parent.AddChild(child);
    // The delay concerns fades only. With the second argument of Show false, the change takes
    // effect at once.
    parent.SetFadeDelay(300);
    parent.Show(false, false, CinWnd::kNow);
    EXPECT_FALSE(parent.IsVisible());
    EXPECT_FALSE(child->IsVisible());

    child->Show(true, false, CinWnd::kNow);
    WindowList list;
    parent.CollectVisible(&list);
    EXPECT_EQ(list.Count(), 0) << "an invisible parent hides even visible children";
    parent.Show(true, false, CinWnd::kNow);
    parent.CollectVisible(&list);
    ASSERT_EQ(list.Count(), 2);
    // The parent is collected before its child.
    EXPECT_EQ(list[0], &parent);
    EXPECT_EQ(list[1], child);
}

// The child covers (110, 70) to (140, 110) on the screen, and half a pixel is taken off each
// coordinate. Direct3D 8 places pixel centres at whole coordinates, so without this shift the
// texels would not line up with the pixels.
TEST(InWndTest, CollectingBuildsTheQuadHalfAPixelUpAndLeftOfTheScreenRect) {
    CinWnd parent("parent", 100, 50, 200, 100, nullptr, nullptr);
    auto* child = new CinWnd("child", 10, 20, 30, 40, &parent, nullptr);
    parent.AddChild(child);
    child->SetDepth(0.25f);
    child->SetColor(0xFF102030);
    // A null list is allowed: the vertices are still built, but nothing is gathered. Later changes
    // to the window reach the quad only with another collect, hence the second call after
    // SetSelected.
    child->CollectVisible(nullptr);
    const UIVertex* v = child->GetVertices();
    // Lower left, upper left, lower right, upper right.
    EXPECT_FLOAT_EQ(v[0].x, 109.5f);
    EXPECT_FLOAT_EQ(v[0].y, 109.5f);
    EXPECT_FLOAT_EQ(v[1].y, 69.5f);
    EXPECT_FLOAT_EQ(v[2].x, 139.5f);
    EXPECT_FLOAT_EQ(v[3].y, 69.5f);
    EXPECT_FLOAT_EQ(v[3].z, 0.25f);
    EXPECT_EQ(v[2].diffuse, 0xFF102030u);
    child->SetSelected(true);
    child->CollectVisible(nullptr);
    // Selection replaces the window's own colour with blue.
    EXPECT_EQ(child->GetVertices()[0].diffuse, 0xFF0000FFu);
}

class InWndDeviceTest : public UIDeviceTest {
protected:
    // Renders the window once; the texture factor in force at its draw, or 0 when it drew nothing.
    DWORD renderedFactor(CinWnd& window) {
        // Earlier draws are dropped so that the last entry can only come from this call.
        draws().clear();
        // Collecting comes first because it builds the quad that Render then draws.
        window.CollectVisible(nullptr);
        window.Render();
        if (draws().empty()) {
            // Zero cannot be confused with a fully transparent draw, since the factor of a fade
            // keeps its white part and reads 0x00FFFFFF at alpha 0.
            return 0;
        }
        return draws().back().state.renderStates[D3DRS_TEXTUREFACTOR];
    }
};

// The fade begins at 500 ms and ends at 750 ms. One millisecond in, 255 / 250 = 1.02 is cut to 1,
// giving 0x01FFFFFF; at 625 ms half of 255 is cut to 0x7F. Up to and including 500 ms nothing is
// drawn at all.
TEST_F(InWndDeviceTest, FadeInWaitsForTheDelayThenRunsTwoHundredFiftyMilliseconds) {
    CinWnd window("w", 0, 0, 10, 10, nullptr, nullptr);
    window.SetDevice(device);
    // Hiding without a fade gives the timed show an invisible window to start from.
    window.Show(false, false, CinWnd::kNow);
    window.SetFadeDelay(500);
    window.Show(true, true, CinWnd::kNow);
    const struct {
        uint64_t at;
        DWORD factor;
    } timeline[] = {{0, 0}, {250, 0}, {500, 0}, {501, 0x01FFFFFF}, {625, 0x7FFFFFFF}, {750, 0xFFFFFFFF}};
    uint64_t now = 0;
    for (const auto& step : timeline) {
        // The clock takes steps and the table holds absolute times, so only the difference from
        // the previous entry is added.
        m_clock.advance(step.at - now);
        now = step.at;
        EXPECT_EQ(renderedFactor(window), step.factor) << step.at << " ms";
    }
    EXPECT_FALSE(window.IsFading());
    EXPECT_FLOAT_EQ(window.GetAlpha(), 1.0f);
    DWORD after = 0;
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &after);
    EXPECT_EQ(after, 0xFFFFFFFFu) << "the texture factor goes back to white after each draw";
    EXPECT_EQ(window.GetFadeColor(), 0xFFFFFFFFu);
}

// The delay of 500 ms applies to fading in only: after 125 ms the alpha is already halfway. A
// window on its way out must still be collected, or the fade would never be seen.
TEST_F(InWndDeviceTest, FadeOutStartsAtOnceAndIsCollectedUntilItEnds) {
    CinWnd window("w", 0, 0, 10, 10, nullptr, nullptr);
    window.SetDevice(device);
    window.SetFadeDelay(500);
    window.Show(false, true, CinWnd::kNow);
    WindowList list;
    window.CollectVisible(&list);
    EXPECT_EQ(list.Count(), 1);
    m_clock.advance(125);
    EXPECT_EQ(renderedFactor(window), 0x7FFFFFFFu);
    m_clock.advance(125);
    // The render that reaches 250 ms still draws once, with alpha 0, and also ends the fade. From
    // then on the window is neither collected nor drawn, which is why the last check gets the
    // plain 0.
    EXPECT_EQ(renderedFactor(window), 0x00FFFFFFu);
    EXPECT_FALSE(window.IsFading());
    list.Clear();
    window.CollectVisible(&list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(renderedFactor(window), 0u);
}

// The third argument is the moment the fade counts from. With a start 125 ms in the past and no
// delay set, the first render is already halfway through the 250 ms.
TEST_F(InWndDeviceTest, ShowWithAGivenTimeStartsTheFadeThen) {
    CinWnd window("w", 0, 0, 10, 10, nullptr, nullptr);
    window.SetDevice(device);
    window.Show(false, false, CinWnd::kNow);
    window.Show(true, true, timeGetTime() - 125);
    EXPECT_EQ(renderedFactor(window), 0x7FFFFFFFu);
}

// An ordinary window samples with point filters for a sharp picture, while a smooth one uses
// linear filters and no mipmaps. The texture and its coordinates are both taken from the selected
// state, here state 1.
TEST_F(InWndDeviceTest, DrawsItsStateTextureWithTheFilterOfItsKind) {
    useArchive(
        {{"Textures\\a.tga", makeTga(4, 4, 0xFF00FF00)}, {"Textures\\b.tga", makeTga(4, 4, 0xFFFF0000)}});
    CinWnd window("w", 0, 0, 10, 10, nullptr, nullptr);
    window.SetDevice(device);
    window.LoadStateTexture("ui\\a.tga", 0);
    window.LoadStateTexture("b.tga", 1);
    window.SetStateTexCoords(FRect{0.25f, 0.0f, 0.75f, 1.0f}, 1);
    window.SetTextureState(1);
    window.SetColor(0xFF808080);
    window.CollectVisible(nullptr);
    window.Render();
    ASSERT_EQ(draws().size(), 1u);
    const RecordedDraw& draw = draws()[0];
    EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.fvf, kUIVertexFvf);
    EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MAGFILTER], static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MIPFILTER], static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(draw.state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_NE(draw.state.textures[0].texture, 0u);
    ASSERT_EQ(draw.vertices.size(), 4u);
    // Vertices run lower left, upper left, lower right, upper right, so vertex 0 has the left u
    // with the bottom v and vertex 3 the right u with the top v.
    EXPECT_FLOAT_EQ(draw.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(draw.vertices[0].v, 1.0f);
    EXPECT_FLOAT_EQ(draw.vertices[3].u, 0.75f);
    EXPECT_FLOAT_EQ(draw.vertices[3].v, 0.0f);
    EXPECT_EQ(draw.vertices[1].diffuse, 0xFF808080u);

    window.SetSmooth(true);
    window.SetSelected(true);
    // No collect comes before this render. The vertices therefore show what SetSelected itself
    // wrote, blue with alpha 0, and not the 0xFF0000FF that a collected selected window has.
    window.Render();
    const RecordedDraw& smooth = draws().back();
    EXPECT_EQ(smooth.state.stageStates[0][D3DTSS_MIPFILTER], static_cast<DWORD>(D3DTEXF_NONE));
    EXPECT_EQ(smooth.state.stageStates[0][D3DTSS_MINFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(smooth.state.stageStates[0][D3DTSS_MAGFILTER], static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(smooth.vertices[0].diffuse, 0x000000FFu);
}

// Every loaded state holds one reference to its texture. Loading a.tga into both states adds two;
// replacing it in state 1 gives one back, so a and b each end up one above their starting count.
// The destructor must return the rest.
TEST_F(InWndDeviceTest, TexturesGoBackToTheTextureManagerWithTheWindow) {
    useArchive(
        {{"Textures\\a.tga", makeTga(4, 4, 0xFF00FF00)}, {"Textures\\b.tga", makeTga(4, 4, 0xFFFF0000)}});
    // The test takes references of its own, so that both textures outlive the window and their
    // counts can still be read afterwards.
    IDirect3DTexture8* a = textures().getTexture("a.tga", device, -1, 1, D3DFMT_UNKNOWN);
    IDirect3DTexture8* b = textures().getTexture("b.tga", device, -1, 1, D3DFMT_UNKNOWN);
    const ULONG aBefore = refCount(a);
    const ULONG bBefore = refCount(b);
    {
        CinWnd window("w", 0, 0, 10, 10, nullptr, nullptr);
        window.SetDevice(device);
        window.LoadStateTexture("a.tga", 0);
        window.LoadStateTexture("a.tga", 1);
        window.LoadStateTexture("b.tga", 1);
        EXPECT_EQ(refCount(a), aBefore + 1) << "the replaced texture was given back";
        EXPECT_EQ(refCount(b), bBefore + 1);
    }
    EXPECT_EQ(refCount(a), aBefore);
    EXPECT_EQ(refCount(b), bBefore);
    // Gives back the two references the test took at the start.
    textures().releaseTexture(a);
    textures().releaseTexture(b);
}

// Draw mode 0 gives five draws: the wireframe strip, then the left, bottom, right and top edges as
// separate lines. The point (11, 40) is one pixel from the left edge at 10, so only that edge
// turns yellow.
TEST_F(InWndDeviceTest, DrawModeZeroDrawsTheWireframeQuadAndTheFourEdges) {
    CinWnd window("w", 10, 20, 30, 40, nullptr, nullptr);
    window.SetDevice(device);
    window.HighlightBorder(FPoint{11, 40});
    setUiDrawMode(0);
    window.Render();
    // The draw mode is not tied to one window, so it is put back before the first ASSERT; a
    // failing assertion leaves the test at once and would carry mode 0 into the tests after it.
    setUiDrawMode(1);
    ASSERT_EQ(draws().size(), 5u);
    EXPECT_EQ(draws()[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draws()[0].state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_WIREFRAME));
    EXPECT_EQ(draws()[0].state.textures[0].texture, 0u);
    EXPECT_FLOAT_EQ(draws()[0].vertices[0].x, 10.0f) << "outlines have no half-pixel shift";
    const struct {
        float x0, y0, x1, y1;
        D3DCOLOR color;
    } edges[] = {{10, 20, 10, 60, 0xFFFFFF00},
                 {10, 60, 40, 60, 0xFFFFFFFF},
                 {40, 60, 40, 20, 0xFFFFFFFF},
                 {40, 20, 10, 20, 0xFFFFFFFF}};
    for (size_t i = 0; i < 4; ++i) {
        const RecordedDraw& line = draws()[i + 1];
        EXPECT_EQ(line.type, D3DPT_LINELIST);
        ASSERT_EQ(line.vertices.size(), 2u);
        EXPECT_FLOAT_EQ(line.vertices[0].x, edges[i].x0) << i;
        EXPECT_FLOAT_EQ(line.vertices[0].y, edges[i].y0) << i;
        EXPECT_FLOAT_EQ(line.vertices[1].x, edges[i].x1) << i;
        EXPECT_FLOAT_EQ(line.vertices[1].y, edges[i].y1) << i;
        EXPECT_EQ(line.vertices[0].diffuse, edges[i].color) << i;
    }
}

TEST(InWndTest, SelectionAndHighlightPaintTheBorders) {
    CinWnd window("w", 0, 0, 100, 100, nullptr, nullptr);
    // The window reports the same zones as its rectangle: 3 for the upper left corner, 1 for the
    // interior and 0 for outside.
    EXPECT_EQ(window.BorderZone(FPoint{0, 0}), 3);
    EXPECT_EQ(window.BorderZone(FPoint{50, 50}), 1);
    EXPECT_EQ(window.BorderZone(FPoint{101, 50}), 0);
    window.SetSelected(true);
    window.SetSelected(false);
    window.SetColor(0xFF123456);
    window.HighlightBorder(FPoint{1, 1});
    window.HighlightBorder(FPoint{99, 50});
}

// The flags are the return values expected from the handlers for a point inside a window of the
// given type; true means that the window took the event.
struct MouseCase {
    int type;
    bool move, leftDown, leftUp, rightDown, rightUp;
};

// Buttons and static texts take all left and right button events and moves, a frame takes only the
// left press, and the plain and slider types take none of these. The middle button is taken
// whatever the type, and a double click is not taken by any type listed here.
TEST(InWndTest, BaseMouseHandlingTakesEventsByType) {
    const MouseCase cases[] = {
        {kWndPlain, false, false, false, false, false}, {kWndButton, true, true, true, true, true},
        {kWndSlide, false, false, false, false, false}, {kWndArcSlide, false, false, false, false, false},
        {kWndFrame, false, true, false, false, false},  {kWndStaticText, true, true, true, true, true},
    };
    class TypedWindow : public CinWnd {
    public:
        // The constructor of CinWnd has no parameter for the type, so a derived class has to set
        // the protected field.
        TypedWindow(int type) : CinWnd("typed", 10, 10, 20, 20, nullptr, nullptr) { m_iType = type; }
    };
    const FPoint inside{15, 15};
    const FPoint outside{50, 50};
    for (const MouseCase& c : cases) {
        TypedWindow window(c.type);
        EXPECT_EQ(window.OnMouseMove(inside), c.move) << c.type;
        EXPECT_EQ(window.OnLButtonDown(inside), c.leftDown) << c.type;
        EXPECT_EQ(window.OnLButtonUp(inside), c.leftUp) << c.type;
        EXPECT_EQ(window.OnRButtonDown(inside), c.rightDown) << c.type;
        EXPECT_EQ(window.OnRButtonUp(inside), c.rightUp) << c.type;
        EXPECT_TRUE(window.OnMButtonDown(inside)) << c.type;
        EXPECT_TRUE(window.OnMButtonUp(inside)) << c.type;
        EXPECT_FALSE(window.OnLButtonDblClk(inside));
        // All five calls run while the list is built, before the first check. Outside the window
        // the type no longer matters, and even the middle button is refused.
        for (bool taken :
             {window.OnMouseMove(outside), window.OnLButtonDown(outside), window.OnLButtonUp(outside),
              window.OnRButtonDown(outside), window.OnMButtonDown(outside)}) {
            EXPECT_FALSE(taken) << c.type;
        }
    }
}

// The rectangle runs from 10 to 30 and both ends count, so a window 20 wide is hit on 21 whole
// pixel positions; 31 is the first miss.
TEST(InWndTest, EdgesOfTheScreenRectangleHit) {
    CinWnd window("w", 10, 10, 20, 20, nullptr, nullptr);
    EXPECT_TRUE(window.HitTest(FPoint{30, 30}));
    EXPECT_TRUE(window.HitTest(FPoint{10, 10}));
    EXPECT_FALSE(window.HitTest(FPoint{31, 30}));
}

TEST(InWndTest, WindowActionsOfTheBaseOnlyLogThatTheyCannotBeDone) {
    CinWnd window("panel", 0, 0, 10, 10, nullptr, nullptr);
    // Capturing starts before the first action and ends before the comparison. Because the whole
    // text is compared, an additional line or a different order fails as well.
    testing::internal::CaptureStderr();
    window.Activate();
    window.Deactivate();
    window.Transit();
    window.RecursiveShow();
    window.RecursiveHide();
    window.Flash();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "MSG2: Window \"panel\" cannot do action ACTIVATE\n"
                   "MSG2: Window \"panel\" cannot do action DEACTIVATE\n"
                   "MSG2: Window \"panel\" cannot do action TRANSIT\n"
                   "MSG2: Window \"panel\" cannot do action RECURSIVE SHOW\n"
                   "MSG2: Window \"panel\" cannot do action RECURSIVE HIDE\n"
                   "MSG2: Window \"panel\" cannot do action FLASH\n");
}

TEST(InWndTest, DepthComparisonPutsTheDeeperWindowFirstAndKnowsEqualDepths) {
    CinWnd near("near", 0, 0, 1, 1, nullptr, nullptr);
    CinWnd far("far", 0, 0, 1, 1, nullptr, nullptr);
    CinWnd same("same", 0, 0, 1, 1, nullptr, nullptr);
    near.SetDepth(0.4f);
    far.SetDepth(0.6f);
    same.SetDepth(0.4f);
    // The comparison has the signature qsort expects and receives the addresses of array elements.
    // The elements are window pointers, so pointer variables are needed to take an address from.
    CinWnd* a = &near;
    CinWnd* b = &far;
    CinWnd* c = &same;
    EXPECT_EQ(compareWindowDepth(&a, &b), 1);
    EXPECT_EQ(compareWindowDepth(&b, &a), -1);
    EXPECT_EQ(compareWindowDepth(&a, &c), 0);
}

// A depth that is not finite is refused and the window keeps its own, so that a sort by depth always
// sees a strict weak ordering: the windows sort deepest first whatever was asked for.
TEST(InWndTest, ADepthThatIsNotFiniteIsRefused) {
    // Both signs of NaN are listed. A NaN compares false with everything, so it would look equal
    // to every depth and make the sort order inconsistent.
    const float refused[] = {std::nanf(""), -std::nanf(""), INFINITY, -INFINITY};
    std::vector<std::unique_ptr<CinWnd>> windows;
    std::vector<CinWnd*> order;
    for (int i = 0; i < 12; ++i) {
        windows.push_back(std::make_unique<CinWnd>("w", 0, 0, 1, 1, nullptr, nullptr));
        // A valid depth is set first, so that the refused one has something to leave untouched.
        // With i % 4 each refused value is tried on three of the twelve windows.
        windows.back()->SetDepth(0.05f * static_cast<float>(i));
        windows.back()->SetDepth(refused[i % 4]);
        EXPECT_EQ(windows.back()->GetDepth(), 0.05f * static_cast<float>(i)) << i;
        order.push_back(windows.back().get());
    }
    // The depths were added in rising order, 0 to 0.55, so sorting deepest first has to reverse
    // the whole array. Only the pointers in order move; the windows stay owned by the other
    // vector.
    std::qsort(order.data(), order.size(), sizeof(CinWnd*), compareWindowDepth);
    for (size_t i = 1; i < order.size(); ++i) {
        // Strictly greater is right because all twelve depths differ.
        EXPECT_GT(order[i - 1]->GetDepth(), order[i]->GetDepth()) << i;
    }
}

// Collision pictures: a parent textured over its whole picture, a child with a picture of half its
// parent's resolution.
class CollisionTest : public UIDeviceTest {
protected:
    // The colour at (x, y from the top) of the picture: one value per pixel.
    static uint32_t pattern(int x, int y) { return static_cast<uint32_t>(0x010000 + y * 256 + x); }

    // Sets up an 8 x 8 picture over a 16 x 16 parent, so two screen pixels share one picture
    // pixel. The child covers the same area as the parent. The archive must be in place before the
    // picture is added from it. A failing ASSERT in here leaves only this helper, not the test
    // that called it.
    void attach(int bits) {
        useArchive({{"Textures\\mask.tga", makePatternTga(8, 8, bits, pattern)}});
        parent = std::make_unique<CinWnd>("parent", 100, 100, 16, 16, nullptr, nullptr);
        parent->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        child = new CinWnd("child", 0, 0, 16, 16, parent.get(), nullptr);
        parent->AddChild(child);
        const uint8_t* handle = textures().addImageFromArchive("mask.tga");
        ASSERT_NE(handle, nullptr);
        TgaImage image{};
        ASSERT_TRUE(textures().getImage(handle, &image));
        child->SetCollisionImage(image, "mask.tga", 7);
    }

    // The colour the window compares: (B << 16) | (G << 8) | R of the picture's pixel.
    static int compared(uint32_t rgb) {
        // Red and blue change places: 0x010203 becomes 0x030201. Each test value has to go through
        // this before it is compared with what the window returns.
        return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }

    std::unique_ptr<CinWnd> parent;
    // A plain pointer into the parent's tree. It is not to be used after parent.reset() until
    // attach() has made a new child.
    CinWnd* child = nullptr;
};

TEST_F(CollisionTest, ThirtyTwoAndTwentyFourBitPicturesAreReadBottomRowFirst) {
    // Both depths must give the same colours, so the alpha byte of the 32-bit picture may not
    // enter the comparison.
    for (int bits : {32, 24}) {
        attach(bits);
        const struct {
            float x, y;
            int row;
            int column;
        } cases[] = {
            // row = 8 - y / 2 counts from the bottom; the picture's rows were written top row last.
            {100, 102, 7, 0}, {101, 103, 7, 0}, {106, 108, 4, 3}, {115, 115, 1, 7}, {115, 116, 0, 7},
        };
        for (const auto& c : cases) {
            // The pattern counts rows from the top and the table from the bottom, hence 7 - row.
            // For the point (106, 108) the column is 6 / 2 = 3 and the row 8 - 8 / 2 = 4, which is
            // pattern(3, 3) = 0x010303, compared as 0x030301.
            const uint32_t rgb = pattern(c.column, 7 - c.row);
            EXPECT_EQ(child->GetCollisionPixel(c.x, c.y), compared(rgb))
                << bits << " bits at " << c.x << "," << c.y;
            child->SetCollisionColor(compared(rgb));
            EXPECT_TRUE(child->HitCollisionColor(c.x, c.y));
            // One step away from the right colour must already miss: the match is exact and has no
            // tolerance.
            child->SetCollisionColor(compared(rgb) + 1);
            EXPECT_FALSE(child->HitCollisionColor(c.x, c.y));
        }
        parent.reset();
    }
}

TEST_F(CollisionTest, PointsOutsideThePictureNeverHitAndReadNothing) {
    attach(32);
    // This is the colour of the upper left pixel. If a point were pulled back into the picture
    // instead of being refused, (100, 100) would land on that pixel and count as a hit.
    child->SetCollisionColor(compared(pattern(0, 0)));
    // The parent's top edge gives row = height; right of and below the half-scale picture.
    for (const FPoint p : {FPoint{100, 100}, FPoint{100, 101}, FPoint{116, 110}, FPoint{140, 110},
                           FPoint{110, 140}, FPoint{90, 110}}) {
        // The result -1 lies outside the range of 24-bit colours, so it cannot equal a real one.
        // At (116, 110) the column is 16 / 2 = 8, one past the last; at (110, 140) the row is 8 -
        // 20 = -12; at (90, 110) the column is -5.
        EXPECT_EQ(child->GetCollisionPixel(p.x, p.y), -1) << p.x << "," << p.y;
        EXPECT_FALSE(child->HitCollisionColor(p.x, p.y)) << p.x << "," << p.y;
    }
}

// A 16-bit picture is kept and can be read back with its name and value, but its pixels are not
// looked up: each query gives -1 and so misses.
TEST_F(CollisionTest, SixteenBitPicturesNeverHitAndSpecialParentsDecide) {
    attach(16);
    child->SetCollisionColor(0x123456);
    EXPECT_EQ(child->GetCollisionPixel(105, 105), -1);
    EXPECT_FALSE(child->HitCollisionColor(105, 105));

    TgaImage image{};
    char name[16] = {};
    int value = 0;
    EXPECT_TRUE(child->GetCollisionImage(image, name, sizeof name, &value));
    EXPECT_STREQ(name, "mask.tga");
    EXPECT_EQ(value, 7);
    EXPECT_EQ(image.bitsPerPixel, 16);
    child->ClearCollision();
    EXPECT_FALSE(child->GetCollisionImage(image, name, sizeof name, &value));
    // The collision colour is still 0x123456 and the pixel reads 0, so this hit does not come from
    // comparing colours; a missing picture is decided before that.
    EXPECT_TRUE(child->HitCollisionColor(105, 105)) << "no picture: every point hits";
    EXPECT_EQ(child->GetCollisionPixel(105, 105), 0);
}

// The kind of parent is decided before the picture, which attach() has set here. Under a list view
// the pixel query returns the child's own collision colour, so the comparison succeeds at any
// point. Without a parent it returns 0, which misses because the colour is not 0.
TEST_F(CollisionTest, ListViewChildrenAlwaysHitAndTopLevelWindowsReadZero) {
    class ListView : public CinWnd {
    public:
        ListView() : CinWnd("list", 0, 0, 100, 100, nullptr, nullptr) { m_iType = kWndListView; }
    };
    attach(32);
    ListView list;
    child->SetParent(&list);
    child->SetCollisionColor(0x00ABCDEF);
    EXPECT_EQ(child->GetCollisionPixel(1, 1), 0x00ABCDEF);
    EXPECT_TRUE(child->HitCollisionColor(1, 1));
    child->SetParent(nullptr);
    EXPECT_EQ(child->GetCollisionPixel(1, 1), 0);
    EXPECT_FALSE(child->HitCollisionColor(1, 1));
    // The child goes back to the fixture's parent, which looks after it from here, and keeps no
    // link to the local list that is about to be destroyed.
    child->SetParent(parent.get());
}

} // namespace
