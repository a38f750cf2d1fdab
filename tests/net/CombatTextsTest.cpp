// Combat texts, display names and game messages on the offline world, with records from the test
// server's builders: the damage lines at their band edges, the kill lines and who dies, the shot lines
// in every band and variant with the seeded generator, and every game-message code.

#include "tests/net/NetTextsFixture.h"

#include "logic/RecordReader.h"
#include "net/CombatTexts.h"
#include "net/GameMessages.h"
#include "platform/sys/CrtRand.h"
#include "tools/testserver/ReportRecords.h"

#include <cstring>

namespace {

// Checks the exact text, style and id of each chat call that combat and game messages make. A test
// acts through Texts(), which builds a CombatTexts on the fixture's world, or through
// showGameMessage, then reads what was posted from Calls() or as one string from Joined(). Calls()
// keeps growing, so it is cleared between cases. Where a text is drawn at random, a loop first
// looks for a seed whose first crtRand() gives the wanted variant, then seeds again with it just
// before the call.
class CombatTextsTest : public NetTextsTest {
protected:
    CombatTexts Texts() const { return CombatTexts(world.get()); }
    std::string Name(int32_t id, int capitalise) const {
        char name[CombatTexts::kNameBuffer];
        // Filled with x so that an empty result proves GetName wrote the end of the string itself,
        // as for kUnknown, and did not just find a zero already there.
        std::memset(name, 'x', sizeof(name));
        Texts().GetName(id, name, sizeof(name), capitalise);
        return name;
    }
};

// A known character's name comes from the names list, another creature's from its race or else its
// model preset. Only the last two obey the capitalise flag, and an id nobody has, 0 included,
// gives an empty name.
TEST_F(CombatTextsTest, DisplayNamesFollowTheThreeRules) {
    Race* race = raceOfType(demo::kRaceHirudon);
    ASSERT_NE(race, nullptr);
    // Stored in small letters, since only then do the results with flag 0 and flag 1 differ.
    std::strcpy(race->m_szName, "hirudon");
    ModelPreset* wolf = g_ModelPresets.Find(demo::kModelPresetWolf);
    // The id is checked before the name is overwritten, so that the new name lands in the wolf's
    // own preset.
    ASSERT_EQ(wolf->m_iId, demo::kModelPresetWolf);
    std::strcpy(wolf->m_szName, "wolf");
    EXPECT_EQ(Name(kKnown, 1), "lowKnown") << "a known character as stored, even when capitalising";
    EXPECT_EQ(Name(kRaceCreature, 0), "hirudon");
    EXPECT_EQ(Name(kRaceCreature, 1), "Hirudon");
    EXPECT_EQ(Name(kWolf, 0), "wolf");
    EXPECT_EQ(Name(kWolf, 1), "Wolf");
    EXPECT_EQ(Name(kUnknown, 1), "");
    EXPECT_EQ(Name(0, 1), "");
    Texts().ShowName(kWolf, 2);
    Texts().ShowName(kUnknown, 1);
    // Two names were asked for but one call arrives: an unknown name posts nothing at all, not
    // even an empty text.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], (ChatCall{"Wolf", 0, kWolf}));
}

// One hit and what it must show. The text is all that comes before the bar, joined from its
// pieces; a null bar means the line ends without one, and style is then not looked at.
struct DamageCase {
    float damage;
    std::string text;
    const char* bar;
    int style;
};

TEST_F(CombatTextsTest, DamageTakenAtTheBandEdges) {
    // The values sit on both sides of an edge: 1 is still a glancing blow and 1.5 is not, 100 is
    // in the band below 100.5. Zero and less share the line without a bar. Bar and style are
    // separate results: 12 gives three strokes with style 3, 15 gives two strokes with style 4.
    const DamageCase cases[] = {
        {0.0f, "Wolf strucks you but did no damage.\n", nullptr, 0},
        {-3.0f, "Wolf strucks you but did no damage.\n", nullptr, 0},
        {1.0f, "Wolf dealt you a glancing blow.  ", "[|......] \n", 1},
        {1.5f, "Wolf dealt you a few bruises", "[||.....] \n", 1},
        {12.0f, "You are reeling from Wolf's last strike.  ", "[|||....] \n", 3},
        {15.0f, "Wolf hit you so hard, you could hear bones rattle.  ", "[||....] \n", 4},
        {100.0f, "You are surprised you can still stand after that. Wolf could kill you.  ", "[||||||.] \n",
         9},
        {100.5f, "If you don't finish this soon, you're dead! Wolf is killing you here !  ", "[|||||||] \n",
         9},
    };
    for (const DamageCase& c : cases) {
        Calls().clear();
        Texts().DamageTaken(kWolf, c.damage);
        // Must stop the test here, because back() below has no meaning on an empty list.
        ASSERT_FALSE(Calls().empty());
        std::string text;
        // With a bar the loop ends one call early, so that the bar is left for the check below;
        // without one it takes all calls. Three calls with a bar join the calls 0 and 1.
        for (size_t i = 0; i + (c.bar ? 1 : 0) < Calls().size(); ++i) {
            text += Calls()[i].text;
            EXPECT_EQ(Calls()[i].style, 0) << c.damage;
            EXPECT_EQ(Calls()[i].id, kWolf) << c.damage;
        }
        EXPECT_EQ(text, c.text) << c.damage;
        if (c.bar) {
            EXPECT_EQ(Calls().back(), (ChatCall{c.bar, c.style, kWolf})) << c.damage;
        }
    }
}

// The comparison is exact, so the spelling, double spaces and missing spaces in these texts are
// part of what is tested. Whoever changes a message must change it here too.
TEST_F(CombatTextsTest, DamageDealtAndBetweenOthersKeepTheirSpellingsAndIds) {
    Texts().DamageDealt(kKnown, 1.5f);
    EXPECT_EQ(Joined(), "You dealt lowKnown few bruises.  [||.....] \n");
    Calls().clear();
    Texts().DamageDealt(kUnknown, 60.0f);
    // The two spaces after For are the ones on either side of the name, which is empty here.
    EXPECT_EQ(Joined(), "For  that strike must have been like getting hit by a Skarn's fist.  [||||...] \n")
        << "an unknown name shows nothing and the rest of the line still shows";
    Calls().clear();
    Texts().DamageOther(kWolf, kKnown, 1.5f);
    EXPECT_EQ(Joined(), "Wolf dealt lowKnown a a few bruises.  [||.....] \n");
    // The pieces carry the attacker, the names their own ids, the bar the victim.
    ASSERT_EQ(Calls().size(), 5u);
    // The five calls are the attacker's name, the word dealt, the victim's name, the rest of the
    // sentence and the bar, which is why the indices 1, 2 and 4 are looked at.
    EXPECT_EQ(Calls()[1], (ChatCall{" dealt ", 0, kWolf}));
    EXPECT_EQ(Calls()[2], (ChatCall{"lowKnown", 0, kKnown}));
    EXPECT_EQ(Calls()[4], (ChatCall{"[||.....] \n", 1, kKnown}));
    Calls().clear();
    Texts().DamageOther(kWolf, kKnown, 11.0f);
    EXPECT_EQ(Joined(), "lowKnown is reeling from Wolf's srtike [|||....] \n");
    Calls().clear();
    // In this band and in the one for 35 the victim's name is the last piece, so the bar follows
    // it with no space between.
    Texts().DamageOther(kWolf, kKnown, 101.0f);
    EXPECT_EQ(Joined(), "The injures from Wolf's strike were probably near-fatal to. lowKnown[|||||||] \n");
    Calls().clear();
    Texts().DamageOther(kWolf, kKnown, 35.0f);
    EXPECT_EQ(Joined(), "You're sure Wolf inflicted major leauge damage on lowKnown[||||...] \n");
}

// The kill methods do two things, post the line and end the victim's life by clearing m_bActive,
// and both are checked. The words have style 8 and the closing line break has style 1.
TEST_F(CombatTextsTest, KillLinesAndWhoDies) {
    Model* wolf = world->Find(kWolf);
    Texts().KilledTarget(kWolf);
    EXPECT_EQ(Calls()[0], (ChatCall{"You have killed ", 8, kWolf}));
    EXPECT_EQ(Joined(), "You have killed Wolf\n");
    EXPECT_EQ(Calls().back().style, 1);
    EXPECT_EQ(wolf->m_bActive, 0) << "the victim died";
    Calls().clear();
    // A victim id that is the own player's never kills the own player.
    Texts().KilledOther(kRaceCreature, OwnId());
    // KilledOther leaves the own player alive even when given his id; his death comes only through
    // KilledBy, tested last.
    EXPECT_NE(world->Local()->m_bActive, 0);
    Calls().clear();
    Texts().KilledOther(kKnown, kRaceCreature);
    EXPECT_EQ(Joined(), "lowKnown has killed Hirudon\n");
    EXPECT_EQ(Calls()[1], (ChatCall{" has killed ", 8, kKnown}));
    EXPECT_EQ(Calls().back(), (ChatCall{"\n", 1, kRaceCreature}));
    // The creature is looked up again after its death, so a killed model has to stay findable in
    // the world.
    EXPECT_EQ(world->Find(kRaceCreature)->m_bActive, 0);
    Calls().clear();
    // Has to come after the check that the own player is still alive, since this call ends his
    // life.
    Texts().KilledBy(kKnown);
    EXPECT_EQ(Joined(), "You have been killed by lowKnown\n");
    EXPECT_EQ(world->Local()->m_bActive, 0) << "the own player died";
}

// ShotStyle returns the style and writes the bar into the caller's buffer. Style and strokes
// follow different steps: 23 and 44 both give two strokes, but styles 3 and 5. Unlike the damage
// bars, these have no space or line break behind them.
TEST_F(CombatTextsTest, ShotStylesAndBars) {
    const struct {
        int damage;
        int style;
        const char* bar;
    } cases[] = {
        {0, 1, ""}, {1, 1, "[|......]"}, {23, 3, "[||.....]"}, {255, 9, "[|||||||]"}, {44, 5, "[||.....]"}};
    for (const auto& c : cases) {
        // Declared inside the loop and left unset, so that for damage 0 the empty string has to be
        // written by ShotStyle. The longest bar needs 10 of the 16 bytes: seven places, two
        // brackets and the end.
        char bar[16];
        EXPECT_EQ(CombatTexts::ShotStyle(c.damage, bar, sizeof(bar)), c.style) << c.damage;
        EXPECT_STREQ(bar, c.bar) << c.damage;
    }
}

TEST_F(CombatTextsTest, ShotLinesInEveryBandAndVariant) {
    const int32_t own = OwnId();
    const uint8_t qualities[] = {0, 1, 14, 34, 47, 48};
    const char* ownFirst[] = {"You missed completely.", "You barely hit this time.",
                              "Good shot. Wolf is wounded.", "Good shot. Wolf almost tripped after this one.",
                              "Great shot! Wolf was thrown backwards after impact."};
    // The row of ownFirst for each quality: 0 has a row to itself, 1 and 14 share row 1, and 34,
    // 47 and 48 take rows 2, 3 and 4. The neighbours 47 and 48 lie on either side of an edge.
    const int bandOf[] = {0, 1, 1, 2, 3, 4};
    for (size_t i = 0; i < std::size(qualities); ++i) {
        // Seeds whose first number picks variant 0.
        unsigned seed = 0;
        for (;; ++seed) {
            crtSrand(seed);
            if (crtRand() % 3 == 0) {
                break;
            }
        }
        // The search has used up the number it found, so the same seed is set again; ShotResult
        // then draws it as its first.
        crtSrand(seed);
        Calls().clear();
        const std::vector<uint8_t> record = testserver::shotRecord(own, kWolf, 23, qualities[i]);
        RecordReader reader(record.data(), record.size());
        Texts().ShotResult(reader);
        // The reader must stand behind the whole record, 10 bytes, so that reading can go on with
        // whatever follows.
        EXPECT_EQ(reader.Position(), 10u);
        ASSERT_EQ(Calls().size(), 2u);
        // Sentence and bar come in one call under the shooter's id. Damage 23 sets bar and style,
        // the quality picks only the sentence; the line break is a second call with style 0.
        EXPECT_EQ(Calls()[0], (ChatCall{std::string(ownFirst[bandOf[i]]) + "[||.....]", 3, own}))
            << int(qualities[i]);
        EXPECT_EQ(Calls()[1], (ChatCall{"\n", 0, own}));
    }
    // The variants at the target and between others, the names never capitalised.
    const struct {
        // The modulo is the number of variants: 3 when the own player shoots or is hit, 2 between
        // others.
        int32_t shooter, target;
        uint8_t quality;
        int modulo;
        std::vector<std::string> lines;
    } variants[] = {
        {kWolf,
         own,
         50,
         3,
         {"Ouch! Better find a shelter. You might not live after another one.",
          "You have a bad feelings about it. wolf almost killed you.",
          "You feel weak. wolf's shot almost killed you."}},
        {kWolf,
         kKnown,
         40,
         2,
         {"Solid hit. lowKnown was severely wounded by wolf's shot.",
          "lowKnown almost felt after wolf's shot."}},
    };
    // The name Wolf would look the same capitalised or not, so it becomes a small-letter one here,
    // after the loop above, whose texts need Wolf.
    std::strcpy(g_ModelPresets.Find(demo::kModelPresetWolf)->m_szName, "wolf");
    for (const auto& v : variants) {
        for (int variant = 0; variant < v.modulo; ++variant) {
            unsigned seed = 0;
            for (;; ++seed) {
                crtSrand(seed);
                // The remainder is the index of the sentence: a first number of 7 with three
                // variants would pick variant 1.
                if (crtRand() % v.modulo == variant) {
                    break;
                }
            }
            crtSrand(seed);
            Calls().clear();
            // Damage 0 gives an empty bar and style 1, so the sentence can be compared alone.
            const std::vector<uint8_t> record = testserver::shotRecord(v.shooter, v.target, 0, v.quality);
            RecordReader reader(record.data(), record.size());
            Texts().ShotResult(reader);
            ASSERT_EQ(Calls().size(), 2u);
            EXPECT_EQ(Calls()[0], (ChatCall{v.lines[static_cast<size_t>(variant)], 1, v.shooter}));
        }
    }
}

// Every band and variant of the three shot tables: the own player (known to itself as "Me") shoots the
// wolf, the wolf shoots the own player, the wolf shoots the known character.
TEST_F(CombatTextsTest, EveryShotLineOfTheThreeTables) {
    const int32_t own = OwnId();
    // With a name of his own, the own player would show up as Me if the lines were chosen by name;
    // none of the expected ones contains it.
    names->Add(own, "Me", "");
    std::strcpy(g_ModelPresets.Find(demo::kModelPresetWolf)->m_szName, "wolf");
    // One quality from each band; the edges are left to the test before this one.
    const uint8_t bands[] = {0, 1, 20, 40, 48};
    // The outer index is the band, the inner one the variant, as in the two tables below.
    const std::vector<std::vector<std::string>> ownShot = {
        {"You missed completely.", "You didn't even scratched wolf .", "Aim first next time. Complete miss."},
        {"You barely hit this time.", "You barely scratched wolf  with this shot.",
         "You hit wolf, causing  light wound."},
        {"Good shot. wolf is wounded.", "wolf was wounded by your shot.", "Good hit.wolf is bleeding."},
        {"Good shot. wolf almost tripped after this one.", "Solid hit. wolf is reeling after this hit.",
         "Good hit. You almost felled wolf ."},
        {"Great shot! wolf was thrown backwards after impact.",
         "Right between the eyes! wolf felt this one, for sure.",
         "Now that was something! wolf is shocked after this one."}};
    const std::vector<std::vector<std::string>> atOwn = {
        {"wolf missed you.", "wolf haven't even scratched you.", "wolf must be blind. Complete miss."},
        {"wolf slightly wounded you.", "wolf hit you. It's just a scratch.", "wolf hit you barely."},
        {"wolf hit you.", "wolf wounded you.", "wolf knows how to aim. You felt this one."},
        {"That was a solid hit. You almost tripped.", "wolf hit you hard this time!",
         "wolf almost blinded you with this shot."},
        {"Ouch! Better find a shelter. You might not live after another one.",
         "You have a bad feelings about it. wolf almost killed you.",
         "You feel weak. wolf's shot almost killed you."}};
    const std::vector<std::vector<std::string>> between = {
        {"wolf missed lowKnown .", "wolf barely missed lowKnown ."},
        {"wolf scratched lowKnown with this shot.", "lowKnown is wounded by wolf's shot."},
        {"wolf hits lowKnown .", "lowKnown is wounded by wolf's shot."},
        {"Solid hit. lowKnown was severely wounded by wolf's shot.",
         "lowKnown almost felt after wolf's shot."},
        {"Bullseye! wolf almost killed lowKnown with this shot.",
         "Sniper! lowKnown is shaken after wolf's shot."}};
    // Each table has its own damage, so the 40 sentences (15, 15 and 10) are also seen with no
    // bar, a short one and a full one.
    const struct {
        int32_t shooter, target;
        const std::vector<std::vector<std::string>>* lines;
        int modulo;
        uint8_t damage;
        const char* bar;
        int style;
    } tables[] = {{own, kWolf, &ownShot, 3, 0, "", 1},
                  {kWolf, own, &atOwn, 3, 23, "[||.....]", 3},
                  {kWolf, kKnown, &between, 2, 255, "[|||||||]", 9}};
    for (const auto& table : tables) {
        for (size_t band = 0; band < std::size(bands); ++band) {
            for (int variant = 0; variant < table.modulo; ++variant) {
                unsigned seed = 0;
                for (;; ++seed) {
                    crtSrand(seed);
                    if (crtRand() % table.modulo == variant) {
                        break;
                    }
                }
                crtSrand(seed);
                Calls().clear();
                const std::vector<uint8_t> record =
                    testserver::shotRecord(table.shooter, table.target, table.damage, bands[band]);
                RecordReader reader(record.data(), record.size());
                Texts().ShotResult(reader);
                ASSERT_EQ(Calls().size(), 2u);
                const std::string expected = (*table.lines)[band][static_cast<size_t>(variant)] + table.bar;
                EXPECT_EQ(Calls()[0], (ChatCall{expected, table.style, table.shooter}));
            }
        }
    }
}

// The same edges as for damage taken, now for the other two methods, whose sentences are worded
// separately for each band.
TEST_F(CombatTextsTest, DamageDealtAndBetweenOthersAtTheBandEdges) {
    const struct {
        float damage;
        const char* dealt;
        const char* other;
    } cases[] = {
        {0.0f, "You struck but did no damage to Hirudon .\n", "Wolf strucks Hirudon but did no damage.\n"},
        {-3.0f, "You struck but did no damage to Hirudon .\n", "Wolf strucks Hirudon but did no damage.\n"},
        {1.0f, "You dealt Hirudon a glancing blow.  [|......] \n",
         "Wolf dealt Hirudon a glancing blow.  [|......] \n"},
        {1.5f, "You dealt Hirudon few bruises.  [||.....] \n",
         "Wolf dealt Hirudon a a few bruises.  [||.....] \n"},
        {100.0f, "You're surprised Hirudon is still standing after that.  [||||||.] \n",
         "You're surprised Hirudon is still standing after Wolf's hit.  [||||||.] \n"},
        {100.5f, "The injuries from your strike were probably near-fatal to Hirudon.  [|||||||] \n",
         "The injures from Wolf's strike were probably near-fatal to. Hirudon[|||||||] \n"},
    };
    for (const auto& c : cases) {
        Calls().clear();
        Texts().DamageDealt(kRaceCreature, c.damage);
        EXPECT_EQ(Joined(), c.dealt) << c.damage;
        Calls().clear();
        Texts().DamageOther(kWolf, kRaceCreature, c.damage);
        EXPECT_EQ(Joined(), c.other) << c.damage;
        Calls().clear();
        // Only the presence of a line is asked for, as the attacker's name is missing from it.
        Texts().DamageTaken(kUnknown, c.damage);
        EXPECT_FALSE(Calls().empty()) << "an unknown attacker still gives the rest of the line";
    }
}

// A record of another kind must leave the reader at 0, so that it can still be read by whoever it
// belongs to. A shot record cut short marks the reader as failed and shows nothing.
TEST_F(CombatTextsTest, ShotResultActsOnlyOnWholeShotRecords) {
    const std::vector<uint8_t> other = testserver::killedByRecord(kWolf);
    RecordReader notShot(other.data(), other.size());
    Texts().ShotResult(notShot);
    EXPECT_EQ(notShot.Position(), 0u);
    EXPECT_TRUE(Calls().empty());
    std::vector<uint8_t> cut = testserver::shotRecord(kWolf, kKnown, 5, 5);
    // One byte less than the 10 of a whole record: the end has to be reached before anything is
    // posted.
    cut.pop_back();
    RecordReader reader(cut.data(), cut.size());
    Texts().ShotResult(reader);
    EXPECT_TRUE(reader.Failed());
    EXPECT_TRUE(Calls().empty());
}

// ---------------------------------------------------------------------------------------------
// Game messages

TEST_F(CombatTextsTest, EveryGameMessageCode) {
    // The codes that have texts, with the number of variants and the text of variant 0, the only
    // one compared in full.
    const struct {
        int code;
        int variants;
        const char* first;
    } listed[] = {
        {1, 3, "You are now under water. You can't breath!\n"},
        {5, 4,
         "You've tried to take a breath, but your lungs are now full of water! You've died a while "
         "later...\n"},
        {10, 2, "That was little too high. You've stretched a muscle or something.\n"},
        {11, 3, "Whoa! Now that was a JUMP! A little higher and you would propably broke your arm or leg!\n"},
        {12, 2, "That was a really high altitude! You've done yourself a serious harm!\n"},
        {13, 2,
         "Few more inches higher and you would be a gonner for sure. You're alive... yet... But for how "
         "long?\n"},
        {14, 5, "Whoops! That fall was deadly for you. \n"},
        {20, 3, "Wygladsz podejrzanie wiec bedziesz musial drozej zaplacic.\n"}};
    for (const auto& m : listed) {
        unsigned seed = 0;
        for (;; ++seed) {
            crtSrand(seed);
            if (crtRand() % m.variants == 0) {
                break;
            }
        }
        crtSrand(seed);
        Calls().clear();
        showGameMessage(m.code);
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0], (ChatCall{m.first, 5, 0})) << m.code;
        // Exactly one number was drawn: the next one equals the generator's second.
        const int next = crtRand();
        crtSrand(seed);
        crtRand();
        EXPECT_EQ(next, crtRand()) << m.code;
    }
    // Codes without a text, many of them next to a listed one, and the largest 16-bit value. They
    // post a blank line in the same style 5.
    for (int32_t code : {0, 2, 4, 6, 9, 15, 19, 21, 65535}) {
        crtSrand(77);
        Calls().clear();
        showGameMessage(code);
        EXPECT_EQ(Calls()[0], (ChatCall{" \n", 5, 0})) << code;
        const int next = crtRand();
        crtSrand(77);
        // Both numbers must be the first after seed 77; had showGameMessage drawn one, next would
        // already be the second.
        EXPECT_EQ(next, crtRand()) << "no number drawn for " << code;
    }
    crtSrand(1);
    Calls().clear();
    showGameMessage(1 + 65536);
    // 65537 keeps only 1 in its lower 16 bits. Three letters are enough, since the variant drawn
    // does not matter and the blank line cannot match.
    EXPECT_EQ(Calls()[0].text.substr(0, 3), "You") << "the upper 16 bits are ignored";
    const std::vector<uint8_t> record = testserver::gameMessageRecord(14);
    // The code follows the first byte as two bytes, low one first: 14 becomes 14, 0.
    EXPECT_EQ(record, (std::vector<uint8_t>{94, 14, 0}));
}

} // namespace
