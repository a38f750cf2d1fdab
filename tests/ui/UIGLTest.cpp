// The UI pass drawn for real on the OpenGL back end (Mesa, offscreen) and read back: texel-exact
// windows, untextured windows, fades, filtering, the viewport clip and a device loss.

#include "engine/FontCache.h"
#include "platform/d3dx/d3dx8.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"
#include "ui/ArcProgressBar.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ChatWindow.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"
#include "ui/UI.h"
#include "ui/ViewportClip.h"

#include "platform/sys/SysClock.h"

#include <SDL2/SDL_error.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Width and height of the back buffer in pixels. frame() spans its projection over the same 32
// units, so one window unit is one pixel, and at() uses it as the row stride. ClippedWindow's quad
// has 31.5 written into it and must change together with this size.
constexpr UINT kSize = 32;
// The clear colour, which marks a pixel that nothing has drawn on. Its alpha must be 0xFF because
// at() forces that alpha before comparing, and the chat text test works with its blue part, 0x40,
// as 64.
constexpr D3DCOLOR kBackground = 0xFF000040;
// A fixed reading, so that a fade's start computed from it never meets Show's "now".
constexpr uint64_t kClockStart = 60'000'000;

// Each test starts with a fresh device, CUI and font cache, builds its windows, calls frame() and
// compares pixels of the returned picture. The windows are handed to the UI or to a parent window
// and not deleted by the tests, while textures made through texture() are kept in a list and
// released in TearDown. Time comes from a manual clock, so a fade or a slide stands still until a
// test advances it.
class UIGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(glTestWindow(), nullptr) << SDL_GetError();
        useGLBackend();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        params = glTestPresentParameters(kSize, kSize, D3DFMT_A8R8G8B8);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, glTestHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &params, &device),
                  D3D_OK);
        ui = std::make_unique<CUI>(device, nullptr);
        g_pUI = ui.get();
        fonts = std::make_unique<CFontCache>(device);
        g_pFontCache = fonts.get();
    }

    void TearDown() override {
        // The globals are cleared before their owners are destroyed, so neither is left pointing
        // at a dead object. UI, fonts and textures all go before the device, since the device's
        // last Release is expected to return 0 and a reference still held by one of them would
        // show up there.
        g_pUI = nullptr;
        ui.reset();
        g_pFontCache = nullptr;
        fonts.reset();
        for (IDirect3DTexture8* texture : textures) {
            texture->Release();
        }
        // GoogleTest runs TearDown even after an ASSERT has ended SetUp early, so both device and
        // d3d can still be null here.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            d3d->Release();
        }
        d3d8SetBackendFactory(nullptr);
    }

    // Makes a window whose state 0 shows the whole texture, and hooks it in either below the
    // parent or at the top level of the UI. Windows meant to lie in front are given the smaller
    // depth, such as a child at 0.5 over its parent at 0.6.
    CinWnd* window(const char* name, float x, float y, float width, float height, float depth,
                   CinWnd* parent = nullptr) {
        auto* created = new CinWnd(name, x, y, width, height, parent, nullptr);
        created->SetDevice(device);
        created->SetDepth(depth);
        created->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
        if (parent) {
            parent->AddChild(created);
        } else {
            ui->AddWindow(created);
        }
        return created;
    }

    // Released by the fixture.
    IDirect3DTexture8* texture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels) {
        IDirect3DTexture8* created = createTexelTexture(device, width, height, texels);
        if (created) {
            textures.push_back(created);
        }
        return created;
    }

    // One frame as the frame's UI pass runs it: the screen's projection, then CUI::DoUI.
    std::vector<D3DCOLOR> frame() {
        D3DXMATRIX projection;
        D3DXMATRIX identity;
        // Top is 0 and bottom is kSize, so y grows downwards as in window coordinates: y = 0 lands
        // on the upper edge and y = 32 on the lower one. The near and far planes 0 and 1 let a
        // window's depth through unchanged.
        D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, kSize, kSize, 0.0f, 0.0f, 1.0f);
        D3DXMatrixIdentity(&identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_WORLD, &identity);
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        ui->DoUI();
        device->EndScene();
        // The picture is taken from the back buffer after EndScene, and nothing is presented in
        // between.
        return readBackBuffer(device, kSize, kSize);
    }

    // Blending can leave any alpha in the target, so alpha is forced to 0xFF and just the colour
    // counts: 0x7F807F00 reads as 0xFF807F00. The index is not checked, so x and y must lie in 0
    // to 31.
    static D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] | 0xFF000000;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // Kept as a member because the device loss tests hand the same parameters to Reset.
    D3DPRESENT_PARAMETERS params{};
    std::unique_ptr<CUI> ui;
    std::unique_ptr<CFontCache> fonts;
    std::vector<IDirect3DTexture8*> textures;
    // As a member it exists before SetUp creates the UI and until after TearDown has destroyed it.
    ManualClock clock{kClockStart};
};

