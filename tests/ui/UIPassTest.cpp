// The UI manager's per-frame pass on the null back end: state blocks around the drawing, the draw
// order by depth, each window's filters and texture factor, draw callbacks, tiles on devices limited
// to 256-pixel textures, the per-frame links, and the destructor's order.

#include "UITestDevice.h"

#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/win/WinCursor.h"
#include "sound/BackgroundMusic.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Windows go in through addWindow, the quads a pass draws come back through draws(), and drawnAt
// ties a quad to its window again.
class UIPassTest : public UITest {
protected:
    // The global hooks and map display are cleared before the base teardown. The test of the
    // per-frame links points g_pWorldMapHud at a local object, which is gone by now, so the
    // pointer must not reach the next test.
    void TearDown() override {
        setUIHooks(UIHooks{});
        g_pWorldMapHud = nullptr;
        UITest::TearDown();
    }

    // Each window is 20 by 20, and drawnAt knows windows only by position, so a test that asks for
    // names has to give its windows different places.
    CinWnd* addWindow(const char* name, float depth, CinWnd* parent = nullptr, float x = 0, float y = 0) {
        auto* window = new CinWnd(name, x, y, 20, 20, parent, nullptr);
        window->SetDevice(device);
        return place(window, depth, parent);
    }

    // The name of the window each recorded quad belongs to, found by its first vertex's position.
    std::string drawnAt(const RecordedDraw& draw) {
        // Walks the draw list as it stands now, so call it before the list is rebuilt. The
        // comparison is exact, and of two windows at the same place the first in the list wins. A
        // quad without vertices, or one that matches no window, gives "?".
        for (int i = 0; i < ui->GetDrawList().Count(); ++i) {
            const CinWnd* window = ui->GetDrawList()[i];
            if (!draw.vertices.empty() && draw.vertices[0].x == window->GetVertices()[0].x &&
                draw.vertices[0].y == window->GetVertices()[0].y) {
                return window->GetName();
            }
        }
        return "?";
    }
};

// A global, because the callback takes no arguments through which a test could hand it a counter.
// The test sets it to 0 just before the pass.
int g_callbacks = 0;

