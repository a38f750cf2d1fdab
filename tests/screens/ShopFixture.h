#pragma once
// The shop page's and the tavern page's tests on the screen fixture: the modules the game rows loaded,
// the chat line that takes the player to the shop or the tavern of scenario "basic", things in the
// shop's lists and in the player's room, the requests the pages leave for the frame and the packets the
// server read.

#include "tests/screens/ChatFixture.h"
#include "tests/screens/ItemsFixture.h"

#include "engine/InputStep.h"
#include "logic/Structure.h"
#include "logic/Tavern.h"
#include "logic/TavernActions.h"
#include "logic/WorldLogic.h"
#include "screens/ShopModule.h"
#include "screens/TavernModule.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

template <typename Base> class ShopFixtureOf : public ChatFixtureOf<ItemsFixtureOf<Base>> {
protected:
    using Packet = testserver::ClientPacket;

    void TearDown() override {
        g_iPendingAction = 0;
        g_aPendingActionParams[0] = 0;
        g_bShopOrTavernOpen = false;
        ChatFixtureOf<ItemsFixtureOf<Base>>::TearDown();
    }

    CShopModule* shop() const { return this->template module<CShopModule>(UIModuleKind::Shop); }
    CTavernModule* tavern() const { return this->template module<CTavernModule>(UIModuleKind::Tavern); }
    static ItemListStructure& shopGoods() { return *g_pPlayer->m_pOwner->m_pShop; }

    // The step the pages left for the frame and its parameter; both cleared.
    struct Request {
        int32_t step;
        int32_t parameter;
        bool operator==(const Request&) const = default;
    };
    static Request takeRequest() {
        const Request request{g_iPendingAction, g_aPendingActionParams[0]};
        g_iPendingAction = 0;
        g_aPendingActionParams[0] = 0;
        return request;
    }

    // A line said in the chat field: Enter opens it, the text, Enter sends it.
    void say(const char* text) {
        this->tap(SDL_SCANCODE_RETURN);
        this->frame();
        this->type(text);
        this->tap(SDL_SCANCODE_RETURN);
        this->frame();
    }

    // The server read a packet of the kind with the step and value.
    int serverCount(Packet::Kind kind, int32_t step, int32_t value) const {
        int count = 0;
        for (const Packet& packet : this->receivedPackets()) {
            count += packet.kind == kind && packet.stepId == step && packet.value == value ? 1 : 0;
        }
        return count;
    }
    int serverCount(Packet::Kind kind, int32_t step) const {
        int count = 0;
        for (const Packet& packet : this->receivedPackets()) {
            count += packet.kind == kind && packet.stepId == step ? 1 : 0;
        }
        return count;
    }
    // The requests of the step (with the value, when given) that the server read, each counted once
    // however often it came: a slow answer makes the client send its request again, with its counter.
    int requestsAsked(int32_t step, std::optional<int32_t> value = std::nullopt) const {
        std::set<uint32_t> counters;
        for (const Packet& packet : this->receivedPackets()) {
            if (packet.kind == Packet::Kind::Request && packet.stepId == step &&
                (!value || packet.value == *value)) {
                counters.insert(packet.counter);
            }
        }
        return static_cast<int>(counters.size());
    }

    // In the world with the computer panel on the screen.
    void inTheWorld() {
        ASSERT_NO_FATAL_FAILURE(this->enterWorld());
        ASSERT_NO_FATAL_FAILURE(this->computerOnScreen());
    }
    // In the world at the shop (or the tavern): its view shown above the computer panel.
    void atTheShop() {
        ASSERT_NO_FATAL_FAILURE(inTheWorld());
        say("TO THE SHOP");
        ASSERT_TRUE(this->frameUntil([&] { return this->computer()->IsShopViewShown(); }, 300));
        this->frameFor(600);
    }
    void atTheTavern() {
        say("TO THE TAVERN");
        ASSERT_TRUE(this->frameUntil([&] { return this->computer()->IsTavernViewShown(); }, 300));
        this->frameFor(600);
    }
    // The shop page open on its first tab's goods.
    void inTheShop() {
        ASSERT_NO_FATAL_FAILURE(atTheShop());
        this->click(this->computer()->GetShopView()->GetFirstButton());
        ASSERT_TRUE(this->frameUntil([&] { return listIds(shop()->GetGoodsList()).size() == 3; }, 300));
        this->frameFor(600);
    }

    // A thing of the preset in the shop's list of that category code; the shop owns it.
    Thing* stock(ThingPreset& of, int32_t id, int category, float condition = 1.0f) {
        auto* thing = new Thing(of, id);
        thing->m_fCondition = condition;
        thing->m_iPresetId = of.m_iId;
        shopGoods().List(category)->Insert(thing);
        return thing;
    }

    // The local player's room at the level, empty (the room the server's contents filled is replaced).
    Tavern& room(int level) {
        delete g_pPlayer->m_pTavern;
        g_pPlayer->m_pTavern = new Tavern(g_pPlayer);
        g_pPlayer->m_pTavern->m_uRoomQuality = static_cast<uint8_t>(level);
        return *g_pPlayer->m_pTavern;
    }
    // The room's level changed, kept the things.
    static void roomLevel(int level) { g_pPlayer->m_pTavern->m_uRoomQuality = static_cast<uint8_t>(level); }
    // The game model wrote the line in the chat.
    static bool modelSaid(const char* text) {
        for (const ChatLine& line : FakeServices::Current()->chat) {
            if (line.text == text) {
                return true;
            }
        }
        return false;
    }
    // A thing of the preset in the room's goods list (or lost list) of that index; the room owns it.
    Thing* store(ThingPreset& of, int32_t id, int list, bool lost = false) {
        auto* thing = new Thing(of, id);
        thing->m_iPresetId = of.m_iId;
        (lost ? g_pPlayer->m_pTavern->m_aLost : g_pPlayer->m_pTavern->m_aGoods)[list].Append(thing);
        return thing;
    }

    // An offer of the qualities of the mask, quality q at 10 x (q + 1) credits.
    static TavernOffer offer(uint8_t mask, bool rented, const char* text = "@Inn\r\n#0#A quiet inn.") {
        TavernOffer made;
        std::snprintf(made.text.szDescription, sizeof(made.text.szDescription), "%s", text);
        made.bRented = rented ? 1 : 0;
        made.uRoomMask = mask;
        for (int q = 0; q < kTavernRoomKinds; ++q) {
            made.aiPrices[q] = 10 * (q + 1);
        }
        return made;
    }

    // The row texts and captions the tavern page shows.
    std::vector<std::string> shownRows() const {
        std::vector<std::string> rows;
        for (int k = 0; k < CTavernModule::kRows; ++k) {
            const CStaticText* text = tavern()->GetRowText(k);
            if (text && text->IsVisible() && tavern()->GetRowButton(k)->IsVisible()) {
                char caption[32];
                tavern()->GetRowButton(k)->GetText(caption, sizeof(caption));
                rows.push_back(std::string(caption) + ": " + (text->GetText() ? text->GetText() : ""));
            }
        }
        return rows;
    }

    static std::string textOf(const CStaticText* text) {
        return text && text->GetText() ? text->GetText() : "";
    }
};

using ShopTest = ShopFixtureOf<ScreenTest>;
using ShopGLTest = ShopFixtureOf<ScreenGLTest>;
