// The tavern page on the screen fixture: the offer text's parts, the six room texts, the room rows of an
// offer by mode and room level, their requests, the lists' heights and the lost things, the page's
// parts after a choice, activation, Quit; and the parsing of the offer text as a table.

#include "tests/screens/ShopFixture.h"

#include "screens/ItemInfoWnd.h"
#include "screens/PendingStep.h"
#include "screens/TavernOfferText.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(TavernOfferText, TheOfferTextsParts) {
    const struct {
        const char* text;
        const char* title;
        const char* description;
    } cases[] = {
        {"@The Inn\r\n#12#Warm beds.", "The Inn", "Warm beds."},
        {"skipped @The Inn\r\n#0#Warm beds.#ignored", "The Inn", "Warm beds."},
        {"The Inn\r\n#0#Warm beds.", "", ""},       // no "@": nothing
        {"@The Inn\r\n", "The Inn", ""},            // no "#": the title to the end
        {"@A#1#B", "", "B"},                        // a title of one character
        {"@#7#B", "", "B"},                         // no title
        {"@Ab#Warm 12 beds.", "", "Warm 12 beds."}, // no digits
        {"@Ab##", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TavernOfferText parsed = parseTavernOffer(c.text, std::strlen(c.text) + 1);
        EXPECT_EQ(parsed.title, c.title);
        EXPECT_EQ(parsed.description, c.description);
    }
    // Read within the size given even without a zero; the title keeps 255 characters.
    const char unterminated[] = {'@', 'a', 'b', 'c', '\r', '\n', '#', '1', 'x', 'y'};
    const TavernOfferText cut = parseTavernOffer(unterminated, 8);
    EXPECT_EQ(cut.title, "abc");
    EXPECT_EQ(cut.description, "");
    const std::string longTitle = "@" + std::string(400, 't') + "\r\n#0#d";
    EXPECT_EQ(parseTavernOffer(longTitle.c_str(), longTitle.size() + 1).title, std::string(255, 't'));
    EXPECT_EQ(parseTavernOffer(nullptr, 10).title, "");
}

TEST(TavernOfferText, TheSixRoomTexts) {
    const char* texts[] = {
        "This room looks more like a cave. With no light coming from outside the dirty mattress on the floor "
        "is barely noticeable. The paper box standing in the corner doesn't seem to be very capacious.",
        "A very modest room with nothing more than a plain bed, an old chair and a really large drawer that "
        "will hold somewhat small amount of your items.",
        "A rather small room consisting of a clean bed, a table with a chair and a medium compartment. "
        "You'll "
        "be able to store medium quantity of your equipment here.",
        "This room looks really comfortable. It has everything an average adventurer could think of. A large "
        "cabinet will hold majority of your most valuable loot.",
        "A very impressive suite including a set of stylish furniture and a window with a view over the "
        "city. A solid door leads to a storeroom that will keep a large number of your items safe.",
        "This isn't just a room. This is the whole apartment. With stained glass in the windows and a "
        "balcony "
        "only the richest will be able to afford it. A huge safe is almost as big as the apartment itself.",
        "",
    };
    for (int id = 0; id < 14; ++id) {
        EXPECT_STREQ(roomQualityText(id), texts[id % 7]) << id;
    }
}

std::string row(const char* caption, int quality, int price) {
    return std::string(caption) + ": " + roomQualityText(quality) + " Cost: " + std::to_string(price);
}