// Eight by eight texels, each a colour of its own.
std::vector<D3DCOLOR> distinctTexels() {
    std::vector<D3DCOLOR> texels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Red follows the column, green the row and blue their sum, so a shifted, mirrored or
            // transposed picture is noticed. Texel (3, 5) is 0xFF60A080. The largest values are 7
            // * 32 and 14 * 16, both 224, so no channel spills into the next.
            texels.push_back(0xFF000000 |
                             static_cast<D3DCOLOR>((x * 32) << 16 | (y * 32) << 8 | (x + y) * 16));
        }
    }
    return texels;
}

// Eight texels fall on eight pixels, so each pixel has to hit one texel's centre. An offset of
// half a pixel under linear filtering would mix neighbours, which the exact comparison does not
// forgive.
TEST_F(UIGLTest, AWindowTexturedOneToOneAtAnIntegerPositionIsTexelExact) {
    const std::vector<D3DCOLOR> texels = distinctTexels();
    CinWnd* picture = window("picture", 5, 3, 8, 8, 0.5f);
    picture->SetStateTexture(texture(8, 8, texels), 0);
    const std::vector<D3DCOLOR> pixels = frame();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(at(pixels, 5 + x, 3 + y), texels[static_cast<size_t>(y * 8 + x)]) << x << "," << y;
        }
    }
    // The window covers columns 5 to 12 and rows 3 to 10. The four probes lie one pixel beyond its
    // left, right, top and bottom edges.
    EXPECT_EQ(at(pixels, 4, 3), kBackground);
    EXPECT_EQ(at(pixels, 13, 3), kBackground);
    EXPECT_EQ(at(pixels, 5, 2), kBackground);
    EXPECT_EQ(at(pixels, 5, 11), kBackground);
}

TEST_F(UIGLTest, AnUntexturedWindowIsOpaqueWhateverItsVertexAlpha) {
    CinWnd* plain = window("plain", 2, 2, 10, 10, 0.5f);
    // Half alpha on purpose: if it were blended, the red would come out near 0xFF800020, with some
    // of the background's blue in it. Pure red shows that the vertex alpha has no effect.
    plain->SetColor(0x80FF0000);
    const std::vector<D3DCOLOR> pixels = frame();
    EXPECT_TRUE(colorNear(at(pixels, 6, 6), 0xFFFF0000, 1));
    EXPECT_EQ(at(pixels, 12, 6), kBackground);
}

TEST_F(UIGLTest, AChildFadingInHalfwayBlendsHalfOverItsParent) {
    CinWnd* parent = window("parent", 0, 0, 20, 20, 0.6f);
    parent->SetColor(0xFFFF0000);
    CinWnd* child = window("child", 4, 4, 8, 8, 0.5f, parent);
    child->SetColor(0xFF00FF00);
    // Hiding the child first makes the second call a real change from hidden to shown, which
    // starts the fade at the clock's current time. The child has no texture either, yet unlike a
    // plain untextured window it has to blend while it fades.
    child->Show(false, false, CinWnd::kNow);
    child->Show(true, true, CinWnd::kNow);
    clock.advance(125);
    const std::vector<D3DCOLOR> pixels = frame();
    // Alpha 127 of 255: 128 parts of red stay, 127 of green come.
    EXPECT_TRUE(colorNear(at(pixels, 8, 8), 0xFF807F00, 2));
    // A point of the parent outside the child's 4 to 11 square: the child's fade must not thin out
    // the parent.
    EXPECT_TRUE(colorNear(at(pixels, 2, 2), 0xFFFF0000, 1));
}

TEST_F(UIGLTest, SmoothWindowsFilterLinearlyAndOthersTakeTheNearestTexel) {
    // Black and white in a chequer, stretched so that one texel covers 8 x 8 pixels. The border
    // between the two texel columns runs between pixels 7 and 8 of the window, and row 3 lies in
    // the upper texel row, black on the left and white on the right.
    IDirect3DTexture8* twoByTwo = texture(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000});
    CinWnd* point = window("point", 0, 0, 16, 16, 0.5f);
    point->SetStateTexture(twoByTwo, 0);
    CinWnd* smooth = window("smooth", 16, 16, 16, 16, 0.5f);
    smooth->SetStateTexture(twoByTwo, 0);
    smooth->SetSmooth(true);
    const std::vector<D3DCOLOR> pixels = frame();
    // Beside the texel border the point window has only black or white; the smooth one shades.
    EXPECT_EQ(at(pixels, 7, 3), 0xFF000000u);
    EXPECT_EQ(at(pixels, 8, 3), 0xFFFFFFFFu);
    // The same two pixels in the smooth window, which starts at (16, 16). Pixel 7 lies nearer the
    // centre of the black texel than pixel 8 does, so the brightness has to rise from one to the
    // other, with neither reaching plain black or white.
    const D3DCOLOR left = at(pixels, 16 + 7, 16 + 3);
    const D3DCOLOR right = at(pixels, 16 + 8, 16 + 3);
    EXPECT_GT(left & 0xFF, 0x10u);
    EXPECT_LT(left & 0xFF, 0xF0u);
    EXPECT_GT(right & 0xFF, left & 0xFF);
    EXPECT_LT(right & 0xFF, 0xF0u);
}

