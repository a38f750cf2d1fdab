// The description texts: statistics from "ui\statsdescription.txt", item titles and level variants,
// the skill level that governs a thing, a thing's icon with its wear and count and a list's refill that
// keeps them, log-in texts, and the two helpers without caller.

#include "UITestDevice.h"

#include "tests/ui/StubCreature.h"

#include "engine/MemFile.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "tools/gamedata/PresetFileWriter.h"
#include "ui/DescriptionTexts.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/StaticText.h"
#include "ui/ThingIcons.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

// Writes the fields out as preset file bytes and reads them back through LoadFrom, so the tests
// use a preset that went through the real loader. The defaults, category 1 and kind 4, are the
// pair the tests below give their LocalPlayer when a skill has to govern the thing.
std::unique_ptr<ThingPreset> preset(const std::string& text, float useCost = 0.0f, int32_t category = 1,
                                    int32_t kind = 4) {
    PresetFile file;
    file.text = text;
    file.useCost = useCost;
    file.category = category;
    file.kind = kind;
    file.icon = 3;
    std::vector<uint8_t> bytes = presetFileBytes(file);
    CMemFile memory;
    // The memory file reads from bytes, which must stay alive and unchanged until LoadFrom is
    // done.
    memory.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    auto loaded = std::make_unique<ThingPreset>(7);
    loaded->LoadFrom(memory, "test.eqp");
    return loaded;
}

// A local player whose skills govern these (category, kind) pairs in their first sub-skill, with
// these levels.
class LocalPlayer {
public:
    // The skills are appended in the order given, which matters when two entries name the same
    // pair. A skill and its sub-skill share one id, counted up from 0.
    LocalPlayer(std::initializer_list<std::tuple<uint8_t, uint8_t, float>> skills) : m_Model(1) {
        int id = 0;
        for (const auto& [category, kind, level] : skills) {
            auto skill = std::make_unique<Skill>(id);
            auto sub = std::make_unique<SubSkill>(id++);
            sub->m_uCategory = category;
            sub->m_uKind = kind;
            skill->m_apSubSkills[0] = sub.get();
            auto* held = new ModelSkill(skill.get(), &m_Model);
            held->m_fLevel = level;
            m_Model.m_Skills.Append(held);
            m_Skills.push_back(std::move(skill));
            m_SubSkills.push_back(std::move(sub));
        }
        g_pPlayer = &m_Model;
    }
    // Sets the global to null rather than back to an earlier player, so two of these must not
    // overlap: the end of the first would take away the second's player.
    ~LocalPlayer() { g_pPlayer = nullptr; }

private:
    // The skills point to their sub-skills, and the model's entries to the skills, by raw pointer.
    // Members are destroyed in reverse order, so with m_Model last it goes first, while everything
    // it points to still exists.
    std::vector<std::unique_ptr<Skill>> m_Skills;
    std::vector<std::unique_ptr<SubSkill>> m_SubSkills;
    StubCreature m_Model;
};

class DescriptionTextsTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        // The codes are not in alphabetical order and the wanted one is not always first, so a
        // lookup has to pass over other entries. The texture is for the icons that the later tests
        // draw.
        useArchive({{"Textures\\dummy.tga", makeTga(32, 32, 0xFF808080)},
                    {"ui\\statsdescription.txt",
                     bytesOf("#LOA The load you carry\n#STR Strength of the body\n#DEX Deft hands\n")}});
        list = place(new CListView("list", 100, 100, 150, 100, nullptr, nullptr), 0.5f, nullptr);
        list->SetDevice(device);
    }
    static std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

    CListView* list = nullptr;
};