// A draw callback that leaves states of its own behind, as the log-in scene does.
void messyCallback() {
    ++g_callbacks;
    // Both values are the opposite of what the UI block sets. A window drawn after the callback
    // would show LESS and FALSE in its recorded states if the pass did not put the UI states back.
    g_pD3DDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    g_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

TEST_F(UIPassTest, OnePassDrawsByDepthInsideTheUIStateBlockAndRestoresTheCallersStates) {
    // The windows are made in the order 0.6, 0.4, 0.7, 0.5 and must be drawn as 0.7, 0.6, 0.5,
    // 0.4. "behind" is a child of "front" and still comes first, so depth decides and not
    // parentage or order of creation.
    CinWnd* panel = addWindow("panel", 0.6f, nullptr, 0, 0);
    panel->SetSmooth(true);
    CinWnd* front = addWindow("front", 0.4f, nullptr, 100, 0);
    addWindow("behind", 0.7f, front, 0, 40);
    CinWnd* scene = addWindow("scene", 0.5f, nullptr, 200, 0);
    scene->SetDrawCallback(messyCallback);
    panel->Show(false, false, CinWnd::kNow);
    // A start time 125 ms in the past puts the panel halfway through its fade when the pass runs.
    // The texture factor expected below is 0x7FFFFFFF, whose alpha 0x7F is 127 of 255.
    panel->Show(true, true, timeGetTime() - 125);

    // The caller's states: the frame's own, which the pass must leave as they were.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // Each state set here differs from the value the loop below expects during drawing. So the
    // checks in the loop show that the UI block was applied, and the checks after it show that the
    // old values came back.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    D3DXMATRIX scaled;
    D3DXMatrixScaling(&scaled, 2.0f, 2.0f, 1.0f);
    device->SetTransform(D3DTS_TEXTURE0, &scaled);
    draws().clear();
    g_callbacks = 0;

    EXPECT_EQ(ui->DoUI(), 1);

    // Must be an ASSERT, since the loop indexes four draws and would read past the end if fewer
    // were recorded.
    ASSERT_EQ(draws().size(), 4u);
    const char* order[] = {"behind", "panel", "scene", "front"};
    for (size_t i = 0; i < 4; ++i) {
        const RecordedDraw& draw = draws()[i];
        EXPECT_EQ(drawnAt(draw), order[i]) << i;
        // Index 1 is "panel", the only window that is smooth and also the only one still fading,
        // so one flag picks both the filters and the factor. The windows after it must be back to
        // point filtering and full opacity, which shows that these are set for each window anew.
        const bool smooth = i == 1;
        EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MAGFILTER],
                  static_cast<DWORD>(smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT));
        EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MINFILTER],
                  static_cast<DWORD>(smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT));
        EXPECT_EQ(draw.state.stageStates[0][D3DTSS_MIPFILTER],
                  static_cast<DWORD>(smooth ? D3DTEXF_NONE : D3DTEXF_POINT));
        EXPECT_EQ(draw.state.renderStates[D3DRS_TEXTUREFACTOR], smooth ? 0x7FFFFFFFu : 0xFFFFFFFFu) << i;
        // The UI block: blending by the texture factor's alpha, no depth test, lighting off.
        EXPECT_EQ(draw.state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_ALWAYS)) << i;
        EXPECT_EQ(draw.state.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE)) << i;
        EXPECT_EQ(draw.state.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(FALSE)) << i;
        EXPECT_EQ(draw.state.stageStates[0][D3DTSS_ALPHAARG2], static_cast<DWORD>(D3DTA_TFACTOR)) << i;
        EXPECT_EQ(draw.state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE)) << i;
        // The caller's matrix scales by 2, so a value of 2 here would mean that its texture
        // transform leaked into the UI drawing.
        EXPECT_FLOAT_EQ(draw.state.transforms[D3DTS_TEXTURE0].m[0][0], 1.0f) << "texture transform identity";
    }
    // Only "scene" has a callback, so one pass runs it once.
    EXPECT_EQ(g_callbacks, 1);

    // Neither the UI block's ALWAYS nor the callback's LESS may be left in the depth function,
    // only the caller's LESSEQUAL.
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCMP_LESSEQUAL)) << "the saved block comes last";
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_DIFFUSE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    // The test set no texture factor of its own. Opaque white is expected after the pass, so the
    // panel's half-faded value must not stay behind.
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST_F(UIPassTest, EqualOrNoWindowsSortSafelyAndTheNearestWindowIsLast) {
    // With no windows the pass still returns 1, leaves an empty draw list and draws nothing.
    EXPECT_EQ(ui->DoUI(), 1);
    EXPECT_EQ(ui->GetDrawList().Count(), 0);
    EXPECT_TRUE(draws().empty());
    // Twelve depths with repeats: 0.3 five times, 0.5 and 0.9 twice each. A comparison that breaks
    // down on equal keys would be likely to show up here.
    const float depths[] = {0.3f, 0.9f, 0.3f, 0.5f, 0.1f, 0.5f, 0.9f, 0.2f, 0.3f, 0.7f, 0.3f, 0.3f};
    for (float depth : depths) {
        addWindow("w", depth);
    }
    ui->BuildDrawList();
    const WindowList& list = ui->GetDrawList();
    ASSERT_EQ(list.Count(), 12);
    for (int i = 1; i < list.Count(); ++i) {
        // Greater or equal, because equal depths may stand side by side. The order among equal
        // windows is not checked.
        EXPECT_GE(list[i - 1]->GetDepth(), list[i]->GetDepth()) << i;
    }
    // 0.1 is the smallest depth and occurs once, so it must take the last of the twelve places,
    // where it is drawn over the others.
    EXPECT_FLOAT_EQ(list[11]->GetDepth(), 0.1f);
}