// A window that draws itself only inside its clipped viewport.
class ClippedWindow : public CinWnd {
public:
    ClippedWindow(float x, float y, float w, float h) : CinWnd("clipped", x, y, w, h, nullptr, nullptr) {}
    // The viewport is state of the device, shared with whatever is drawn next. It is therefore
    // narrowed just around this one quad and put back afterwards, and put back only if the clip
    // call reported that it took effect.
    void Draw() override {
        FRect screen;
        GetScreenRect(screen);
        const bool clipped =
            clipViewportToWindow(m_pDevice, screen.left, screen.top, screen.Width(), screen.Height());
        // A quad over the whole screen: only the window's rectangle may show it.
        const float z = m_fDepth;
        // Direct3D 8 has its pixel centres at whole coordinates, so edges at -0.5 and 31.5 enclose
        // exactly pixels 0 to 31. The corners run bottom left, top left, bottom right, top right,
        // with y pointing down.
        const UIVertex quad[4] = {{-0.5f, 31.5f, z, 0xFF00FF00, 0, 0},
                                  {-0.5f, -0.5f, z, 0xFF00FF00, 0, 0},
                                  {31.5f, 31.5f, z, 0xFF00FF00, 0, 0},
                                  {31.5f, -0.5f, z, 0xFF00FF00, 0, 0}};
        DrawQuad(quad, nullptr);
        if (clipped) {
            restoreViewport(m_pDevice);
        }
    }
};

TEST_F(UIGLTest, NothingIsDrawnOutsideAClippedWindow) {
    auto* clipped = new ClippedWindow(8, 4, 10, 6);
    clipped->SetDevice(device);
    ui->AddWindow(clipped);
    const std::vector<D3DCOLOR> pixels = frame();
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            // Position (8, 4) and size 10 x 6 give columns 8 to 17 and rows 4 to 9. So 60 pixels
            // must be green and the other 964 untouched.
            const bool inside = x >= 8 && x < 18 && y >= 4 && y < 10;
            EXPECT_EQ(at(pixels, x, y), inside ? 0xFF00FF00u : kBackground) << x << "," << y;
        }
    }
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kSize) << "the viewport is back";
}

TEST_F(UIGLTest, AfterADeviceLossThePictureEqualsTheOneBefore) {
    CinWnd* picture = window("picture", 5, 3, 8, 8, 0.5f);
    picture->SetStateTexture(texture(8, 8, distinctTexels()), 0);
    CinWnd* plain = window("plain", 14, 14, 10, 10, 0.4f);
    plain->SetColor(0x80FF0000);
    plain->Show(false, false, CinWnd::kNow);
    // The fade is given a start 125 ms in the past. The manual clock is not advanced in this test,
    // so both frames catch the fade at the same stage and can be compared bit for bit.
    plain->Show(true, true, timeGetTime() - 125);
    CinWnd* blue = window("blue", 20, 2, 6, 6, 0.3f);
    blue->SetColor(0xFF0000FF);
    const std::vector<D3DCOLOR> before = frame();

    // The device is lost: the release gives up the blocks; a pass meanwhile applies nothing stale.
    device->emulateDeviceLoss();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Direct3D 8 refuses a Reset while state blocks still exist, so they are given up here and
    // recorded anew once the Reset has succeeded.
    ui->ReleaseStateBlocks();
    // The pass without state blocks must say so once and print nothing else, hence the comparison
    // with the whole captured text.
    testing::internal::CaptureStderr();
    ui->DoUI();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "CUI::DoUI: no state blocks, drawing with the current states\n");
    device->emulateFocusRegained();
    // A lost device can be reset only after it reports D3DERR_DEVICENOTRESET, which it does here
    // once the focus is back.
    ASSERT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    ui->RecordStateBlocks();

    const std::vector<D3DCOLOR> after = frame();
    // Compares the raw pixels including their alpha, which at() would hide.
    EXPECT_EQ(after, before);
    // Two equally empty frames would pass the comparison above, so one texel of the picture and
    // one pixel of the blue window are checked by value as well.
    EXPECT_EQ(at(after, 5, 3), distinctTexels()[0]);
    EXPECT_TRUE(colorNear(at(after, 22, 4), 0xFF0000FF, 1));
}