TEST_F(DescriptionTextsTest, StatisticDescriptionsFollowTheirCode) {
    // A found text starts right behind the four characters of the code, so it keeps the space that
    // separates them.
    const struct {
        const char* code;
        bool found;
        const char* text;
    } cases[] = {
        {"#STR", true, " Strength of the body"},
        {"#LOA", true, " The load you carry"},
        {"#DEX", true, " Deft hands"}, // the file's last character is dropped: its line feed
        {"#CHA", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string text = "unchanged";
        EXPECT_EQ(findStatDescription(c.code, &text), c.found) << c.code;
        // The text is compared only on a hit; what a miss leaves in the string is not pinned down
        // here.
        if (c.found) {
            EXPECT_EQ(text, c.text) << c.code;
        }
    }
    // The match rule: a mismatching character is not tried again as a first one ("##STR" misses).
    std::string text;
    const std::string doubled = "##STR twice\n#END";
    // The first "#" matches, the second fails against "S" and is used up, and the search goes on
    // at "S", where no code can begin any more.
    EXPECT_FALSE(findStatDescriptionIn(doubled.data(), doubled.size(), "#STR", &text));
    // Without a line feed the last character goes; a code too near the end is not found.
    const std::string bare = "#HEA Health";
    ASSERT_TRUE(findStatDescriptionIn(bare.data(), bare.size(), "#HEA", &text));
    EXPECT_EQ(text, " Healt");
    const std::string tail = "#MEN x#PHY";
    EXPECT_FALSE(findStatDescriptionIn(tail.data(), tail.size(), "#PHY", &text));
    // The same code was found above, so this also shows that a lookup does not answer from the
    // text of the earlier archive.
    useArchive({{"Textures\\dummy.tga", makeTga(32, 32, 0xFF808080)}});
    EXPECT_FALSE(findStatDescription("#STR", &text)) << "no file";
}

TEST_F(DescriptionTextsTest, VariantsByLevelAndTitles) {
    const char* sword = "@Sword#0Rusty blade#1Fine blade$";
    // An exact number wins, and a level above the last number takes the last variant, as 5 does
    // for the sword. A level in a gap finds nothing: 1 between #0 and #2. The huge number is 2^32
    // + 1; cut to 32 bits it would become 1, and level 5 would wrongly get "big" instead of
    // falling into the gap.
    const struct {
        const char* text;
        int level;
        bool found;
        const char* variant;
    } cases[] = {
        {sword, 0, true, "Rusty blade"},
        {sword, 1, true, "Fine blade"},
        {sword, 5, true, "Fine blade"},
        {sword, -1, false, ""},
        {"@Plain stick", 3, false, ""},
        {"#0first\n#2third\n", 1, false, ""},
        {"#0first\n#2third\n", 2, true, "third"},
        {"#0a line\n", 0, true, "a line"},
        {"#0x#", 0, true, "x"},
        {"#0x$#1", 1, true, ""},
        {"#1one#4294967297big", 5, false, ""},
    };
    for (const auto& c : cases) {
        // Starts empty and is compared on a miss as well, so a failed pick must leave no text
        // behind.
        std::string variant;
        EXPECT_EQ(pickTextVariant(c.level, c.text, &variant), c.found) << c.text << " " << c.level;
        EXPECT_EQ(variant, c.variant) << c.text << " " << c.level;
    }
    std::string none;
    EXPECT_FALSE(pickTextVariant(0, nullptr, &none));
    EXPECT_EQ(thingTitle(sword), "Sword\n");
    EXPECT_EQ(thingTitle("@Helmet"), "Helmet\n");
    EXPECT_EQ(thingTitle("@Cloak\n#0worn"), "Cloak\n") << "no second line feed";
    EXPECT_EQ(thingTitle("No title#0x"), "\n");
    EXPECT_EQ(thingTitle("@Ring$ of sight#0x"), "Ring$ of sight\n");
    EXPECT_EQ(thingTitle("@Ring$ of sight#0x", "#$"), "Ring\n") << "the item screens also stop at \"$\"";
    EXPECT_EQ(thingTitle("@Amulet#0x$y", "#$"), "Amulet\n");
    EXPECT_EQ(thingTitle("@Unended", "#$"), "Unended\n");
    const std::string longTitle = "@" + std::string(5000, 'T');
    // The limit holds for the whole returned string: 5000 letters come back as 2047 characters.
    EXPECT_EQ(thingTitle(longTitle.c_str()).size(), 2047u);
}

TEST_F(DescriptionTextsTest, TheLocalPlayersGoverningSkillGivesTheLevel) {
    const auto governed = preset("@Bow", 0.0f, 0, 4);
    Thing bow(*governed, 11);
    EXPECT_EQ(getThingSkillLevel(&bow), 0) << "no local player";
    {
        // The first skill has the right kind but the wrong category. The second and third both
        // match, and the result 3 rather than 6 shows that the first match counts, with 3.7 cut
        // and not rounded.
        LocalPlayer player({{1, 4, 9.0f}, {0, 4, 3.7f}, {0, 4, 6.0f}});
        EXPECT_EQ(getThingSkillLevel(&bow), 3) << "the second skill, truncated";
    }
    LocalPlayer other({{0, 5, 4.0f}});
    EXPECT_EQ(getThingSkillLevel(&bow), 0);
}

TEST_F(DescriptionTextsTest, AThingsIconCarriesItsTitleVariantWearAndCount) {
    // Level 1.5 is cut to 1, which picks the sword's "#1" variant.
    LocalPlayer player({{1, 4, 1.5f}});
    const auto sword = preset("@Sword#0Rusty blade#1Fine blade$");
    Thing blade(*sword, 21);
    blade.m_fCondition = 0.5f;
    testing::internal::CaptureStderr();
    CItemIcon* icon = addThingIcon(&blade, list);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(icon->GetTitle(), "Sword\n");
    EXPECT_STREQ(icon->GetDescription(), "Fine blade");
    EXPECT_EQ(icon->GetData(), 21);
    EXPECT_EQ(icon->GetTag(), -1);
    EXPECT_EQ(icon->GetItemIndex(), 3);
    EXPECT_EQ(icon->GetCountTextWindow(), nullptr) << "no count divisor";
    EXPECT_EQ(log.find("Wear value"), std::string::npos) << "a list's refill writes the wear lines";
    // The list draws its icons with the wear as their alpha.
    draws().clear();
    list->Render();
    ASSERT_EQ(draws().size(), 2u);
    // The top byte of the texture factor is the alpha. The expected values lie on a line from 48
    // when worn out to 255 when new: 48 + 0.5 * 207 = 151.5, cut to 151.
    EXPECT_EQ(draws()[1].state.renderStates[D3DRS_TEXTUREFACTOR] >> 24, 151u);
    // And so does the icon rendered on its own.
    icon->Show(true, false, CinWnd::kNow);
    draws().clear();
    icon->Render();
    ASSERT_FALSE(draws().empty());
    EXPECT_EQ(draws()[0].state.renderStates[D3DRS_TEXTUREFACTOR] >> 24, 151u);

    // The count is the condition divided by the divisor: 0.75 / 0.25 gives 3. 1e30 / 1e-30 is
    // beyond a float's range and ends at the largest int. -5 / 0.5 is -10 but shows "-9", which
    // fits adding a half and cutting toward zero: -9.5 becomes -9. A divisor of 0 means no count
    // window at all.
    const struct {
        const char* what;
        float condition;
        float divisor;
        const char* count;
        DWORD alpha;
    } cases[] = {
        {"new", 1.0f, 0.0f, nullptr, 255},      {"worn out", 0.0f, 0.0f, nullptr, 48},
        {"three uses", 0.75f, 0.25f, "3", 203}, {"an impossible condition", 1e30f, 1e-30f, "2147483647", 255},
        {"below zero", -5.0f, 0.5f, "-9", 0},
    };
    for (const auto& c : cases) {
        const auto potion = preset("@Potion", c.divisor);
        Thing thing(*potion, 30);
        thing.m_fCondition = c.condition;
        testing::internal::CaptureStderr();
        CItemIcon* made = addThingIcon(&thing, list);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_STREQ(made->GetDescription(), "") << c.what;
        made->Show(true, false, CinWnd::kNow);
        draws().clear();
        made->Render();
        ASSERT_FALSE(draws().empty()) << c.what;
        EXPECT_EQ(draws()[0].state.renderStates[D3DRS_TEXTUREFACTOR] >> 24, c.alpha) << c.what;
        if (c.count) {
            ASSERT_NE(made->GetCountTextWindow(), nullptr) << c.what;
            EXPECT_STREQ(made->GetCountText(), c.count) << c.what;
        } else {
            EXPECT_EQ(made->GetCountTextWindow(), nullptr) << c.what;
        }
    }
    // A preset without text: the title is the line feed alone.
    const auto untitled = preset("");
    ASSERT_EQ(untitled->Text(), nullptr);
    Thing plain(*untitled, 40);
    testing::internal::CaptureStderr();
    CItemIcon* made = addThingIcon(&plain, list);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTitle(), "\n");
    EXPECT_STREQ(made->GetDescription(), "");
}