// An offer of six qualities shows the first four in bit order, to rent; each row asks for its quality.
TEST_F(ShopTest, SixQualitiesOfferFourRoomsToRent) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer sixBits = offer(0x7E, false);
    page->SetOffer(&sixBits, CTavernModule::kOfferKind);
    EXPECT_EQ(page->GetMode(), CTavernModule::kRentMode);
    EXPECT_EQ(page->GetOfferCount(), 4);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{row("Buy", 1, 20), row("Buy", 2, 30), row("Buy", 3, 40),
                                                     row("Buy", 4, 50)}));
    EXPECT_EQ(page->GetTitle(), "Inn");
    char text[64];
    page->GetDescriptionBox()->GetText(text, sizeof(text));
    EXPECT_STREQ(text, "A quiet inn.");
    page->GetDescriptionFrame()->GetTitle(text, sizeof(text));
    EXPECT_STREQ(text, "Inn");
    for (int k = 0; k < CTavernModule::kRows; ++k) {
        page->OnClick(page->GetRowButton(k));
        EXPECT_EQ(takeRequest(), (Request{CTavernModule::kReserveStep, k + 1})) << k;
    }
    // No room yet: no tabs, no stored things; four rows, each as tall as its text (at least its button
    // and 3 above it), 6 apart with the separator between them, all above Leave.
    const FRect stored = rectOf(page->GetStoredList());
    EXPECT_FLOAT_EQ(stored.Height(), CTavernModule::kListMargin);
    EXPECT_FALSE(page->GetStoredList()->IsVisible());
    EXPECT_FALSE(page->GetTab(0)->IsVisible());
    EXPECT_FALSE(page->GetLostList()->IsVisible());
    float total = 0.0f;
    for (int k = 0; k < CTavernModule::kRows; ++k) {
        const FRect text = rectOf(page->GetRowText(k));
        float width = 0.0f;
        float height = 0.0f;
        page->GetRowText(k)->GetTextExtent(&width, &height);
        height = std::max(height, 28.0f);
        total += height + (k < CTavernModule::kRows - 1 ? 6.0f : 0.0f);
        EXPECT_FLOAT_EQ(rectOf(page->GetRowButton(k)).top, text.top + 3.0f) << k;
        if (k < CTavernModule::kRows - 1) {
            EXPECT_FLOAT_EQ(rectOf(page->GetRowText(k + 1)).top, text.top + height + 6.0f) << k;
            EXPECT_FLOAT_EQ(rectOf(page->GetRowSeparator(k)).top, text.top + height + 3.0f) << k;
            EXPECT_TRUE(page->GetRowSeparator(k)->IsVisible()) << k;
        } else {
            EXPECT_LE(text.top + height, rectOf(page->GetLeaveButton()).top - 4.0f);
        }
    }
    EXPECT_TRUE(page->GetRowsFrame()->IsVisible());
    EXPECT_FLOAT_EQ(rectOf(page->GetRowsFrame()).Height(), total + 10.0f);
}

// A room of level 2 with four qualities on offer: two "Upgrade" rows, the third and fourth offers,
// asking for their qualities; the stored list is two rows high with the tabs over it.
TEST_F(ShopTest, ARoomOfLevelTwoOffersTheLastTwoUpgrades) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    room(2);
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer four = offer(0x0F, true);
    page->SetOffer(&four, CTavernModule::kOfferKind);
    EXPECT_EQ(page->GetMode(), CTavernModule::kUpgradeMode);
    EXPECT_EQ(page->GetRoomLevel(), 2);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{row("Upgrade", 2, 30), row("Upgrade", 3, 40)}));
    page->OnClick(page->GetRowButton(0));
    EXPECT_EQ(takeRequest(), (Request{CTavernModule::kUpgradeStep, 2}));
    page->OnClick(page->GetRowButton(1));
    EXPECT_EQ(takeRequest(), (Request{CTavernModule::kUpgradeStep, 3}));
    EXPECT_FLOAT_EQ(rectOf(page->GetStoredList()).Height(), 39.0f * 2 + 7.0f);
    EXPECT_TRUE(page->GetStoredList()->IsVisible());
    EXPECT_TRUE(page->GetTab(3)->IsVisible());
    EXPECT_FALSE(page->GetRowSeparator(1)->IsVisible());
    // Kinds beyond 3 change nothing.
    page->SetOffer(nullptr, 4);
    page->SetOffer(nullptr, -1);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{row("Upgrade", 2, 30), row("Upgrade", 3, 40)}));
    // Kind 0 without a record changes nothing either.
    page->SetOffer(nullptr, CTavernModule::kOfferKind);
    EXPECT_EQ(page->GetRoomLevel(), 2);
}