TEST_F(UIGLTest, ACaptionedTextButtonFillsItsRectangleAndShowsItsCaptionInTheTextColour) {
    auto* button = new CTextButton("ok", 2, 8, 28, 16, device, "Arial", -11, 0, nullptr, nullptr);
    button->SetText("Ok");
    ui->AddWindow(button);
    const std::vector<D3DCOLOR> pixels = frame();
    int light = 0;
    int text = 0;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            const D3DCOLOR p = at(pixels, x, y);
            const bool inside = x >= 2 && x < 30 && y >= 8 && y < 24;
            if (!inside) {
                EXPECT_EQ(p, kBackground) << x << "," << y;
                continue;
            }
            // The light colour is compared exactly, which works only while the constant has alpha
            // 0xFF, as at() delivers it. The caption gets a tolerance of 24, because the smoothed
            // edges of thin strokes mix the text colour with what lies below.
            light += p == g_dwPanelLightColor ? 1 : 0;
            text += colorNear(p, g_dwPanelTextColor, 24) ? 1 : 0;
        }
    }
    // The rectangle has 28 * 16 = 448 pixels, so more than 224 must be light. Counts are used
    // instead of positions because the caption's shape depends on the font.
    EXPECT_GT(light, 28 * 16 / 2) << "the light colour fills the rectangle";
    EXPECT_GT(text, 4) << "caption pixels in the text colour";
}

TEST_F(UIGLTest, AFramesLinesLieOnTheirExactPixelRowsAndColumns) {
    // A black window behind everything, so that the pixels next to the lines have a known colour.
    window("under", 0, 0, 32, 32, 0.9f)->SetColor(0xFF000000);
    ui->AddWindow(new CFrame("frame", 4, 6, 20, 16, device, "Arial", 7, 0, nullptr, nullptr));
    const std::vector<D3DCOLOR> pixels = frame();
    const D3DCOLOR line = g_dwPanelLineColor;
    // The far lines lie at position plus size, column 4 + 20 = 24 and row 6 + 16 = 22, one past
    // the last pixel a filled window of that size would cover. The black neighbours on the inner
    // side show that a line is one pixel thick. Both loops stay clear of the corners, which are
    // not asserted.
    for (int y = 8; y < 20; ++y) {
        EXPECT_EQ(at(pixels, 4, y), line) << "left, row " << y;
        EXPECT_EQ(at(pixels, 24, y), line) << "right, row " << y;
        EXPECT_EQ(at(pixels, 5, y), 0xFF000000u) << y;
        EXPECT_EQ(at(pixels, 23, y), 0xFF000000u) << y;
    }
    for (int x = 6; x < 22; ++x) {
        EXPECT_EQ(at(pixels, x, 6), line) << "top, column " << x;
        EXPECT_EQ(at(pixels, x, 22), line) << "bottom, column " << x;
        EXPECT_EQ(at(pixels, x, 7), 0xFF000000u) << x;
        EXPECT_EQ(at(pixels, x, 21), 0xFF000000u) << x;
    }
}

TEST_F(UIGLTest, ATexturedButtonShowsItsPressedPictureAfterAPress) {
    auto* button = new CButton("button", 8, 8, 8, 8, nullptr, nullptr);
    button->SetDevice(device);
    button->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    button->SetStateTexCoords(FRect{0, 0, 1, 1}, 1);
    // One solid colour for each state, so the colour alone tells which state was drawn, whatever
    // the filtering does.
    button->SetStateTexture(texture(2, 2, std::vector<D3DCOLOR>(4, 0xFFFF0000)), 0);
    button->SetStateTexture(texture(2, 2, std::vector<D3DCOLOR>(4, 0xFF00FF00)), 1);
    ui->AddWindow(button);
    std::vector<D3DCOLOR> pixels = frame();
    EXPECT_EQ(at(pixels, 10, 10), 0xFFFF0000u);
    // One pixel higher than its rectangle.
    EXPECT_EQ(at(pixels, 10, 7), 0xFFFF0000u);
    // Moved up by one, the picture covers rows 7 to 14. Row 15 still belongs to the button's
    // rectangle but stays background.
    EXPECT_EQ(at(pixels, 10, 15), kBackground);
    ASSERT_TRUE(button->OnLButtonDown(FPoint{10, 10}));
    pixels = frame();
    EXPECT_EQ(at(pixels, 10, 10), 0xFF00FF00u);
}

