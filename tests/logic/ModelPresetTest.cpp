// Model presets: the demo's ".acp" files read back through the world logic, the writer's presets
// round-tripped, every truncation of an entry, and a creature given its preset's level, attributes
// and derived-stat values with the variation of its id.

#include "logic/ModelPreset.h"
#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "tests/fuzz/logic/FuzzEntry.h"
#include "tests/logic/ItemFixture.h"
#include "tools/gamedata/DemoModelPresets.h"

#include <cstring>

namespace {

using ModelPresetTest = ItemFixture;

// Gives the fields distinct values, so that one read from a wrong offset shows up: pair k holds
// 0.5k and k - 4, which makes pair 24 {12, 20}. Each of the lists holds at least one record.
ModelPresetFile richPreset() {
    ModelPresetFile preset;
    preset.id = 321;
    preset.name = "Cave Bear";
    for (int i = 0; i < 7; ++i) {
        preset.shares[i] = static_cast<uint8_t>(10 * (i + 1));
    }
    preset.value88 = 7;
    preset.level = 14.5f;
    preset.levelFactor = -3;
    preset.raceIndex = 19;
    for (int k = 0; k < 25; ++k) {
        preset.pairs[k] = {0.5f * static_cast<float>(k), k - 4};
    }
    // The factor 0x1207 is wider than what is read back: its low byte, 7, is all that survives,
    // which expectSame allows for with its cast.
    preset.firstRecords = {{2.5f, 0x1207, 99}, {-1.0f, 3, 0}};
    preset.textures = {{4, 5, 6, 7}, {8, 0, 0, 9}};
    preset.thirdRecords = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    preset.description = "Sleeps in winter.";
    preset.values = {11, -12, 13};
    return preset;
}

// Serves the bytes as a file and loads them into a fresh preset, so fields the bytes don't reach
// keep their defaults.
ModelPreset readBack(const std::vector<uint8_t>& bytes) {
    FuzzEntry entry(bytes.data(), bytes.size());
    ModelPreset preset;
    preset.LoadFrom(entry.File(), "test.acp");
    return preset;
}

void expectSame(const ModelPreset& read, const ModelPresetFile& written) {
    EXPECT_EQ(read.m_iId, written.id);
    EXPECT_STREQ(read.m_szName, written.name.c_str());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(read.m_auShares[i], written.shares[i]);
    }
    EXPECT_EQ(read.m_iValue88, written.value88);
    EXPECT_EQ(read.m_fLevel, written.level);
    EXPECT_EQ(read.m_iLevelFactor, written.levelFactor);
    EXPECT_EQ(read.m_iRaceIndex, written.raceIndex);
    for (int k = 0; k < ModelPreset::kPairs; ++k) {
        EXPECT_EQ(read.m_aPairs[k].fValue, written.pairs[k].value) << k;
        EXPECT_EQ(read.m_aPairs[k].iFactor, written.pairs[k].factor) << k;
    }
    // The sizes are asserted first because the loop indexes both lists; a failed assertion leaves
    // this helper but not the calling test.
    ASSERT_EQ(read.m_FirstRecords.size(), written.firstRecords.size());
    for (size_t i = 0; i < written.firstRecords.size(); ++i) {
        EXPECT_EQ(read.m_FirstRecords[i].fValue, written.firstRecords[i].value);
        EXPECT_EQ(read.m_FirstRecords[i].uFactor, static_cast<uint8_t>(written.firstRecords[i].factor));
        EXPECT_EQ(read.m_FirstRecords[i].uWord, written.firstRecords[i].word);
    }
    ASSERT_EQ(read.m_Textures.size(), written.textures.size());
    for (size_t i = 0; i < written.textures.size(); ++i) {
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(read.m_Textures[i].aiTextures[j], written.textures[i][j]);
        }
    }
    ASSERT_EQ(read.m_ThirdRecords.size(), written.thirdRecords.size());
    for (size_t i = 0; i < written.thirdRecords.size(); ++i) {
        EXPECT_EQ(std::memcmp(read.m_ThirdRecords[i].aBytes, written.thirdRecords[i].data(), 10), 0);
    }
    EXPECT_EQ(read.m_Description, written.description);
    EXPECT_EQ(read.m_Values, written.values);
}

TEST(ModelPresetFile, TheWritersPresetsReadBack) {
    for (const ModelPresetFile& written : demoModelPresets()) {
        SCOPED_TRACE(written.name);
        expectSame(readBack(modelPresetFileBytes(written)), written);
    }
    expectSame(readBack(modelPresetFileBytes(richPreset())), richPreset());
}