// The icons of a list's refill, by thing id in page and cell order.
std::vector<std::pair<intptr_t, const CItemIcon*>> iconsOf(const CListView* list) {
    std::vector<std::pair<intptr_t, const CItemIcon*>> icons;
    for (int page = 0; page < list->GetPageCount(); ++page) {
        list->GetPage(page)->ForEach([&](CItemIcon* icon) { icons.emplace_back(icon->GetData(), icon); });
    }
    return icons;
}

// A refill gives an unchanged thing its icon back, and makes a new one for a new thing and for a thing
// whose look changed (its wear, its count, the description its skill level picks); the icons not given
// back go, and no icon stays marked.
TEST_F(DescriptionTextsTest, ARefillKeepsTheIconsOfUnchangedThings) {
    // Held by pointer so that it can be ended in mid-test. Without skills each sword starts with
    // its level 0 text. The list type is spelled out because make_unique cannot deduce it from
    // bare braces.
    auto player = std::make_unique<LocalPlayer>(std::initializer_list<std::tuple<uint8_t, uint8_t, float>>{});
    const auto sword = preset("@Sword#0Rusty blade#1Fine blade$");
    const auto potion = preset("@Potion", 0.25f);
    std::vector<std::unique_ptr<Thing>> things;
    // Odd ids are swords and even ids potions; a thing's index is its id less one.
    for (int32_t id = 1; id <= 12; ++id) {
        things.push_back(std::make_unique<Thing>(id % 2 != 0 ? *sword : *potion, id));
    }
    const auto refill = [&](size_t count) {
        ThingIcons icons(list);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_NE(icons.Add(things[i].get()), nullptr) << i;
        }
        return icons.Made();
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(refill(10), 10);
    const auto before = iconsOf(list);
    ASSERT_EQ(before.size(), 10u);
    // Gives the next refill a mark to clear, since it makes no new icon that would be unmarked
    // anyway.
    list->MarkFromCell(0, true);
    EXPECT_EQ(refill(10), 0);
    EXPECT_EQ(iconsOf(list), before);
    EXPECT_FALSE(before[0].second->IsMarked());
    EXPECT_EQ(list->GetSelectedIcon(), nullptr);
    // Thing 1 wears, thing 2's uses run down, the player's skill picks the swords' second variant,
    // thing 11 comes, things 9 and 10 go: the potions 4, 6 and 8 keep their icons.
    things[0]->m_fCondition = 0.5f;
    things[1]->m_fCondition = 0.3f;
    // Must come before the new player is made, or this destructor would clear the new g_pPlayer.
    // The new skill governs the potions too, but they have no variants, so their look stays the
    // same.
    player.reset();
    LocalPlayer skilled({{1, 4, 1.0f}});
    std::swap(things[8], things[10]);
    // The first nine things are now 1 to 8 and 11. New icons go to the swords 1, 3, 5, 7 and 11
    // and to potion 2, six in all.
    EXPECT_EQ(refill(9), 6);
    const auto after = iconsOf(list);
    ASSERT_EQ(after.size(), 9u);
    for (size_t i = 0; i < after.size(); ++i) {
        const bool kept = i == 3 || i == 5 || i == 7;
        EXPECT_EQ(after[i].first, things[i]->m_iId) << i;
        EXPECT_EQ(after[i].second == before[i].second, kept) << i;
    }
    EXPECT_STREQ(after[2].second->GetDescription(), "Fine blade");
    EXPECT_EQ(after[0].second->GetFixedAlpha() >> 24, 151u);
    // 0.3 / 0.25 is 1.2, which shows as one use.
    EXPECT_STREQ(after[1].second->GetCountText(), "1");
    testing::internal::GetCapturedStderr();
}