TEST_F(UIGLTest, ATexturedBarUncoversItsPictureWithoutStretchingIt) {
    // Twenty columns, each its own colour.
    std::vector<D3DCOLOR> texels;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 20; ++x) {
            // Red climbs by 12 per column from 0 to 228 while blue falls from 255 to 27, and green
            // stays at 0x40. Neighbouring columns are far enough apart for the tolerance of 2 to
            // tell a half-and-half mix from either of them.
            texels.push_back(0xFF000000 | static_cast<D3DCOLOR>((x * 12) << 16 | 0x4000 | (255 - x * 12)));
        }
    }
    auto* bar = new CProgressBar("bar", 2, 4, 20, 8, nullptr, nullptr);
    bar->SetDevice(device);
    bar->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    bar->SetStateTexture(texture(20, 4, texels), 0);
    // Position 30 uncovers 6 of the 20 columns, pixels 2 to 7, which is why column 8 must already
    // be background.
    bar->SetPosition(30);
    ui->AddWindow(bar);
    const std::vector<D3DCOLOR> pixels = frame();
    // The bar sets no filter of its own: the UI block's linear filtering samples each pixel centre on
    // the edge between two texels (no half-pixel shift), so pixel x shows texels x - 1 and x half each.
    // A stretched picture would show texels about 3.3 x apart.
    for (int x = 1; x < 6; ++x) {
        const D3DCOLOR a = texels[static_cast<size_t>(x - 1)];
        const D3DCOLOR b = texels[static_cast<size_t>(x)];
        // For x = 1 the texels 0xFF0040FF and 0xFF0C40F3 average to 0xFF0640F9. The loop begins at
        // 1 because pixel 0 has no left neighbour inside the picture.
        const D3DCOLOR half = 0xFF000000 | ((((a >> 16) & 0xFF) + ((b >> 16) & 0xFF)) / 2) << 16 | 0x4000 |
                              (((a & 0xFF) + (b & 0xFF)) / 2);
        EXPECT_TRUE(colorNear(at(pixels, 2 + x, 6), half, 2)) << x;
    }
    EXPECT_EQ(at(pixels, 8, 6), kBackground);
    EXPECT_EQ(at(pixels, 1, 6), kBackground);
}

TEST_F(UIGLTest, ASlideAtItsMidpointIsDrawnAtTheMidpointsPixels) {
    auto* slide = new CSlideWindow("slide", 0, 4, 8, 8, nullptr, nullptr);
    slide->SetDevice(device);
    slide->SetColor(0xFF00FF00);
    slide->SetSecondPositionX(16);
    slide->SetTransitionTime(10.0f);
    ui->AddWindow(slide);
    slide->Transit();
    // Half of the transition: between x = 0 and x = 16 the window stands at 8 and, being 8 wide,
    // covers columns 8 to 15.
    clock.advance(100);
    const std::vector<D3DCOLOR> pixels = frame();
    for (int x = 8; x < 16; ++x) {
        EXPECT_EQ(at(pixels, x, 8), 0xFF00FF00u) << x;
    }
    EXPECT_EQ(at(pixels, 7, 8), kBackground);
    EXPECT_EQ(at(pixels, 16, 8), kBackground);
}

} // namespace

// A line of green text over the dark blue background: each pixel of the glyph blends green over the
// background by the coverage's top four bits; the managed tiles survive a device loss.
TEST_F(UIGLTest, ChatTextIsGreenOverTheBackgroundByItsCoverageAndSurvivesADeviceLoss) {
    const FRect rect{0, 0, 100, 20};
    auto* box = new CTextBoxScrollBar("TextArea", &rect, device, nullptr, nullptr);
    box->SetDepth(0.5f);
    box->SetScrollBarShown(false);
    box->SetInteractive(false);
    ui->AddWindow(box);
    TextBoxStyle green{};
    // The style is read first and written back with just the colour replaced, so its other
    // settings stay as they were.
    box->GetStyle(1, &green);
    green.color = 0xFF00FF00;
    box->SetStyle(1, &green);
    // Two pieces without a line break between them must join on one line, so the M is expected
    // where the advance of the W ends.
    box->AddText("W", 1, 0);
    box->AddText("M\n", 1, 0);
    const std::vector<D3DCOLOR> before = frame();

    const GlyphPicture& glyphs = box->GetGlyphs();
    const int lineHeight = glyphs.LineHeight();
    int strong = 0;
    for (const char letter : {'W', 'M'}) {
        const GlyphRect& glyph = glyphs.Rect(static_cast<uint8_t>(letter));
        const int left = letter == 'W' ? 0 : glyphs.Advance('W');
        for (int gy = 0; gy < lineHeight; ++gy) {
            for (int gx = 0; gx < glyph.Width() && left + gx < static_cast<int>(kSize); ++gx) {
                // Dropping the low four bits leaves 0 to 15, scaled to 0 to 1. Coverage 0x9A
                // becomes 9 / 15 = 0.6, which gives green 153 and blue 64 * 0.4, rounded to 26.
                const float alpha =
                    static_cast<float>(glyphs.Coverage(glyph.left + gx, glyph.top + gy) >> 4) / 15.0f;
                const auto g = static_cast<D3DCOLOR>(255.0f * alpha + 0.5f);
                const auto b = static_cast<D3DCOLOR>(64.0f * (1.0f - alpha) + 0.5f);
                // The line sits at the bottom of the 20 pixel high box, so its first row is 20
                // minus the line height.
                const D3DCOLOR pixel = at(before, left + gx, 20 - lineHeight + gy);
                EXPECT_TRUE(colorNear(pixel, 0xFF000000 | g << 8 | b, 2))
                    << letter << " " << gx << "," << gy << " " << std::hex << pixel;
                // Counts coverage steps 14 and 15. Without enough of them the loop could pass on
                // glyphs that are blank.
                strong += alpha > 0.9f ? 1 : 0;
            }
        }
    }
    EXPECT_GT(strong, 5);
    // Above the line and right of the text: the background.
    EXPECT_EQ(at(before, 2, 20 - lineHeight - 2), kBackground);
    EXPECT_EQ(at(before, 2, 25), kBackground);

    device->emulateDeviceLoss();
    ui->ReleaseStateBlocks();
    device->emulateFocusRegained();
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    ui->RecordStateBlocks();
    EXPECT_EQ(frame(), before);
}