// The room's level from the server is kept within 0 to 4: level 200 is a full room with nothing to
// upgrade, in the offer and after a change of level; a lower level offers the rows again.
TEST_F(ShopTest, TheRoomLevelStaysWithinZeroToFour) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    room(200);
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer four = offer(0x0F, true);
    page->SetOffer(&four, CTavernModule::kOfferKind);
    EXPECT_EQ(page->GetRoomLevel(), 4);
    EXPECT_EQ(page->GetOfferCount(), 0);
    EXPECT_TRUE(shownRows().empty());
    EXPECT_FALSE(page->GetRowsFrame()->IsVisible());
    EXPECT_FLOAT_EQ(rectOf(page->GetStoredList()).Height(), 39.0f * 4 + 7.0f);
    roomLevel(1);
    page->SetOffer(nullptr, 3);
    EXPECT_EQ(page->GetRoomLevel(), 1);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{row("Upgrade", 1, 20), row("Upgrade", 2, 30),
                                                     row("Upgrade", 3, 40)}));
    roomLevel(200);
    page->SetOffer(nullptr, 2);
    EXPECT_EQ(page->GetRoomLevel(), 4);
    EXPECT_EQ(page->GetOfferCount(), 0);
    // Rented after an offer to rent: the rows move on by the level.
    page->Show(true);
    const TavernOffer toRent = offer(0x0F, false);
    roomLevel(0);
    page->SetOffer(&toRent, CTavernModule::kOfferKind);
    roomLevel(1);
    page->SetOffer(nullptr, 2);
    EXPECT_EQ(page->GetMode(), CTavernModule::kUpgradeMode);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{row("Upgrade", 1, 20), row("Upgrade", 2, 30),
                                                     row("Upgrade", 3, 40)}));
}

// The demo's tavern against the server: the computer panel's views say what the shop and the tavern
// are before their first visit, and the tavern's view takes the tavern's own description from its
// offer; renting the second of the four rooms (45 credits) leaves the two better rooms to upgrade to,
// and so does the offer of the next visit.
TEST_F(ShopTest, TheTavernOffersTheBetterRoomsAfterARentAndDescribesItself) {
    ASSERT_NO_FATAL_FAILURE(atTheShop());
    EXPECT_STRNE(computer()->GetShopView()->GetDescription(), "");
    ASSERT_NO_FATAL_FAILURE(atTheTavern());
    EXPECT_STRNE(computer()->GetTavernView()->GetDescription(), "");
    click(computer()->GetTavernView()->GetFirstButton());
    ASSERT_TRUE(frameUntil([&] { return shownRows().size() == 4; }, 300));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{row("Buy", 1, 20), row("Buy", 2, 45), row("Buy", 3, 90),
                                                     row("Buy", 4, 160)}));
    EXPECT_STREQ(computer()->GetTavernView()->GetDescription(), demo::kTavernDescription);
    frameFor(300);
    click(tavern()->GetRowButton(1));
    ASSERT_TRUE(frameUntil([&] { return tavern()->GetMode() == CTavernModule::kUpgradeMode; }, 300));
    const std::vector<std::string> upgrades{row("Upgrade", 3, 90), row("Upgrade", 4, 160)};
    EXPECT_EQ(shownRows(), upgrades);
    EXPECT_EQ(g_pPlayer->m_aiCash[0], 120 - 45);
    frameFor(300);
    click(tavern()->GetLeaveButton());
    ASSERT_TRUE(frameUntil([&] { return g_pPlayer->m_bRequestPending == 0; }, 300));
    ASSERT_TRUE(frameUntil([&] { return computer()->GetTavernView()->IsVisible(); }, 300));
    frameFor(300);
    click(computer()->GetTavernView()->GetFirstButton());
    ASSERT_TRUE(frameUntil([&] { return shownRows() == upgrades; }, 300));
    EXPECT_EQ(tavern()->GetRoomLevel(), 2);
}

// What came of each tavern answer in the chat, the server answering: the tavern entered, the second
// room rented (45 credits of 120), the best room (160) refused with the credits in hand, the carried
// dagger stored and taken back, a thing the room lacks refused, the leave; then an entry of a building
// that is no tavern, which the server refuses.
TEST_F(ShopTest, TheChatTellsWhatCameOfEachTavernAnswer) {
    ASSERT_NO_FATAL_FAILURE(inTheWorld());
    ASSERT_NO_FATAL_FAILURE(atTheTavern());
    ASSERT_EQ(g_pPlayer->m_aiCash[0], 120);
    const struct {
        const char* doing;
        std::function<void()> ask;
        const char* line;
    } answers[] = {
        {"enter", [&] { click(computer()->GetTavernView()->GetFirstButton()); },
         "You entered The Grey Hearth."},
        {"rent", [&] { click(tavern()->GetRowButton(1)); }, "You rented a room for 45 credits."},
        {"upgrade", [&] { click(tavern()->GetRowButton(1)); },
         "You cannot afford the better room: it costs 160 credits and you have 75."},
        {"store", [] { requestPendingStep(CInventoryModule::kTavernStoreStep, 506); },
         "You stored Dagger in your room."},
        {"take", [] { requestPendingStep(CTavernModule::kGetThingStep, 506); },
         "You took Dagger out of your room."},
        {"take what the room lacks", [] { requestPendingStep(CTavernModule::kGetThingStep, 9999); },
         "You could not take that out of your room."},
        {"leave", [&] { click(tavern()->GetLeaveButton()); }, "You left The Grey Hearth."},
        {"enter another building", [] { requestPendingStep(CComputerModule::kEnterTavernStep, 9999); },
         "The tavern would not let you in."},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.doing);
        ASSERT_TRUE(
            frameUntil([&] { return g_pPlayer->m_bRequestPending == 0 && g_iPendingAction == 0; }, 300));
        frameFor(300);
        answer.ask();
        EXPECT_TRUE(frameUntil([&] { return chatShows(answer.line); }, 300));
    }
    EXPECT_EQ(g_pPlayer->m_aiCash[0], 75);
}