TEST_F(UIPassTest, ReleasedBlocksAreNeitherCapturedNorAppliedAndThePassSaysSoOnce) {
    addWindow("w", 0.5f);
    ui->ReleaseStateBlocks();
    EXPECT_EQ(ui->GetSavedStateBlock(), 0u);
    EXPECT_EQ(ui->GetUIStateBlock(), 0u);
    // LESS differs from the ALWAYS of the UI block, so the recorded depth function tells whether a
    // block was applied.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // One capture spans both passes, so an exact match with a single line proves that the second
    // pass stayed silent while still drawing its quad.
    testing::internal::CaptureStderr();
    ui->DoUI();
    ui->DoUI();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "CUI::DoUI: no state blocks, drawing with the current states\n");
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0].state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESS));

    ui->RecordStateBlocks();
    EXPECT_NE(ui->GetSavedStateBlock(), 0u);
    // Two separate blocks are needed: one holds the caller's states, the other the UI's. If they
    // shared a handle, restoring one would bring back the other.
    EXPECT_NE(ui->GetUIStateBlock(), ui->GetSavedStateBlock());
    draws().clear();
    testing::internal::CaptureStderr();
    ui->DoUI();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(draws()[0].state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_ALWAYS));
}

TEST_F(UIPassTest, LargePicturesOnDevicesLimitedTo256AreDrawnAsTiles) {
    // The manager is replaced along with the device, because its constructor records state blocks
    // on the device it is given. The old one goes before openDevice brings in the limited device.
    g_pUI = nullptr;
    ui.reset();
    openDevice(256);
    g_pUI = nullptr;
    ui = std::make_unique<CUI>(device, &textures());
    g_pUI = ui.get();
    // DXT1 stores each 4 by 4 block of pixels in 8 bytes. 600 / 4 = 150 blocks across and 300 / 4
    // = 75 down give 150 * 75 * 8 = 90000 bytes.
    useArchive({{"Textures\\big.dds", makeDds(600, 300, "DXT1", std::vector<uint8_t>(150 * 75 * 8, 0))}});
    auto* root = new CinWnd("root", 50, 40, 100, 100, nullptr, nullptr);
    ui->AddWindow(root);
    auto* big = new CinWnd("big", 10, 20, 600, 300, root, nullptr);
    root->AddChild(big);
    big->SetDevice(device);
    big->SetTextureSize(600, 300, 0);
    big->SetPixelTexCoords(FRect{0, 0, 600, 300}, 0);
    big->LoadStateTexture("big.dds", 0);
    EXPECT_EQ(big->GetStateTexture(0), nullptr) << "the pieces take the place of the texture";
    // Moved 5 pixels right since the layout placed it: every tile follows.
    big->SetRect(15, 20, 0, 0, 1);
    draws().clear();
    ui->DoUI();
    ASSERT_EQ(draws().size(), 6u);
    // Row by row, the width 600 splits into 256 + 256 + 88 and the height 300 into 256 + 44, which
    // makes 3 * 2 = 6 tiles. The texel rectangles count from each tile's own corner, so the third
    // tile, 512 to 600 on the window, reads texels 0 to 88.
    const struct {
        FRect tile;
        FRect texels;
    } expected[] = {
        {{0, 0, 256, 256}, {0, 0, 256, 256}},    {{256, 0, 512, 256}, {0, 0, 256, 256}},
        {{512, 0, 600, 256}, {0, 0, 88, 256}},   {{0, 256, 256, 300}, {0, 0, 256, 44}},
        {{256, 256, 512, 300}, {0, 0, 256, 44}}, {{512, 256, 600, 300}, {0, 0, 88, 44}},
    };
    std::vector<D3D8Handle> pieces;
    for (size_t i = 0; i < 6; ++i) {
        const RecordedDraw& draw = draws()[i];
        ASSERT_EQ(draw.vertices.size(), 4u);
        // Vertex 1 is the upper left corner and vertex 2 the lower right. For the second tile the
        // left edge is 50 + 10 + 256 - 0.5 + 5 = 320.5 and the top is 40 + 20 + 0 - 0.5 = 59.5.
        // The move changed only x, so y has no extra term.
        const FRect& tile = expected[i].tile;
        const FRect& texels = expected[i].texels;
        // Upper left and lower right: parent origin, home position, half-pixel shift, the move.
        EXPECT_FLOAT_EQ(draw.vertices[1].x, 50 + 10 + tile.left - 0.5f + 5) << i;
        EXPECT_FLOAT_EQ(draw.vertices[1].y, 40 + 20 + tile.top - 0.5f) << i;
        EXPECT_FLOAT_EQ(draw.vertices[2].x, 50 + 10 + tile.right - 0.5f + 5) << i;
        EXPECT_FLOAT_EQ(draw.vertices[2].y, 40 + 20 + tile.bottom - 0.5f) << i;
        // Coordinates are divided by the 256 pixels of a piece, not by the size of the picture or
        // the tile. A tile 88 wide ends at u = 88 / 256 = 0.34375.
        EXPECT_FLOAT_EQ(draw.vertices[1].u, texels.left / 256) << i;
        EXPECT_FLOAT_EQ(draw.vertices[1].v, texels.top / 256) << i;
        EXPECT_FLOAT_EQ(draw.vertices[2].u, texels.right / 256) << i;
        EXPECT_FLOAT_EQ(draw.vertices[2].v, texels.bottom / 256) << i;
        EXPECT_EQ(draw.vertices[0].diffuse, 0xFFFFFFFFu);
        pieces.push_back(draw.state.textures[0].texture);
    }
    // The picture has two 256 x 256 pieces (the loader keeps whole pieces only).
    EXPECT_NE(pieces[0], 0u);
    EXPECT_NE(pieces[1], 0u);
    EXPECT_NE(pieces[0], pieces[1]);
    // In both rows the columns 0, 1 and 2 use the pieces 0, 1 and 0, so four of the six tiles
    // repeat a piece already drawn.
    EXPECT_EQ(pieces,
              (std::vector<D3D8Handle>{pieces[0], pieces[1], pieces[0], pieces[0], pieces[1], pieces[0]}));
}