TEST(ModelPresetFile, EveryTruncationStaysInsideTheEntry) {
    const std::vector<uint8_t> bytes = modelPresetFileBytes(richPreset());
    const ModelPreset defaults;
    for (size_t length = 0; length <= bytes.size(); ++length) {
        SCOPED_TRACE(length);
        // Each cut gets its own vector of exactly that length, so a read past the cut is also a
        // read past the vector's elements, where a memory checker can see it.
        const ModelPreset read = readBack(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        // A short head keeps the defaults for what it lacks (a field the cut passes through mixes both).
        if (length <= 108 || length >= 112) {
            EXPECT_EQ(read.m_fLevel, length >= 112 ? 14.5f : defaults.m_fLevel);
        }
        if (length <= 316 || length >= 320) {
            EXPECT_EQ(read.m_aPairs[24].iFactor, length >= 320 ? 20 : defaults.m_aPairs[24].iFactor);
        }
        // A count that runs past the entry keeps none of its records.
        EXPECT_LE(read.m_FirstRecords.size() * 12 + read.m_Textures.size() * 16 +
                      read.m_ThirdRecords.size() * 12 + read.m_Description.size() + read.m_Values.size() * 4,
                  length);
        if (length == bytes.size()) {
            expectSame(read, richPreset());
        }
    }
    // Counts that lie: negative, or more records than remain.
    for (int32_t count : {-1, 1000000, INT32_MAX}) {
        std::vector<uint8_t> liar = bytes;
        // Overwrites the first list's count. INT32_MAX times 12 bytes doesn't fit in 32 bits, so a
        // size check built on such a product could pass wrongly. The textures after it stay empty
        // too, while the head before it is still read.
        writeLeI32(liar.data() + 376, count);
        const ModelPreset read = readBack(liar);
        EXPECT_TRUE(read.m_FirstRecords.empty());
        EXPECT_TRUE(read.m_Textures.empty());
        EXPECT_EQ(read.m_fLevel, 14.5f);
    }
}

TEST(ModelPresetFile, AMissingFileKeepsTheDefaults) {
    const ModelPreset preset;
    EXPECT_EQ(preset.m_iValue88, 8000);
    EXPECT_EQ(preset.m_fLevel, 1.0f);
    EXPECT_EQ(preset.m_iLevelFactor, 10);
    for (const ModelPreset::Pair& pair : preset.m_aPairs) {
        EXPECT_EQ(pair.fValue, 1.0f);
        EXPECT_EQ(pair.iFactor, 10);
    }
}

TEST(ModelPresetFile, VariationOfTheCreatureId) {
    // The values follow (id % 10 - 5) / 1000, with the remainder keeping the id's sign as in C++:
    // 29 gives 9 - 5 = 4, so 0.004; -7 gives -7 - 5 = -12, so -0.012; INT32_MIN ends in 8, so -8 -
    // 5 = -13.
    const struct {
        int32_t id;
        float c;
    } cases[] = {{25, 0.0f},   {20, -0.005f},  {-7, -0.012f},
                 {29, 0.004f}, {-10, -0.005f}, {INT32_MIN, -0.013f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(modelPresetVariation(c.id), c.c) << c.id;
    }
}

TEST_F(ModelPresetTest, TheDemosPresetsLoadWithTheWorld) {
    const ModelPreset* fallback = g_ModelPresets.Sentinel();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->m_iId, 0);
    EXPECT_STREQ(fallback->m_szName, "Creature");
    EXPECT_EQ(g_ModelPresets.Count(), demo::kModelPresetCount);
    for (int32_t id : {demo::kModelPresetWolf, demo::kModelPresetGreyWolf, demo::kModelPresetBlackWolf}) {
        const ModelPreset* preset = g_ModelPresets.Find(id);
        ASSERT_EQ(preset->m_iId, id);
        ASSERT_EQ(preset->m_Textures.size(), 1u);
        EXPECT_EQ(preset->m_Textures[0].aiTextures[0], demo::kTextureWolf);
    }
    EXPECT_STREQ(g_ModelPresets.Find(demo::kModelPresetBlackWolf)->m_szName, "Black Wolf");
    {
        // An unknown preset id gets the default.
        ProbeCreature creature(world.get(), demo::kCreatureWolf, 25, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        creature.m_iModelPresetId = 999;
        // Addresses are compared: the creature gets the map's fallback itself, not an equal copy.
        EXPECT_EQ(&modelPresetOf(creature), fallback);
        creature.m_iModelPresetId = demo::kModelPresetGreyWolf;
        EXPECT_STREQ(modelPresetOf(creature).m_szName, "Grey Wolf");
    }
    // The world's destruction empties the map.
    world.reset();
    EXPECT_EQ(g_ModelPresets.Sentinel(), nullptr);
    EXPECT_EQ(g_ModelPresets.Count(), 0);
}

TEST_F(ModelPresetTest, ACreatureTakesItsPreset) {
    auto* preset = new ModelPreset;
    preset->m_iId = 500;
    preset->m_fLevel = 10.0f;
    preset->m_iLevelFactor = 10;
    preset->m_auShares[0] = 50;
    preset->m_auShares[6] = 100;
    // Pairs start at value 0, which leaves a stat alone, so just those set below can take effect.
    for (ModelPreset::Pair& pair : preset->m_aPairs) {
        pair = {0.0f, 10};
    }
    preset->m_aPairs[0] = {100.0f, 0}; // the load: 100 + (0 x c + 1)
    preset->m_aPairs[4] = {40.0f, 10}; // health: 40 + (10 x c + 1)
    preset->m_aPairs[2] = {5.0f, 5};   // run speed
    preset->m_aPairs[15] = {3.0f, 0};  // fire resistance
    preset->m_aPairs[12] = {2.0f, 20}; // arm and hand armour
    preset->m_aPairs[3] = {77.0f, 0};  // not used
    // The map holds the preset from here on, and the test doesn't delete it.
    g_ModelPresets.Insert(preset);
    ProbeCreature creature(world.get(), demo::kCreatureWolf, 29, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    creature.m_iModelPresetId = 500;
    ApplyModelPreset(creature);
    const float c = 0.004f;
    // Id 29 gives a variation of 0.004. The level multiplies, 10 x (10 x 0.004 + 1) = 10.4,
    // whereas the pairs add the same term: health is 40 + 1.04 = 41.04.
    EXPECT_FLOAT_EQ(creature.m_Level.fBase, 10.4f);
    EXPECT_FLOAT_EQ(creature.m_aAttributes[0].fBase, 5.2f); // a share of 50: half the level base
    EXPECT_FLOAT_EQ(creature.m_aAttributes[6].fBase, 10.4f);
    EXPECT_EQ(creature.m_aAttributes[1].fBase, 0.0f);
    EXPECT_EQ(creature.m_Load.fBase, 101.0f);
    EXPECT_EQ(creature.m_Load.fTotal, 101.0f);
    EXPECT_FLOAT_EQ(creature.m_Health.maximum.fBase, 40.0f + (10.0f * c + 1.0f));
    EXPECT_FLOAT_EQ(creature.m_Health.Maximum(), 41.04f);
    EXPECT_FLOAT_EQ(creature.m_RunSpeed.fFirst, 5.0f + (5.0f * c + 1.0f));
    EXPECT_EQ(creature.m_aResistances[Model::kFireResistance].fBase, 4.0f);
    // The inverse follows the new base: 3 + (0 x 0.004 + 1) = 4, hence 1 / 4.
    EXPECT_EQ(creature.m_aResistances[Model::kFireResistance].fInverse, 0.25f);
    EXPECT_FLOAT_EQ(creature.m_aArmours[2].fTotal, 2.0f + (20.0f * c + 1.0f));
    // Pairs of 0 keep what the race-derived formulas gave.
    const float mental = creature.m_MentalFatigue.maximum.fBase;
    const float cold = creature.m_aResistances[Model::kColdResistance].fBase;
    // Deriving the stats a second time must give the same numbers, so nothing builds up from one
    // call to the next.
    creature.UpdateDerivedStats();
    EXPECT_EQ(creature.m_MentalFatigue.maximum.fBase, mental);
    EXPECT_EQ(creature.m_aResistances[Model::kColdResistance].fBase, cold);
    EXPECT_EQ(creature.m_WalkSpeed.fFirst, 3.2f);
}

TEST_F(ModelPresetTest, WithoutTheListCreaturesGetTheMissingFileDefaults) {
    FreeModelPresets();
    ProbeCreature creature(world.get(), demo::kCreatureWolf, 25, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    creature.m_iModelPresetId = demo::kModelPresetWolf;
    // Even with the map emptied a usable preset comes back, with the values of a
    // default-constructed one. Id 25 has variation 0, so the level becomes 1 x (10 x 0 + 1) = 1.
    const ModelPreset& preset = modelPresetOf(creature);
    EXPECT_EQ(preset.m_fLevel, 1.0f);
    EXPECT_EQ(preset.m_aPairs[0].fValue, 1.0f);
    ApplyModelPreset(creature);
    EXPECT_EQ(creature.m_Level.fBase, 1.0f);
    EXPECT_EQ(creature.m_Load.fBase, 2.0f); // 1.0 + (10 x 0 + 1)
    // Loading again after the list was freed brings back all the demo's presets.
    EXPECT_EQ(LoadModelPresets(world.get()), demo::kModelPresetCount);
}

} // namespace
