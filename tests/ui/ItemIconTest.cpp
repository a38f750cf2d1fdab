// The item icon: its texts and limits, its alpha by value and by progress, the fixed alpha, the first
// render ending its fade, what it draws (the quad, the selection frame around it, the count over its
// background) and its mouse events (null back end).

#include "UITestDevice.h"

#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Notes the presses and activations of its icons.
class IconOwner : public CUIModule {
public:
    // The log is borrowed, so it must outlive this module. The icon's name closes each entry,
    // which lets a test tell which icon sent it.
    explicit IconOwner(std::vector<std::string>* log) : m_log(log) {}
    void OnPress(CinWnd* icon) override { m_log->push_back(std::string("owner press ") + icon->GetName()); }
    void OnItemActivate(CinWnd* icon) override {
        m_log->push_back(std::string("owner activate ") + icon->GetName());
    }

private:
    std::vector<std::string>* m_log;
};

class ItemIconTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // Real clocks stand far from 0: the first render ends the icon's starting fade.
        m_clock.advance(100000);
    }
    // Makes a 32 by 32 icon at (100, 100), so its right and bottom edges lie at 132, and places it
    // at depth 0.5; the drawing tests count on these numbers. A test that deletes such an icon
    // takes it out of the UI first.
    CItemIcon* icon(CUIModule* owner = nullptr) {
        auto* created = new CItemIcon("icon", 100, 100, 32, 32, nullptr, owner);
        created->SetDevice(device);
        return place(created, 0.5f, nullptr);
    }
    // The icon's alpha reaches the device through the texture factor. Alpha is its top byte, so
    // the tests shift the value right by 24 before they compare.
    static D3DCOLOR factorOf(const RecordedDraw& draw) {
        return draw.state.renderStates[D3DRS_TEXTUREFACTOR];
    }

    // Declared before the owner, which keeps its address: members are destroyed in reverse order,
    // so the log outlives the owner.
    std::vector<std::string> events;
    IconOwner owner{&events};
};

TEST_F(ItemIconTest, DefaultsAndTextsCutToTheirFields) {
    auto* parent = new CinWnd("parent", 0, 0, 100, 100, nullptr, nullptr);
    place(parent, 0.9f, nullptr);
    // A local icon works here because the parent's child list never holds it, so the parent has
    // nothing to delete once the icon has left its scope.
    CItemIcon child("child", 0, 0, 32, 32, parent, nullptr);
    EXPECT_EQ(child.GetParent(), parent);
    EXPECT_EQ(parent->GetChildCount(), 0) << "an icon does not join its parent's children";
    EXPECT_EQ(child.GetType(), kWndItemIcon);
    EXPECT_EQ(child.GetData(), -1);
    EXPECT_EQ(child.GetHighlightColor(), 0xFF7CA070u);
    EXPECT_TRUE(child.IsFading());
    EXPECT_EQ(child.GetFadeColor(), 0xFF000000u);
    // Longer than every limit: the title and the description keep 2047 characters, the count text
    // 255, and the rest is cut off.
    const std::string longText(3000, 'x');
    child.SetTitle(longText.c_str());
    child.SetDescription(longText.c_str());
    child.SetCountText(longText.c_str());
    EXPECT_EQ(std::strlen(child.GetTitle()), 2047u);
    EXPECT_EQ(std::strlen(child.GetDescription()), 2047u);
    EXPECT_EQ(std::strlen(child.GetCountText()), 255u);
    child.SetTitle(nullptr);
    EXPECT_STREQ(child.GetTitle(), "");
    testing::internal::CaptureStderr();
    child.Flash();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "FLASH is taken silently";
}

TEST_F(ItemIconTest, AlphaByValueAndByProgress) {
    CItemIcon* i = icon();
    // Alpha is the fraction times 255, cut down to a whole number: 0.5 gives 127 (0x7F), and 250
    // of 1000 gives 63 (0x3F). An empty span counts as finished instead of dividing by zero. In
    // the wrap case the span from 0xFFFFFFFC to 4 is 8 long in 32-bit arithmetic, and time 0 is 4
    // into it, so half.
    const struct {
        const char* what;
        std::function<void(CItemIcon&)> set;
        D3DCOLOR fade;
    } cases[] = {
        {"half", [](CItemIcon& c) { c.SetAlpha(0.5f); }, 0x7F000000},
        {"above 1", [](CItemIcon& c) { c.SetAlpha(3.0f); }, 0xFF000000},
        {"below 0", [](CItemIcon& c) { c.SetAlpha(-1.0f); }, 0x00000000},
        {"now at the start", [](CItemIcon& c) { c.SetAlphaByProgress(1000, 1000, 2000); }, 0x00000000},
        {"a quarter", [](CItemIcon& c) { c.SetAlphaByProgress(1250, 1000, 2000); }, 0x3F000000},
        {"past the end", [](CItemIcon& c) { c.SetAlphaByProgress(5000, 1000, 2000); }, 0xFF000000},
        {"before the start", [](CItemIcon& c) { c.SetAlphaByProgress(900, 1000, 2000); }, 0x00000000},
        {"an empty span is over", [](CItemIcon& c) { c.SetAlphaByProgress(1000, 1000, 1000); }, 0xFF000000},
        {"across the clock's wrap", [](CItemIcon& c) { c.SetAlphaByProgress(0, 0xFFFFFFFC, 4); }, 0x7F000000},
    };
    // The cases share one icon, so each setter must fully replace the alpha left by the case
    // before it.
    for (const auto& c : cases) {
        c.set(*i);
        EXPECT_EQ(i->GetFadeColor(), c.fade) << c.what;
    }
}