// Tavern clicked right after Leave: in the same frame, before the leave's step has gone out, and then
// while the leave's request waits for its answer (the server's first answer is lost, so the client asks
// again a second later). Each time the leave goes out and the click is kept: the page opens again with
// the tavern's offer and its Leave once the leave is answered and the main panel has slid away, and the
// panel comes back to where it stood.
TEST_F(ShopTest, TavernClickedRightAfterLeaveOpensThePageAfterTheLeave) {
    constexpr int32_t kTavernInsertRequest = 481 << 4;
    constexpr int32_t kTavernClearRequest = 483 << 4;
    ASSERT_NO_FATAL_FAILURE(inTheWorld());
    ASSERT_NO_FATAL_FAILURE(atTheTavern());
    click(computer()->GetTavernView()->GetFirstButton());
    const CSlideWindow* panel = mainPanel()->GetSlideWindow();
    ASSERT_TRUE(frameUntil([&] { return shownRows().size() == 4 && !panel->IsMoving(); }, 300));
    const FRect opened = screenRect(panel);
    for (const bool leaveWaits : {false, true}) {
        SCOPED_TRACE(leaveWaits ? "while the leave waits" : "in the same frame");
        frameFor(300);
        testserver::SendFaults faults;
        faults.loseAnswerType = leaveWaits ? 87 : 0;
        faults.loseAnswers = leaveWaits ? 1 : 0;
        server().setFaults(faults);
        const int leaves = requestsAsked(kTavernClearRequest);
        const int entries = requestsAsked(kTavernInsertRequest);
        click(tavern()->GetLeaveButton());
        if (leaveWaits) {
            ASSERT_TRUE(frameUntil([&] { return g_pPlayer->m_iTavernRequest != 0; }, 30));
            frame();
        }
        ASSERT_TRUE(computer()->GetTavernView()->IsVisible());
        click(computer()->GetTavernView()->GetFirstButton());
        frame();
        EXPECT_TRUE(frameUntil(
            [&] {
                return tavern()->IsVisible() && shownRows().size() == 4 &&
                       tavern()->GetLeaveButton()->IsVisible() && g_pPlayer->m_bRequestPending == 0 &&
                       !panel->IsMoving();
            },
            300));
        EXPECT_EQ(screenRect(panel), opened);
        EXPECT_GT(requestsAsked(kTavernClearRequest), leaves);
        EXPECT_GT(requestsAsked(kTavernInsertRequest), entries);
    }
}

// Each room row's text keeps clear of its button on the right.
TEST_F(ShopTest, TheRoomTextsKeepClearOfTheirButtons) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer four = offer(0x1E, false);
    page->SetOffer(&four, CTavernModule::kOfferKind);
    for (int k = 0; k < CTavernModule::kRows; ++k) {
        SCOPED_TRACE(k);
        const FRect text = rectOf(page->GetRowText(k));
        float width = 0.0f;
        float height = 0.0f;
        page->GetRowText(k)->GetTextExtent(&width, &height);
        EXPECT_LE(text.left + std::max(width, text.Width()), rectOf(page->GetRowButton(k)).left - 6.0f);
    }
}

// Quality 6 has no text: its row shows the cost alone.
TEST_F(ShopTest, QualitySixShowsItsCostAlone) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer six = offer(0x40, false, "@T\r\n#0#");
    page->SetOffer(&six, CTavernModule::kOfferKind);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Buy:  Cost: 70"}));
    EXPECT_EQ(page->GetTitle(), "T");
}