TEST_F(UIPassTest, LargePicturesOnUnlimitedDevicesDrawAsOneQuad) {
    // The picture is wider than 256, which would call for tiles on the limited device. On the
    // fixture's usual device the same path has to end in a single quad.
    useArchive({{"Textures\\big.tga", makeTga(600, 4, 0xFF00FF00)}});
    CinWnd* window = addWindow("w", 0.5f);
    window->SetTextureSize(600, 300, 0);
    window->LoadStateTexture("big.tga", 0);
    ui->DoUI();
    EXPECT_EQ(draws().size(), 1u);
}

TEST_F(UIPassTest, PassLinksTheMarkerFadeTheMapDisplayTheCursorAndTheBattleMusic) {
    // Static, so that the lambda below can reach it without a capture.
    static bool* seenFlag = nullptr;
    UIHooks hooks;
    // The hook gets the address of the manager's own flag and not a copy. The test checks the
    // address and also that the write through it is visible in m_bAttackFade.
    hooks.updateSelectionColorFade = [](bool* attackFade) {
        seenFlag = attackFade;
        *attackFade = false;
    };
    setUIHooks(hooks);
    ui->m_bAttackFade = true;
    struct Map : CWorldMapHudBase {
        void Update() override { ++updates; }
        int updates = 0;
    } map;
    g_pWorldMapHud = &map;
    BackgroundMusic music;
    g_pBgMusic = &music;
    // The first pass runs without a hit, so the request type 0 seen afterwards is the baseline for
    // the second pass.
    g_bCombatThisFrame = 0;
    ui->DoUI();
    EXPECT_EQ(seenFlag, &ui->m_bAttackFade);
    EXPECT_FALSE(ui->m_bAttackFade);
    EXPECT_EQ(map.updates, 1);
    EXPECT_EQ(music.m_iRequestedType, 0) << "no battle music without a hit";

    // The own player was hit this frame: battle music, kept alive 4000 ms.
    g_bCombatThisFrame = 1;
    // Moving the clock gives the second pass a time of its own, so the request time compared below
    // has to come from this pass.
    m_clock.advance(10);
    ui->DoUI();
    EXPECT_EQ(music.m_iRequestedType, MUSIC_TYPE_BATTLE);
    EXPECT_EQ(music.m_dwRequestTime, timeGetTime());
    EXPECT_EQ(map.updates, 2);
    // music is a local object, so the global pointer to it is cleared before it goes out of scope.
    // The pointer to the map is left to TearDown.
    g_bCombatThisFrame = 0;
    g_pBgMusic = nullptr;
}