// The icon's wear line is written for the first icon a refill makes; the others make one line.
TEST_F(DescriptionTextsTest, ARefillWritesOneWearLineAndACount) {
    const auto sword = preset("@Sword");
    std::vector<std::unique_ptr<Thing>> things;
    for (int32_t id = 1; id <= 300; ++id) {
        things.push_back(std::make_unique<Thing>(*sword, id));
        things.back()->m_fCondition = 0.5f;
    }
    const auto refill = [&] {
        testing::internal::CaptureStderr();
        {
            ThingIcons icons(list);
            for (const auto& thing : things) {
                icons.Add(thing.get());
            }
        }
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(refill(), "Wear value 0.50\nWear value of 299 more icons made for list\n");
    EXPECT_EQ(refill(), "") << "no icon made";
    // Only this thing's look changes, so one icon is made: its own wear line appears and no line
    // for further icons.
    things[7]->m_fCondition = 1.0f;
    EXPECT_EQ(refill(), "Wear value 1.00\n");
}

TEST(ThingWear, AlphaAndUsesLeftHoldEveryCondition) {
    // The alpha sits in the top byte with the colour bits zero. 2.0 and -1.0 would leave the
    // byte's range and are held at 255 and 0. NaN needs a defined result as well, since converting
    // it to an integer has none in C++.
    const struct {
        float condition;
        uint32_t alpha;
    } shades[] = {{1.0f, 0xFF000000u}, {0.5f, 151u << 24}, {0.0f, 48u << 24},
                  {2.0f, 0xFF000000u}, {-1.0f, 0u},        {std::nanf(""), 0u}};
    for (const auto& c : shades) {
        EXPECT_EQ(wearAlpha(c.condition), c.alpha) << c.condition;
    }
    // 0.2495 / 0.25 is just under 1 and must still show one use, so the quotient is not simply
    // cut. A zero divisor gives "0" here, while addThingIcon makes no count for it.
    const struct {
        float condition;
        float divisor;
        const char* uses;
    } counts[] = {{1.0f, 0.25f, "4"}, {0.5f, 0.25f, "2"}, {0.2495f, 0.25f, "1"},
                  {0.0f, 0.05f, "0"}, {1.0f, 0.0f, "0"},  {1e30f, 1e-30f, "2147483647"}};
    for (const auto& c : counts) {
        EXPECT_EQ(usesLeft(c.condition, c.divisor), c.uses) << c.condition << " / " << c.divisor;
    }
}

TEST_F(DescriptionTextsTest, LogInTextsAndTheHelpersWithoutCaller) {
    // Letters, digits, "_" and "-" pass, and so does an empty text; null does not.
    const struct {
        const char* text;
        bool valid;
    } logins[] = {
        {"two words", false}, {"Demo_user-7", true}, {"", true},        {nullptr, false},
        {"caf\xE9", false},   {"a.b", false},        {"ZZ9-zz_", true},
    };
    for (const auto& c : logins) {
        EXPECT_EQ(isValidLoginText(c.text), c.valid) << (c.text ? c.text : "(null)");
    }
    // The names replace the "^". Bit 0 stands for Human, and bits 1 and 3 both give Hirudon, which
    // is named once: 9 is bits 0 and 3, 10 is bits 1 and 3. Mask 0 puts in nothing, so both spaces
    // around the mark remain.
    const struct {
        uint32_t mask;
        const char* text;
    } races[] = {{1, "For Human only."},
                 {2, "For Hirudon only."},
                 {9, "For Human, Hirudon only."},
                 {10, "For Hirudon only."},
                 {0, "For  only."}};
    for (const auto& c : races) {
        EXPECT_EQ(insertAllowedRaces("For ^ only.", c.mask), c.text) << c.mask;
    }
    EXPECT_EQ(insertAllowedRaces("No mark", 1), "No mark");
    EXPECT_EQ(insertAllowedRaces(nullptr, 1), "");
    EXPECT_EQ(lowestSetBit(0), -1);
    EXPECT_EQ(lowestSetBit(1), 0);
    // 0x28 has bits 3 and 5 set, and the lower one is returned.
    EXPECT_EQ(lowestSetBit(0x28), 3);
    EXPECT_EQ(lowestSetBit(0x80), 7);
}

} // namespace