TEST_F(ItemIconTest, RenderingEndsTheFirstFadeAndMixesTheFixedAlpha) {
    CItemIcon* i = icon();
    i->Render();
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(factorOf(draws()[0]) >> 24, 0xFFu) << "the first render ends the fade at full alpha";
    EXPECT_FALSE(i->IsFading());
    EXPECT_EQ(i->GetFadeColor(), 0xFFFFFFFFu);
    // Only the top byte, 0x40, is compared; the colour bytes are there to show that they do not
    // disturb the alpha.
    i->SetFixedAlpha(true, 0x40123456);
    i->Render();
    EXPECT_EQ(factorOf(draws()[1]) >> 24, 0x40u);
    // Fading in, the lower of the fade and the fixed alpha.
    i->Show(false, false, CinWnd::kNow);
    // Showing the icon again with a fade starts a new one at the present clock time, which the
    // steps below advance by hand.
    i->Show(true, true, CinWnd::kNow);
    // 50 is a fifth of the fade, so the whole fade takes 250. A fifth of 255 is 51 (0x33), which
    // is below the fixed 0x40 and wins.
    m_clock.advance(50);
    i->Render();
    EXPECT_EQ(factorOf(draws()[2]) >> 24, 0x33u) << "a fifth of the way in";
    // Now 200 of 250 have passed and the fade alone would give 204 (0xCC), so the fixed 0x40 is
    // the lower one.
    m_clock.advance(150);
    i->Render();
    EXPECT_EQ(factorOf(draws()[3]) >> 24, 0x40u);
    // At 300 the fade's 250 are over, and this render is the one that ends it.
    m_clock.advance(100);
    i->Render();
    EXPECT_FALSE(i->IsFading());
    i->SetFixedAlpha(false, 0);
    i->SetAlphaByProgress(1250, 1000, 2000);
    i->Render();
    EXPECT_EQ(factorOf(draws()[5]) >> 24, 0x3Fu) << "without a fade the fade colour is used as it is";
    // A hidden icon records no draw, so the count stays at the six made so far.
    i->Show(false, false, CinWnd::kNow);
    i->Render();
    EXPECT_EQ(draws().size(), 6u);
}

TEST_F(ItemIconTest, TheQuadIsTintedWithThePanelColourAndTheFrameCentredInFront) {
    CItemIcon* i = icon();
    useArchive({{"Textures\\frame.tga", makeTga(8, 8, 0xFF00FF00)}});
    // The icon only borrows the frame. The test keeps ownership, so an icon that deleted its frame
    // would delete it twice.
    auto frame = std::make_unique<CinWnd>("frame", 0, 0, 40, 40, nullptr, nullptr);
    frame->SetDevice(device);
    frame->LoadStateTexture("frame.tga", 0);
    frame->SetStateTexCoords(FRect{0, 0, 1, 1}, 0);
    i->SetSelectionFrame(frame.get());
    i->SetHighlightColor(0xFF112233);
    i->Draw();
    ASSERT_EQ(draws().size(), 1u) << "not marked: no frame";
    EXPECT_EQ(draws()[0].vertices[1].x, 99.5f);
    EXPECT_EQ(draws()[0].vertices[1].y, 99.5f);
    // The quad takes just the colour bytes of the panel colour; its alpha is forced to 0xFF, since
    // the fade travels in the texture factor.
    EXPECT_EQ(draws()[0].vertices[0].diffuse, (0xFF000000 | (g_dwPanelColor & 0xFFFFFF)));
    i->SetMarked(true);
    draws().clear();
    i->Draw();
    ASSERT_EQ(draws().size(), 2u);
    // The frame is 8 larger than the icon each way, so it starts 4 before it: 100 - 4 - 0.5 =
    // 95.5, and 40 further on is 135.5. Its depth is 0.001 less than the icon's, which puts it in
    // front.
    const RecordedDraw& f = draws()[1];
    EXPECT_EQ(f.vertices[1].x, 95.5f);
    EXPECT_EQ(f.vertices[1].y, 95.5f);
    EXPECT_EQ(f.vertices[2].x, 135.5f);
    EXPECT_EQ(f.vertices[2].y, 135.5f);
    EXPECT_FLOAT_EQ(f.vertices[0].z, 0.499f);
    EXPECT_EQ(f.vertices[0].diffuse, 0xFF112233u);
    EXPECT_NE(f.state.textures[0].texture, 0u);
    EXPECT_EQ(factorOf(f), 0xFFFFFFFFu);
}