TEST_F(UIPassTest, TheAnimatedCursorStepsEveryThirtyTwoMillisecondsUnlessLocked) {
    loadCursors();
    // The checks below walk the cursors from index 7 up. A missing one would make a comparison of
    // two null handles pass, so loading is asserted first.
    for (int i = 7; i < kCursorCount; ++i) {
        ASSERT_NE(g_hCursors[i], nullptr) << i;
    }
    // Align the clock to the start of a 128 ms cycle.
    m_clock.advance(128 - (timeGetTime() & 127));
    // Starts from an animated cursor other than the one due. At 0 ms into the cycle the pass must
    // select index 7.
    g_hCursor = g_hCursors[9];
    ui->DoUI();
    EXPECT_EQ(g_hCursor, g_hCursors[7]);
    m_clock.advance(32);
    ui->DoUI();
    EXPECT_EQ(g_hCursor, g_hCursors[8]);
    // Goes from 32 to 96 ms into the cycle, and 96 / 32 = 3 gives index 7 + 3 = 10. Index 9 is
    // passed over, so the frame follows the clock and not the number of passes.
    m_clock.advance(64);
    ui->DoUI();
    EXPECT_EQ(g_hCursor, g_hCursors[10]);
    // Another 32 ms would wrap the cycle round to index 7. With the lock set the cursor stays at
    // 10.
    g_bCursorLock = true;
    m_clock.advance(32);
    ui->DoUI();
    EXPECT_EQ(g_hCursor, g_hCursors[10]);
    g_bCursorLock = false;
    g_hCursor = g_hCursors[3];
    ui->DoUI();
    EXPECT_EQ(g_hCursor, g_hCursors[3]) << "any other cursor is left alone";
    // The current cursor is released before its handle is destroyed, and g_hCursor is cleared
    // afterwards because it still holds a handle that is no longer valid.
    SetCursor(nullptr);
    unloadCursors();
    g_hCursor = nullptr;
}

TEST_F(UIPassTest, TheConstructorReadsTheViewportAndClearsThePointerWindow) {
    // An arbitrary non-null value that the test only compares. It shows that the constructor
    // overwrites the pointer without reading through it.
    g_pMousePointerWnd = reinterpret_cast<CinWnd*>(0x1);
    CUI other(device, &textures());
    EXPECT_EQ(g_pMousePointerWnd, nullptr);
    EXPECT_FLOAT_EQ(other.GetViewportWidth(), 800.0f);
    EXPECT_FLOAT_EQ(other.GetViewportHeight(), 600.0f);
    EXPECT_NE(other.GetUIStateBlock(), 0u);
    EXPECT_EQ(other.GetTextureManager(), &textures());
    // Without a device there is no viewport to ask, so the size stays 0, and the pass must still
    // return 1.
    CUI without(nullptr, nullptr);
    EXPECT_FLOAT_EQ(without.GetViewportWidth(), 0.0f);
    EXPECT_EQ(without.DoUI(), 1);
}