// The colour schemes give text boxes the dark panel text colour: the glyphs keep their style's colour
// all the same (the window colour does not tint the tiles).
TEST_F(UIGLTest, ChatTextKeepsItsStyleColourWhateverTheWindowColour) {
    const FRect rect{0, 0, 100, 20};
    auto* box = new CTextBoxScrollBar("TextArea", &rect, device, nullptr, nullptr);
    box->SetDepth(0.5f);
    box->SetScrollBarShown(false);
    box->SetInteractive(false);
    // If this colour were multiplied in, the style's red of 255 would shrink to 0x14, or 20, and
    // no pixel would come near the expected red.
    box->SetColor(0xFF141B12);
    ui->AddWindow(box);
    TextBoxStyle red{};
    box->GetStyle(2, &red);
    red.color = 0xFFFF0000;
    box->SetStyle(2, &red);
    box->AddText("MMMM\n", 2, 0);
    const std::vector<D3DCOLOR> pixels = frame();
    int red255 = 0;
    for (const D3DCOLOR pixel : pixels) {
        red255 += colorNear(pixel, 0xFFFF0000, 2) ? 1 : 0;
    }
    EXPECT_GT(red255, 5) << "fully covered glyph pixels in the style's red";
}

// The pixels of a frame that differ from the background inside and outside a rectangle.
struct Lit {
    int inside = 0;
    int outside = 0;
};

// Right and bottom are exclusive. Given the whole screen, everything lit counts as inside.
Lit litPixels(const std::vector<D3DCOLOR>& pixels, int left, int top, int right, int bottom) {
    Lit lit;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            if ((pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] | 0xFF000000) ==
                kBackground) {
                continue;
            }
            const bool in = x >= left && x < right && y >= top && y < bottom;
            (in ? lit.inside : lit.outside) += 1;
        }
    }
    return lit;
}

TEST_F(UIGLTest, TheCaretBlinksByItsHalfCycle) {
    auto* edit = new CEditBox("edit", 6, 4, 20, 16, nullptr, 0, nullptr);
    edit->SetDevice(device);
    edit->SetDepth(0.5f);
    edit->SetFont("Arial", -11);
    // The caret's timer runs on drawn frames: the clock is not advanced here, and each frame()
    // adds 0.1. An extra frame() before or inside the loop would shift the expected pattern.
    edit->SetCursorCycleTime(0.4f);
    ui->AddWindow(edit);
    edit->Activate();
    // Frames with the caret timer at 0.1, 0.2, 0.3 and 0.4: the half cycle 0.2 shows it in the second
    // and third.
    std::vector<int> lit;
    for (int frameIndex = 0; frameIndex < 4; ++frameIndex) {
        lit.push_back(litPixels(frame(), 0, 0, kSize, kSize).inside);
    }
    // The box has no text, so the caret is the only thing that can light a pixel and a count of 0
    // means that it is hidden.
    EXPECT_EQ(lit[0], 0) << lit[0] << " " << lit[1] << " " << lit[2] << " " << lit[3];
    EXPECT_GT(lit[1], 2);
    EXPECT_EQ(lit[2], lit[1]);
    EXPECT_EQ(lit[3], 0);
    edit->Deactivate();
    EXPECT_EQ(litPixels(frame(), 0, 0, kSize, kSize).inside, 0);
}

TEST_F(UIGLTest, AScrolledTextNeverDrawsOutsideItsBox) {
    auto* edit = new CEditBox("edit", 4, 6, 22, 14, nullptr, 0, nullptr);
    edit->SetDevice(device);
    edit->SetDepth(0.5f);
    edit->SetFont("Arial", -11);
    ui->AddWindow(edit);
    edit->SetText("MMMM WWWW MMMM WWWW MMMM WWWW MMMM");
    // The text must wrap into more lines than the 14 pixel high box can show, or scrolling would
    // prove nothing.
    ASSERT_GT(edit->GetLineCount(), 3);
    for (int scroll : {0, 5, 13, 40}) {
        // The steps add up, asking for offsets of 0, 5, 18 and 58. The number printed on a failure
        // is the step and not the total.
        edit->ScrollDown(scroll);
        const Lit lit = litPixels(frame(), 4, 6, 26, 20);
        EXPECT_GT(lit.inside, 0) << scroll;
        EXPECT_EQ(lit.outside, 0) << scroll;
    }
}

