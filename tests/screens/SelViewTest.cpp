// The selection views: the texts they keep, the buttons they offer the mouse, their icons (each icon's
// own picture, loaded once, the stand-in for a record that cannot be read) and the invitation's and
// trade request's texts.

#include "tests/screens/ComputerFixture.h"

#include "engine/TextureManager.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/TextButton.h"

#include <string>
#include <vector>

namespace {

// Notes the clicks its views' buttons report.
class NotingModule : public CUIModule {
public:
    void OnClick(CinWnd* widget) override { clicks.push_back(widget->GetName()); }
    std::vector<std::string> clicks;
};

class SelViewTest : public ComputerTest {
protected:
    // A view of the popups' size, among the UI manager's windows.
    CSelView* addView() {
        auto* view = new CSelView("View", FRect{100, 100, 395, 205}, device, nullptr, &owner);
        ui->AddWindow(view);
        return view;
    }
    static FPoint centreOf(const CinWnd* window) {
        const FRect rect = screenRect(window);
        return FPoint{(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f};
    }
    NotingModule owner;
};

TEST_F(SelViewTest, ThePartsLieInTheViewsRectangle) {
    CSelView* view = addView();
    EXPECT_EQ(screenRect(view->GetFrame()), (FRect{100, 100, 395, 205}));
    // The description below the title, which stands across the frame's top line.
    const auto below = static_cast<float>(view->GetFrame()->GetCaption().LineHeight() >> 1);
    EXPECT_GT(below, 0.0f);
    EXPECT_EQ(screenRect(view->GetDescriptionBox()), (FRect{105, 105 + below, 355, 160 + below}));
    EXPECT_EQ(screenRect(view->GetFirstButton()), (FRect{105, 175, 155, 190}));
    EXPECT_EQ(screenRect(view->GetSecondButton()), (FRect{165, 175, 215, 190}));
    EXPECT_FALSE(view->GetDescriptionBox()->IsEditable());
    EXPECT_STREQ(view->GetFirstButton()->GetName(), "TextButton");
    EXPECT_STREQ(view->GetSecondButton()->GetName(), "CancelButton");
    EXPECT_STREQ(view->GetFrame()->GetName(), "SelViewFrame");
    EXPECT_EQ(view->GetTargetId(), -1);
    EXPECT_EQ(view->GetIcon(), nullptr);
    view->createShopIcon();
    ASSERT_NE(view->GetIcon(), nullptr);
    // A list icon's square in the frame's top-right corner, 4 in and 4 below the title's line: the
    // description (which ends at 355) never runs under it.
    EXPECT_EQ(screenRect(view->GetIcon()), (FRect{359, 104 + below, 391, 136 + below}));
    EXPECT_LT(screenRect(view->GetDescriptionBox()).right, screenRect(view->GetIcon()).left);
    EXPECT_STREQ(view->GetIcon()->GetName(), "ShopIcon");
    EXPECT_FLOAT_EQ(view->GetIcon()->GetAlpha(), 0.5f);
    CItemIcon* icon = view->GetIcon();
    view->createShopIcon();
    EXPECT_EQ(view->GetIcon(), icon);
}

TEST_F(SelViewTest, SetupKeepsAtMost255CharactersOfEachText) {
    CSelView* view = addView();
    const std::string longText(300, 'x');
    view->Setup(longText.c_str(), longText.c_str(), true, longText.c_str(), false, "Cancel");
    EXPECT_EQ(std::string(view->GetTitle()), std::string(255, 'x'));
    EXPECT_EQ(std::string(view->GetDescription()), std::string(255, 'x'));
    EXPECT_EQ(std::string(view->GetDescriptionBox()->Text()), std::string(255, 'x'));
    char caption[512];
    view->GetFirstButton()->GetText(caption, sizeof(caption));
    EXPECT_EQ(std::string(caption), std::string(255, 'x'));
    view->GetFrame()->GetTitle(caption, sizeof(caption));
    EXPECT_EQ(std::string(caption), std::string(255, 'x'));
    EXPECT_TRUE(view->IsFirstAllowed());
    EXPECT_FALSE(view->IsSecondAllowed());
    EXPECT_TRUE(view->GetFirstButton()->IsVisible());
    EXPECT_FALSE(view->GetSecondButton()->IsVisible());
    // Texts are data: a format in them stays as it is.
    view->SetDescription("%s%n%d");
    EXPECT_STREQ(view->GetDescription(), "%s%n%d");
}

TEST_F(SelViewTest, ADisallowedButtonIsNotOfferedTheMouse) {
    CSelView* view = addView();
    view->Setup("Title", "Text", true, "Yes", true, "No");
    view->Show(true, false, CinWnd::kNow);
    frame();
    click(view->GetSecondButton());
    EXPECT_EQ(owner.clicks, std::vector<std::string>{"CancelButton"});
    // The button window itself stays shown; the flag alone keeps the mouse from it, so the press goes
    // on to the description box and past it.
    view->SetSecondAllowed(false);
    ASSERT_TRUE(view->GetSecondButton()->IsVisible());
    owner.clicks.clear();
    click(view->GetSecondButton());
    EXPECT_TRUE(owner.clicks.empty());
    EXPECT_FALSE(view->OnLButtonDown(centreOf(view->GetSecondButton())));
    EXPECT_FALSE(view->OnMouseMove(centreOf(view->GetSecondButton())));
    click(view->GetFirstButton());
    EXPECT_EQ(owner.clicks, std::vector<std::string>{"TextButton"});
    // Only the view itself is in the draw list: its parts are drawn by it.
    int parts = 0;
    for (const CinWnd* window : ui->GetDrawList()) {
        parts += window->GetParent() == view ? 1 : 0;
    }
    EXPECT_EQ(parts, 0);
}

TEST_F(SelViewTest, TheViewAndItsPartsFadeTogether) {
    CSelView* view = addView();
    view->createShopIcon();
    view->SetFadeDelay(250);
    view->Show(false, false, CinWnd::kNow);
    view->Show(true, true, CinWnd::kNow);
    for (const CinWnd* part :
         {static_cast<const CinWnd*>(view), static_cast<const CinWnd*>(view->GetFrame()),
          static_cast<const CinWnd*>(view->GetDescriptionBox()), static_cast<const CinWnd*>(view->GetIcon()),
          static_cast<const CinWnd*>(view->GetFirstButton()),
          static_cast<const CinWnd*>(view->GetSecondButton())}) {
        EXPECT_TRUE(part->IsVisible()) << part->GetName();
        EXPECT_TRUE(part->IsFading()) << part->GetName();
    }
    view->Show(false, false, CinWnd::kNow);
    EXPECT_FALSE(view->GetIcon()->IsVisible());
    EXPECT_FALSE(view->GetFrame()->IsVisible());
}

TEST_F(SelViewTest, EachIconIndexShowsItsOwnPictureLoadedOnce) {
    CSelView* view = addView();
    view->createShopIcon();
    CItemIcon* icon = view->GetIcon();
    const struct {
        int32_t index;
        const char* picture;
    } rows[] = {
        {demo::kIconShop, "icon_shop.tga"},
        {demo::kIconTavern, "icon_tavern.tga"},
        {demo::kIconHealthPotion, "icon_health_potion.tga"},
        {demo::kIconSword, "icon_sword.tga"},
    };
    for (const auto& row : rows) {
        view->loadItemIconTexture(row.index, nullptr);
        EXPECT_EQ(view->GetIconIndex(), row.index);
        EXPECT_STREQ(icon->GetStateTextureName(0), row.picture);
        EXPECT_NE(icon->GetStateTexture(0), nullptr) << row.picture;
    }
    // The list views find the same pictures through the icons directory.
    IDirect3DTexture8* fromList =
        g_pTextureManager->getTexture("icons\\icon_shop.tga", device, -1, 1, D3DFMT_UNKNOWN);
    IDirect3DTexture8* dummy = g_pTextureManager->getTexture("dummy.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(fromList, nullptr);
    EXPECT_NE(fromList, dummy);
    g_pTextureManager->releaseTexture(fromList);
    g_pTextureManager->releaseTexture(dummy);
    // The same index again is not loaded again; -1 changes nothing.
    icon->LoadStateTexture("dummy.tga", 0);
    view->loadItemIconTexture(demo::kIconSword, nullptr);
    EXPECT_STREQ(icon->GetStateTextureName(0), "dummy.tga");
    view->loadItemIconTexture(-1, nullptr);
    EXPECT_STREQ(icon->GetStateTextureName(0), "dummy.tga");
    EXPECT_EQ(view->GetIconIndex(), demo::kIconSword);
    // With a path, that picture.
    view->loadItemIconTexture(0, "icon_ring.tga");
    EXPECT_STREQ(icon->GetStateTextureName(0), "icon_ring.tga");
}

TEST_F(SelViewTest, AnIconRecordThatCannotBeReadGivesTheStandIn) {
    CSelView* view = addView();
    view->createShopIcon();
    for (int32_t index : {0, 999, -5}) {
        view->loadItemIconTexture(index, nullptr);
        EXPECT_STREQ(view->GetIcon()->GetStateTextureName(0), "dummy.tga") << index;
        EXPECT_NE(view->GetIcon()->GetStateTexture(0), nullptr) << index;
        EXPECT_EQ(view->GetIconIndex(), index);
    }
    // Without an icon nothing is loaded.
    CSelView* plain = addView();
    plain->loadItemIconTexture(demo::kIconShop, nullptr);
    EXPECT_EQ(plain->GetIconIndex(), -1);
}

TEST_F(SelViewTest, TheInvitationAndTheTradeRequestNameTheCharacter) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CPartyInvitationView view("PartyView", FRect{0, 0, 295, 105}, device, nullptr, &owner);
    view.SetInviter(4101);
    EXPECT_EQ(view.GetTargetId(), 4101);
    EXPECT_STREQ(view.GetDescription(), "Arvel invites you to be a member of his party");
    view.SetInviter(123456);
    EXPECT_STREQ(view.GetDescription(), "Somebody invites you to be a member of his party");
    EXPECT_EQ(invitationText(""), "Somebody invites you to be a member of his party");
    EXPECT_EQ(tradeRequestText("Bessa", "of the cast"),
              "Bessa of the cast wants to trade with you. Accept and continue?");
    EXPECT_EQ(tradeRequestText("", ""), "  wants to trade with you. Accept and continue?");
    EXPECT_EQ(tradeRequestText(std::string(300, 'b').c_str(), "t").size(), 255u);
    EXPECT_EQ(tradeRequestText("%s", "%n"), "%s %n wants to trade with you. Accept and continue?");
}

} // namespace