TEST_F(UIPassTest, ToggleShowTwiceReturnsTheFlagAndShowsAccordingly) {
    RecordingModule module;
    EXPECT_TRUE(module.IsVisible());
    module.ToggleShow();
    EXPECT_FALSE(module.IsVisible());
    module.ToggleShow();
    EXPECT_TRUE(module.IsVisible());
    // Each toggle goes through the module's own show and hide calls, so an overriding module is
    // told of the change. The flag alone would leave this log empty.
    EXPECT_EQ(module.own, (std::vector<std::string>{"module hide", "module show"}));
    // The base class has to cope with null: OnValueChanged reports the value as not handled, and
    // Bind and Update only have to return.
    CUIModule plain;
    EXPECT_FALSE(plain.OnValueChanged(nullptr));
    plain.Bind(nullptr);
    plain.Update();
}

// A window is shown when it and every parent are drawn (a slide window among them shown too) and some of
// it lies on the screen; FindShownWindow finds only those.
TEST_F(UIPassTest, AShownWindowIsDrawnWithItsParentsAndOnTheScreen) {
    auto* slide = place(new CSlideWindow("slide", 0, 0, 200, 200, nullptr, nullptr), 0.5f, nullptr);
    CinWnd* inside = addWindow("inside", 0.4f, slide, 10, 10);
    // The viewport is 800 wide, so at x = 5000 the window is visible by its flag but no part of it
    // is on the screen.
    CinWnd* away = addWindow("away", 0.5f, nullptr, 5000, 0);
    CinWnd* hidden = addWindow("hidden", 0.5f);
    hidden->Show(false, false, CinWnd::kNow);
    EXPECT_TRUE(ui->IsWindowShown(slide));
    EXPECT_TRUE(ui->IsWindowShown(inside));
    EXPECT_EQ(ui->FindShownWindow("inside", 1), inside);
    EXPECT_FALSE(ui->IsWindowShown(away));
    EXPECT_EQ(ui->FindShownWindow("away", 1), nullptr);
    EXPECT_FALSE(ui->IsWindowShown(hidden));
    EXPECT_FALSE(ui->IsWindowShown(nullptr));
    // The slide window still visible but no longer shown hides what it holds.
    slide->SetShown(false);
    EXPECT_TRUE(slide->IsVisible());
    EXPECT_FALSE(ui->IsWindowShown(inside));
    EXPECT_EQ(ui->FindShownWindow("inside", 1), nullptr);
}

TEST_F(UIPassTest, AccessorsReturnTheModuleOnlyAsItsBase) {
    auto* computer = new RecordingModule;
    ui->SetModule(UIModuleKind::Computer, computer);
    EXPECT_EQ(ui->GetComputerModule(), computer);
    // The same class as in the computer slot. There it is returned, while the shop accessor gives
    // null because the object is not a shop module. GetModule, which promises only the base class,
    // still returns it.
    ui->SetModule(UIModuleKind::Shop, new RecordingModule);
    EXPECT_EQ(ui->GetShopModule(), nullptr) << "a module of another kind is not a shop";
    EXPECT_NE(ui->GetModule(UIModuleKind::Shop), nullptr);
    EXPECT_EQ(ui->GetOptionsModule(), nullptr);

    // The tooltip of a hovered widget reaches the computer screen.
    struct Typed : CinWnd {
        Typed() : CinWnd("button", 0, 0, 10, 10, nullptr, nullptr) { m_iType = kWndButton; }
    };
    Typed button;
    button.SetTooltip("Press me");
    // The point (5, 5) lies inside the 10 by 10 button. The button was made without a parent or
    // module, so the tooltip has to find the computer screen through the UI manager.
    EXPECT_TRUE(button.OnMouseMove(FPoint{5, 5}));
    EXPECT_EQ(computer->own, (std::vector<std::string>{"module tooltip Press me button"}));
}