// A read-only display scrolled a few pixels short of or past a line draws its text as scrolled to that
// line: its first line shows whole, never cut through at the top.
TEST_F(UIGLTest, AScrolledDisplayBeginsWithAWholeLine) {
    constexpr int kLeft = 2;
    constexpr int kWidth = 30;
    auto* edit = new CEditBox("display", kLeft, 1, kWidth, 30, nullptr, 0, nullptr);
    edit->SetDevice(device);
    edit->SetDepth(0.5f);
    edit->SetFont("Arial", -11);
    edit->SetEditable(false);
    ui->AddWindow(edit);
    edit->SetText("M\nW\nA\nV\nM\nW\nA\nV\nM\nW");
    const int line = edit->GetFontObject()->getLineHeight();
    // The offsets tried below reach 4 pixels past a line. With a line of at least 9 pixels that is
    // less than half of it, so the nearest line is still the intended one.
    ASSERT_GT(line, 8);
    ASSERT_TRUE(edit->GetScrollBar()->IsNeeded());
    // The text's columns, left of the scroll bar's strip (the thumb moves with every pixel).
    const auto textColumns = [&] {
        const std::vector<D3DCOLOR> pixels = frame();
        std::vector<D3DCOLOR> text;
        for (int y = 0; y < static_cast<int>(kSize); ++y) {
            for (int x = kLeft; x < kLeft + kWidth - 15; ++x) {
                text.push_back(at(pixels, x, y));
            }
        }
        return text;
    };
    frame();
    for (int first : {1, 2, 3}) {
        SCOPED_TRACE(first);
        edit->ScrollDown(first * line);
        const std::vector<D3DCOLOR> whole = textColumns();
        // Makes sure that the reference picture holds some text, since two blank pictures would
        // also be equal.
        ASSERT_GT(std::count_if(whole.begin(), whole.end(), [](D3DCOLOR c) { return c != kBackground; }), 20);
        edit->ScrollUp(first * line);
        frame();
        for (int past : {-3, 2, 4}) {
            SCOPED_TRACE(past);
            // With a line height of 14 and first = 2, the reference is taken at 28 and the offsets
            // 25, 30 and 32 must look just like it. Scrolling back by the same amount afterwards
            // lets the next case start from the top again.
            edit->ScrollDown(first * line + past);
            EXPECT_EQ(textColumns(), whole);
            edit->ScrollUp(first * line + past);
            frame();
        }
    }
}

TEST_F(UIGLTest, AHalfFullArcGaugeIsTexturedUpToTheMiddleAngleAndBlackBeyond) {
    auto* gauge = new CArcProgressBar("gauge", 0, 0, 32, 32, nullptr, nullptr);
    gauge->SetDevice(device);
    gauge->SetDepth(0.5f);
    gauge->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    // A single texel, so the colour does not depend on how the texture is laid over the arc.
    gauge->SetStateTexture(texture(1, 1, {0xFFFF0000}), 0);
    ui->AddWindow(gauge);
    // From the left edge over the top to the right edge; half the value reaches straight up.
    gauge->setStartAngle(180);
    gauge->setEndAngle(0);
    // Half of the sweep from 180 down to 0 degrees ends at 90. Seen from the centre (16, 16),
    // pixel (14, 3) lies at about 99 degrees and (18, 3) at about 81, so these two probes enclose
    // the boundary closely.
    gauge->setPosition(50, 100);
    const std::vector<D3DCOLOR> pixels = frame();
    EXPECT_EQ(at(pixels, 8, 8), 0xFFFF0000u) << "at 135 degrees: textured";
    EXPECT_EQ(at(pixels, 14, 3), 0xFFFF0000u) << "just left of 90 degrees";
    EXPECT_EQ(at(pixels, 24, 8), 0xFF000000u) << "at 45 degrees: black";
    EXPECT_EQ(at(pixels, 18, 3), 0xFF000000u) << "just right of 90 degrees";
    EXPECT_EQ(at(pixels, 16, 26), kBackground) << "below the sweep";
}