TEST_F(ItemIconTest, ACountDrawsOverItsBackgroundAndAnEmptyOneNothing) {
    CItemIcon* i = icon();
    i->CreateCountText("Arial", 9);
    ASSERT_NE(i->GetCountTextWindow(), nullptr);
    EXPECT_STREQ(i->GetCountTextWindow()->GetName(), "icontext");
    EXPECT_EQ(i->GetCountTextWindow()->GetParent(), i);
    i->Draw();
    EXPECT_EQ(draws().size(), 1u) << "an empty count: neither background nor text";
    i->SetCountText("12");
    draws().clear();
    i->Draw();
    // Three draws in a fixed order: the icon's quad, the untextured background, then the text.
    ASSERT_EQ(draws().size(), 3u);
    float width = 0.0f;
    float height = 0.0f;
    i->GetCountTextWindow()->GetTextExtent(&width, &height);
    ASSERT_GT(width, 0.0f);
    const RecordedDraw& back = draws()[1];
    EXPECT_EQ(back.state.textures[0].texture, 0u);
    // The background ends at the icon's right edge, 100 + 32 = 132, and starts 2 to the left of
    // the text. Unlike the quad, it keeps the alpha of the panel colour.
    EXPECT_FLOAT_EQ(back.vertices[1].x, 132.0f - width - 2.0f);
    EXPECT_FLOAT_EQ(back.vertices[1].y, 132.0f - height);
    EXPECT_FLOAT_EQ(back.vertices[2].x, 132.0f);
    EXPECT_EQ(back.vertices[0].diffuse, g_dwPanelColor);
    FRect text;
    i->GetCountTextWindow()->GetRect(text);
    EXPECT_FLOAT_EQ(text.left, 132.0f - width);
    EXPECT_EQ(i->GetCountTextWindow()->GetParent(), i) << "the parent comes back after the draw";
    // One label shared between icons; the icon that shares it does not delete it.
    CItemIcon* other = icon();
    other->SetCountTextWindow(i->GetCountTextWindow());
    ui->RemoveWindow(other);
    delete other;
    EXPECT_STREQ(i->GetCountTextWindow()->GetName(), "icontext");
}

TEST_F(ItemIconTest, MouseEventsGoToTheOwner) {
    ui->SetModule(UIModuleKind::Computer, new RecordingModule(&events, "computer"));
    CItemIcon* i = icon(&owner);
    i->SetTooltip("A sword");
    const FPoint inside{110, 110};
    const FPoint outside{10, 10};
    // A press inside arms the icon. Releasing outside disarms it without telling the owner, so the
    // later release inside does nothing. A press outside never arms it.
    EXPECT_TRUE(i->OnLButtonDown(inside));
    EXPECT_FALSE(i->OnLButtonUp(outside));
    EXPECT_FALSE(i->OnLButtonUp(inside)) << "the press was cleared";
    EXPECT_FALSE(i->OnLButtonDown(outside));
    EXPECT_FALSE(i->OnLButtonUp(inside));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(i->OnLButtonDown(inside));
    EXPECT_TRUE(i->OnLButtonUp(inside));
    EXPECT_TRUE(i->OnLButtonDblClk(inside));
    EXPECT_FALSE(i->OnLButtonDblClk(outside));
    EXPECT_TRUE(i->OnMouseMove(inside));
    EXPECT_FALSE(i->OnMouseMove(outside));
    // One entry for each accepted action: the full click, the double click and the move inside.
    // The tooltip goes to the computer module, not to the owner.
    EXPECT_EQ(events, (std::vector<std::string>{"owner press icon", "owner activate icon",
                                                "computer tooltip A sword icon"}));
    // Without an owner nothing is sent and nothing taken.
    CItemIcon* lone = icon();
    // The press is still taken without an owner; only the release and the double click, which
    // would have to call one, return false.
    EXPECT_TRUE(lone->OnLButtonDown(inside));
    EXPECT_FALSE(lone->OnLButtonUp(inside));
    EXPECT_FALSE(lone->OnLButtonDblClk(inside));
}

} // namespace