TEST_F(UIPassTest, DestructionDeletesTheModulesInItsOrderThenTheWindows) {
    std::vector<std::string> log;
    // The slots are filled in an order that differs from the expected order of deletion, so the
    // result cannot come from the order of insertion.
    const struct {
        UIModuleKind kind;
        const char* name;
    } modules[] = {
        {UIModuleKind::Party, "party"},         {UIModuleKind::Shop, "shop"},
        {UIModuleKind::Chat, "chat"},           {UIModuleKind::Login, "login"},
        {UIModuleKind::Computer, "computer"},   {UIModuleKind::Medic, "medic"},
        {UIModuleKind::Options, "options"},     {UIModuleKind::StatsSwitch, "switch"},
        {UIModuleKind::Inventory, "inventory"}, {UIModuleKind::Missions, "missions"},
    };
    // The medic module owns its root window, which is not in the window list (as the screens' medic
    // module does): the UI manager leaves the root to it. It used to delete the root first, so that the
    // module deleted it a second time.
    struct OwningModule : RecordingModule {
        OwningModule(std::vector<std::string>* log, const char* name)
            : RecordingModule(log, name), m_log(log) {}
        // If the log shows the root as already gone, the destructor only adds a line, so the test
        // fails on the log instead of deleting twice. Otherwise the root's line precedes "medic
        // deleted", because a derived destructor runs before its base's.
        ~OwningModule() override {
            if (std::find(m_log->begin(), m_log->end(), "window medic root") != m_log->end()) {
                m_log->push_back("the root was deleted before its module");
                return;
            }
            delete GetRootWindow();
        }
        std::vector<std::string>* m_log;
    };
    for (const auto& m : modules) {
        ui->SetModule(m.kind, m.kind == UIModuleKind::Medic ? new OwningModule(&log, m.name)
                                                            : new RecordingModule(&log, m.name));
    }
    // The cast is valid because the medic slot was filled above with an OwningModule, which
    // derives from RecordingModule.
    auto* medic = static_cast<RecordingModule*>(ui->GetMedicModule());
    struct NotingWindow : CinWnd {
        NotingWindow(const char* name, std::vector<std::string>* log)
            : CinWnd(name, 0, 0, 1, 1, nullptr, nullptr), m_log(log) {}
        // The name can still be read here, since the CinWnd part is destroyed only after this
        // body.
        ~NotingWindow() override { m_log->push_back(std::string("window ") + GetName()); }
        std::vector<std::string>* m_log;
    };
    medic->setRoot(new NotingWindow("medic root", &log));
    // The pointer window is not added to the list, yet the manager deletes it, before the listed
    // windows, and sets the global back to null.
    g_pMousePointerWnd = new NotingWindow("pointer", &log);
    // The listed windows are deleted from the last to the first, so "second" is expected ahead of
    // "first".
    ui->AddWindow(new NotingWindow("first", &log));
    ui->AddWindow(new NotingWindow("second", &log));
    g_pUI = nullptr;
    ui.reset();
    EXPECT_EQ(log,
              (std::vector<std::string>{"computer deleted", "window medic root", "medic deleted",
                                        "shop deleted", "inventory deleted", "options deleted",
                                        "login deleted", "chat deleted", "switch deleted", "missions deleted",
                                        "party deleted", "window pointer", "window second", "window first"}));
    EXPECT_EQ(g_pMousePointerWnd, nullptr);
}

TEST_F(UIPassTest, RemovedWindowsLeaveTheListInOrderAndAreNotDeleted) {
    CinWnd* a = addWindow("a", 0.5f);
    CinWnd* b = addWindow("b", 0.5f);
    CinWnd* c = addWindow("c", 0.5f);
    // Taking out the middle window shows that the others close up and keep their order. An index
    // past the end then gives null.
    ui->RemoveWindow(b);
    ASSERT_EQ(ui->GetWindowCount(), 2);
    EXPECT_EQ(ui->GetWindow(0), a);
    EXPECT_EQ(ui->GetWindow(1), c);
    EXPECT_EQ(ui->GetWindow(2), nullptr);
    // A removed window belongs to the caller again, so the test deletes it.
    delete b;
}

} // namespace