TEST_F(UIGLTest, ATurnedArcSlideWindowLandsWhereItsMatrixPutsIt) {
    auto* panel = new CArcSlideWindow("panel", 8, 8, 8, 4, nullptr, nullptr);
    panel->SetDevice(device);
    panel->SetDepth(0.5f);
    panel->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    panel->SetStateTexture(texture(2, 1, {0xFFFF0000, 0xFF00FF00}), 0);
    panel->SetRotationPoint(0, 0);
    panel->SetAngle1(90);
    ui->AddWindow(panel);
    // Turned by 90 degrees about its top-left corner (8, 8): (x, y) of the window lands at (8 - y, 8 + x).
    const std::vector<D3DCOLOR> pixels = frame();
    // Pixel (6, 10) comes from window point (2, 2) and (6, 14) from (6, 2). These are the centres
    // of the two texels, each 4 pixels wide, so filtering leaves their colours unmixed. Pixel (6,
    // 17) would need x = 9, beyond the width of 8.
    EXPECT_EQ(at(pixels, 6, 10), 0xFFFF0000u) << "the left half";
    EXPECT_EQ(at(pixels, 6, 14), 0xFF00FF00u) << "the right half";
    EXPECT_EQ(at(pixels, 10, 9), kBackground) << "nothing where it rests unturned";
    EXPECT_EQ(at(pixels, 6, 17), kBackground);
    D3DXMATRIX world;
    panel->RotatedWorld(&world);
    D3DXVECTOR3 corner;
    // The same rule checked on the matrix itself: the far corner (8, 4) goes to (8 - 4, 8 + 8) =
    // (4, 16).
    const D3DXVECTOR3 farCorner(8.0f, 4.0f, 0.0f);
    D3DXVec3TransformCoord(&corner, &farCorner, &world);
    EXPECT_NEAR(corner.x, 4.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 16.0f, 1e-4f);
}

TEST_F(UIGLTest, AnIconIsTintedByThePanelColourAndItsFrameDrawsOverIt) {
    auto* list = new CListView("list", 0, 0, 32, 32, nullptr, nullptr);
    list->SetDevice(device);
    list->SetDepth(0.5f);
    list->SetElementSize(12, 12);
    // The list places the icon itself: the space of 4 puts it at (4, 4), although it was created
    // at (0, 0).
    list->SetElementSpace(4);
    ui->AddWindow(list);
    auto* icon = new CItemIcon("icon", 0, 0, 12, 12, list, nullptr);
    icon->SetDevice(device);
    icon->SetDepth(0.49f);
    icon->SetStateTexture(texture(4, 4, std::vector<D3DCOLOR>(16, 0xFFFF8040)), 0);
    icon->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    ASSERT_TRUE(list->AddIcon(icon));
    // The frame: 16 x 16, two opaque white texels around a clear middle.
    std::vector<D3DCOLOR> ring;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The rim takes texels 0, 1, 14 and 15, which leaves a clear middle of 12 x 12, the
            // size of the icon. The rim is white so that the highlight colour comes out unchanged.
            ring.push_back(x < 2 || y < 2 || x > 13 || y > 13 ? 0xFFFFFFFF : 0x00000000);
        }
    }
    auto* selection = new CinWnd("frame", 0, 0, 16, 16, nullptr, nullptr);
    selection->SetStateTexture(texture(16, 16, ring), 0);
    selection->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    list->SetSelectionWnd(selection);
    icon->SetHighlightColor(0xFF00FF00);
    icon->SetMarked(true);
    const std::vector<D3DCOLOR> pixels = frame();
    // The icon at (4, 4) to (16, 16): the picture times the panel colour.
    const D3DCOLOR tinted = 0xFF000000 | ((0xFF * ((g_dwPanelColor >> 16) & 0xFF) / 255) << 16) |
                            ((0x80 * ((g_dwPanelColor >> 8) & 0xFF) / 255) << 8) |
                            (0x40 * (g_dwPanelColor & 0xFF) / 255);
    const D3DCOLOR centre = at(pixels, 10, 10);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((centre >> shift) & 0xFF), static_cast<int>((tinted >> shift) & 0xFF), 2)
            << std::hex << centre;
    }
    // The frame from (2, 2) to (18, 18), its rim in the highlight colour.
    EXPECT_EQ(at(pixels, 2, 10), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 17, 10), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 5, 5), centre) << "the frame's clear middle shows the icon";
    // Column and row 25 lie outside both the icon and its frame, so the list's own colour must be
    // seen there.
    EXPECT_EQ(at(pixels, 25, 25), g_dwPanelColor | 0xFF000000) << "the list's quad";
}

TEST_F(UIGLTest, ADimmedListIsCoveredByOpaqueGrey) {
    auto* list = new CListView("list", 0, 0, 32, 32, nullptr, nullptr);
    list->SetDevice(device);
    list->SetDepth(0.5f);
    list->SetElementSize(24, 24);
    ui->AddWindow(list);
    auto* icon = new CItemIcon("icon", 0, 0, 24, 24, list, nullptr);
    icon->SetDevice(device);
    icon->SetDepth(0.49f);
    ASSERT_TRUE(list->AddIcon(icon));
    list->SetDimmed(true);
    const std::vector<D3DCOLOR> pixels = frame();
    // One point beside the icon at each end of the list and one on the icon, whose depth puts it
    // in front of the list. All three must show the same grey, with nothing of the colours below
    // mixed in.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{10, 10}, std::pair{30, 30}}) {
        EXPECT_EQ(at(pixels, x, y), 0xFF555555u) << x << "," << y;
    }
}