// Lost things: the rows give way to the lost list, ceil(a / 9) rows high, 10 under the stored things;
// a contents change without lost things brings the rows back.
TEST_F(ShopTest, LostThingsTakeTheRowsPlace) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    Tavern& kept = room(1);
    ThingPreset& potion = demoPreset(demo::kPresetHealthPotion);
    for (int i = 0; i < 10; ++i) {
        store(potion, 8100 + i, 0, true);
    }
    store(potion, 8200, 0);
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer four = offer(0x0F, true);
    page->SetOffer(&four, CTavernModule::kOfferKind);
    EXPECT_TRUE(shownRows().empty());
    const FRect stored = rectOf(page->GetStoredList());
    const FRect lost = rectOf(page->GetLostList());
    EXPECT_TRUE(page->GetLostList()->IsVisible());
    EXPECT_FLOAT_EQ(lost.top, stored.bottom + 10.0f);
    EXPECT_FLOAT_EQ(lost.Height(), 39.0f * 2 + 7.0f);
    EXPECT_EQ(listIds(page->GetStoredList()), (std::vector<int32_t>{8200}));
    EXPECT_EQ(listIds(page->GetLostList()).size(), 10u);
    kept.ClearLostItems();
    page->SetOffer(nullptr, CTavernModule::kContentsKind);
    EXPECT_FALSE(page->GetLostList()->IsVisible());
    EXPECT_EQ(shownRows().size(), 3u);
}

// Choosing an icon shows the thing in the frame instead of the offer, the other list losing its
// choice; a second click takes the choice back; a double click on either list asks for the thing, an
// icon of another window asks nothing. A tab shows its own things.
TEST_F(ShopTest, ChoosingAndActivatingTheRoomsThings) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    room(1);
    store(demoPreset(demo::kPresetSword), 8301, 0);
    store(demoPreset(demo::kPresetDagger), 8302, 0, true);
    store(demoPreset(demo::kPresetHealthPotion), 8303, 2);
    CTavernModule* page = tavern();
    page->Show(true);
    const TavernOffer four = offer(0x0F, true);
    page->SetOffer(&four, CTavernModule::kOfferKind);
    CItemIcon* sword = listIcons(page->GetStoredList()).at(0);
    CItemIcon* dagger = listIcons(page->GetLostList()).at(0);
    pressIcon(page->GetStoredList(), sword);
    EXPECT_TRUE(page->GetItemView()->IsVisible());
    EXPECT_FALSE(page->GetDescriptionBox()->IsVisible());
    pressIcon(page->GetLostList(), dagger);
    EXPECT_EQ(page->GetStoredList()->GetMarkedIcon(), nullptr);
    EXPECT_EQ(page->GetLostList()->GetMarkedIcon(), dagger);
    pressIcon(page->GetLostList(), dagger);
    EXPECT_EQ(page->GetLostList()->GetMarkedIcon(), nullptr);
    EXPECT_FALSE(page->GetItemView()->IsVisible());
    EXPECT_TRUE(page->GetDescriptionBox()->IsVisible());
    page->OnItemActivate(sword);
    EXPECT_EQ(takeRequest(), (Request{CTavernModule::kGetThingStep, 8301}));
    page->OnItemActivate(dagger);
    EXPECT_EQ(takeRequest(), (Request{CTavernModule::kGetThingStep, 8302}));
    inventory()->Update();
    page->OnItemActivate(listIcons(inventory()->GetBackpackList()).at(0));
    EXPECT_EQ(takeRequest(), (Request{0, 0}));
    page->OnPress(page->GetTab(2));
    EXPECT_EQ(page->GetCurrentTab(), 2);
    EXPECT_EQ(page->GetTab(2)->GetTextureState(), 1);
    EXPECT_EQ(page->GetTab(0)->GetTextureState(), 0);
    EXPECT_EQ(listIds(page->GetStoredList()), (std::vector<int32_t>{8303}));
    EXPECT_TRUE(listIds(page->GetLostList()).empty());
}

// Quit asks for the leave step once a visit and says so in the log.
TEST_F(ShopTest, TavernQuitLeavesOnceAVisit) {
    CTavernModule* page = tavern();
    page->Show(true);
    page->Quit();
    EXPECT_EQ(takeRequest(), (Request{CTavernModule::kQuitTavernStep, 0}));
    page->Quit();
    EXPECT_EQ(takeRequest(), (Request{0, 0}));
    const std::string log = debugLog();
    const size_t first = log.find("Setting QuitTavernAction\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Setting QuitTavernAction\n", first + 1), std::string::npos);
    EXPECT_TRUE(g_bShopOrTavernOpen);
}

} // namespace
