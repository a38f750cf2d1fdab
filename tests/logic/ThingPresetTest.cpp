// Item presets read from ".eqp" files of our writer, and the preset cache.

#include "logic/ThingPreset.h"
#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "logic/Action.h"
#include "logic/DataFiles.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/HandlerHarness.h"
#include "tools/gamedata/DemoActions.h"
#include "tools/gamedata/DemoItems.h"
#include "tools/gamedata/LogicInfoWriter.h"
#include "tools/gamedata/PresetFileWriter.h"

#include <memory>

namespace {

// Every header field set to a value of its own, with lists and a text.
PresetFile fullPreset() {
    PresetFile p;
    p.id = 321;
    p.order = -3;
    p.category = 4;
    // The name has exactly 16 characters. It is compared with EXPECT_STREQ later, so the loader
    // has to end it with a zero even at this length.
    p.name = "Sixteen letters!";
    p.slotMask = 0x1C0A;
    p.arrivalFlags = 0x04;
    p.repairFlags = 0x01;
    p.classMask = 0x83;
    p.fixedFlags = 0x01;
    p.weight = 200;
    p.requiredLevel = 7;
    for (int i = 0; i < 7; ++i) {
        p.attributes[i] = {1.5f + i, static_cast<uint8_t>(10 + i), 20.0f + i};
    }
    p.armour = {6.5f, 9, 0.0f};
    p.amount = 30.0f;
    p.orderValue = -17;
    for (int k = 0; k < 4; ++k) {
        p.extras[k] = {0.25f * k, static_cast<uint8_t>(k + 1), static_cast<uint8_t>(15 + k)};
    }
    p.durability = 150.0f;
    p.wearFactor = 0.02f;
    p.useCost = 0.25f;
    for (int i = 0; i < 8; ++i) {
        p.armourByPart[i] = 10.0f * i;
    }
    p.instanceCounter = -2;
    p.slot = 100;
    p.altSlot = -1;
    p.icon = 0xBEEF;
    p.kind = 1;
    p.weaponValue1 = 9.0f;
    p.weaponValue2 = 1.5f;
    p.price = 123.5f;
    // The unknown step 8191 stands in the middle, so dropping it has to move the entry 1040 up
    // together with its own parameter 7.
    p.grantedSteps = {{1024, 5}, {8191, 6}, {1040, 7}};
    p.onEquipSteps = {8176, 496};
    p.effects = {{2, 0x1FF, {1, 2, 3, 4}}, {900, 0x02, {5, 6, 7, 8}}};
    p.text = "@A helmet of many colours";
    return p;
}

// Loads a preset from bytes in memory instead of the archive. Attach takes a writable pointer, so
// the file works on a copy that lives until LoadFrom has returned. The id goes to the constructor
// and gives way to the one in the header.
std::unique_ptr<ThingPreset> read(const std::vector<uint8_t>& bytes, int32_t id = 1) {
    CMemFile file;
    std::vector<uint8_t> copy = bytes;
    file.Attach(copy.data(), static_cast<int>(copy.size()), false);
    auto preset = std::make_unique<ThingPreset>(id);
    preset->LoadFrom(file, "test.eqp");
    return preset;
}

// LoadFrom turns step numbers into step pointers, so the demo actions have to be loaded before
// each test; otherwise existing steps such as 1024 would be dropped as unknown too.
class ThingPresetTest : public HandlerHarness {
protected:
    void SetUp() override { LoadDemo(); }
};

TEST_F(ThingPresetTest, EveryHeaderFieldAtItsOffset) {
    CapturedLog log;
    const std::unique_ptr<ThingPreset> preset = read(presetFileBytes(fullPreset()));
    const ThingPreset& p = *preset;
    EXPECT_EQ(p.m_iId, 321);
    EXPECT_EQ(p.m_cOrder, -3);
    EXPECT_EQ(p.m_iCategory, 4);
    EXPECT_STREQ(p.m_szName, "Sixteen letters!");
    EXPECT_EQ(p.m_uSlotMask, 0x1C0A);
    EXPECT_EQ(p.m_uArrivalFlags, 0x04);
    EXPECT_EQ(p.m_uRepairFlags, 0x01);
    EXPECT_EQ(p.m_uClassMask, 0x83);
    EXPECT_EQ(p.m_uFixedFlags, 0x01);
    EXPECT_EQ(p.m_uWeight, 200);
    EXPECT_EQ(p.m_iRequiredLevel, 7);
    for (int i = 0; i < 7; ++i) {
        // Exact comparison works here because the bytes of a float are stored and read back
        // without arithmetic. That also holds for 0.02f below, which has no exact binary form.
        EXPECT_EQ(p.m_aAttributes[i].fBase, 1.5f + i);
        EXPECT_EQ(p.m_aAttributes[i].uSpread, 10 + i);
        EXPECT_EQ(p.m_aAttributes[i].fRequired, 20.0f + i);
    }
    EXPECT_EQ(p.m_Armour.fBase, 6.5f);
    EXPECT_EQ(p.m_Armour.uSpread, 9);
    EXPECT_EQ(p.m_fAmount, 30.0f);
    EXPECT_EQ(p.m_iOrderValue, -17);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.m_aExtras[k].fBase, 0.25f * k);
        EXPECT_EQ(p.m_aExtras[k].uSpread, k + 1);
        EXPECT_EQ(p.m_aExtras[k].uAttribute, 15 + k);
    }
    EXPECT_EQ(p.m_fDurability, 150.0f);
    EXPECT_EQ(p.m_fWearFactor, 0.02f);
    EXPECT_EQ(p.m_fUseCost, 0.25f);
    EXPECT_EQ(p.m_afArmourByPart[7], 70.0f);
    EXPECT_EQ(p.m_iInstanceCounter, -2);
    EXPECT_EQ(p.m_cSlot, 100);
    EXPECT_EQ(p.m_cAltSlot, -1);
    EXPECT_EQ(p.m_uIcon, 0xBEEF);
    EXPECT_EQ(p.m_iKind, 1);
    EXPECT_EQ(p.m_fWeaponValue1, 9.0f);
    EXPECT_EQ(p.m_fWeaponValue2, 1.5f);
    EXPECT_EQ(p.m_fPrice, 123.5f);
    // Steps that name no step are left out.
    ASSERT_EQ(p.m_GrantedSteps.size(), 2u);
    EXPECT_EQ(p.m_GrantedSteps[0].pStep, findStep(1024));
    EXPECT_EQ(p.m_GrantedSteps[0].iParameter, 5);
    EXPECT_EQ(p.m_GrantedSteps[1].pStep, findStep(1040));
    EXPECT_EQ(p.m_GrantedSteps[1].iParameter, 7);
    ASSERT_EQ(p.m_OnEquipSteps.size(), 1u);
    EXPECT_EQ(p.m_OnEquipSteps[0], findStep(8176));
    EXPECT_TRUE(log.contains("names step 8191, which does not exist")) << log.text();
    EXPECT_TRUE(log.contains("names step 496, which does not exist"));
    ASSERT_EQ(p.m_Effects.size(), 2u);
    EXPECT_EQ(p.m_Effects[0].iId, 2);
    EXPECT_EQ(p.m_Effects[0].iClassMask & 0xFF, 0xFF);
    EXPECT_EQ(p.m_Effects[1].aiValues[3], 8);
    EXPECT_EQ(p.m_Effects[1].iClassMask, 0x02);
    ASSERT_NE(p.Text(), nullptr);
    EXPECT_STREQ(p.Text(), "@A helmet of many colours");
}

TEST_F(ThingPresetTest, EmptyListsNoTextAndNoEffects) {
    PresetFile plain;
    plain.id = 5;
    plain.price = 7.0f;
    const std::vector<uint8_t> bytes = presetFileBytes(plain);
    // Header, four counts, the length, the skipped word and the price: no list entries, no text, no
    // masks.
    ASSERT_EQ(bytes.size(), 292u + 4 * 4 + 4 + 4 + 4);
    const std::unique_ptr<ThingPreset> preset = read(bytes);
    EXPECT_TRUE(preset->m_GrantedSteps.empty());
    EXPECT_TRUE(preset->m_OnEquipSteps.empty());
    EXPECT_TRUE(preset->m_Effects.empty());
    // A text length of 0 gives a null pointer, not an empty string, so callers have to test Text()
    // before use.
    EXPECT_EQ(preset->Text(), nullptr);
    EXPECT_EQ(preset->m_fPrice, 7.0f);
    // The skipped word is read whatever it holds.
    std::vector<uint8_t> skipped = bytes;
    // The price takes the last four bytes, 316 to 319, and the skipped word the four before it,
    // from 312. An unchanged price shows that the word does not steer the reading.
    writeLeI32(skipped.data() + skipped.size() - 8, 0x7FFFFFFF);
    EXPECT_EQ(read(skipped)->m_fPrice, 7.0f);
}

TEST_F(ThingPresetTest, EffectsWithoutTheirRecordsKeepZeroValues) {
    PresetFile preset;
    preset.effects = {{11, 1, {1, 2, 3, 4}}, {12, 2, {5, 6, 7, 8}}, {13, 3, {9, 9, 9, 9}}};
    preset.effectRecords = 1;
    preset.price = 3.0f;
    const std::unique_ptr<ThingPreset> loaded = read(presetFileBytes(preset));
    ASSERT_EQ(loaded->m_Effects.size(), 3u);
    EXPECT_EQ(loaded->m_Effects[0].aiValues[1], 2);
    EXPECT_EQ(loaded->m_Effects[1].aiValues[0], 0);
    EXPECT_EQ(loaded->m_Effects[2].aiValues[3], 0);
    // The mask 3 arrives although this effect has no record, so masks are read for each effect and
    // not for each record.
    EXPECT_EQ(loaded->m_Effects[2].iClassMask, 3);
    EXPECT_EQ(loaded->m_fPrice, 3.0f);
    preset.effectRecords = 5; // more records than effects: the extra ones are read over
    // The bytes of the two surplus records have to be consumed too, as the price follows them and
    // would otherwise be read from the wrong place.
    EXPECT_EQ(read(presetFileBytes(preset))->m_fPrice, 3.0f);
}

TEST_F(ThingPresetTest, EveryTruncationKeepsWhatWasWholeBeforeTheCut) {
    const std::vector<uint8_t> whole = presetFileBytes(fullPreset());
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::unique_ptr<ThingPreset> preset = read(cut, 9);
        // The id fills bytes 4 to 7. Up to length 4 it is 0, not the 9 given to the constructor;
        // from 8 on it is 321. For 5 to 7 bytes it is compared with itself, so the value of a
        // partly present id is left open.
        EXPECT_EQ(preset->m_iId, length >= 8 ? 321 : (length > 4 ? preset->m_iId : 0));
        // The icon's two bytes lie at 272 and 273, so 274 is the first length that holds both.
        EXPECT_EQ(preset->m_uIcon == 0xBEEF, length >= 274);
        EXPECT_EQ(preset->m_fPrice == 123.5f, length == whole.size());
        // After the header come three granted steps of 8 bytes, two on-equip steps of 4, two
        // effect ids of 4 and two value records of 16, each list behind its count, then the length
        // and 26 bytes of text. The sum is 410.
        EXPECT_EQ(preset->Text() != nullptr, length >= 292 + 4 + 24 + 4 + 8 + 4 + 8 + 4 + 32 + 4 + 26);
    }
}

TEST_F(ThingPresetTest, CountsPastTheEntryEndTheReading) {
    std::vector<uint8_t> bytes = presetFileBytes(fullPreset());
    // Offset 292 is the count of granted steps, right after the header. At 8 bytes a record,
    // 0x40000000 records make 2^33 bytes, which is 0 in 32 bits, so a size check done in 32 bits
    // would let this count through.
    writeLeI32(bytes.data() + 292, 0x40000000);
    CapturedLog log;
    const std::unique_ptr<ThingPreset> preset = read(bytes);
    EXPECT_TRUE(preset->m_GrantedSteps.empty());
    // Reading stops at the bad count: the price comes after it and keeps 0, while the icon was
    // read with the header before it.
    EXPECT_EQ(preset->m_fPrice, 0.0f);
    EXPECT_EQ(preset->m_uIcon, 0xBEEF);
    EXPECT_TRUE(log.contains("gives 1073741824 records of 8 bytes")) << log.text();
    std::vector<uint8_t> text = presetFileBytes(fullPreset());
    // This is offset 380, the text's length field. A length of 5000 runs past the end of the file,
    // and no text is kept.
    const size_t lengthAt = 292 + 4 + 24 + 4 + 8 + 4 + 8 + 4 + 32;
    writeLeI32(text.data() + lengthAt, 5000);
    EXPECT_EQ(read(text)->Text(), nullptr);
}

TEST_F(ThingPresetTest, TheDemoItemsReadBack) {
    for (const PresetFile& file : demoPresets()) {
        SCOPED_TRACE(file.name);
        ThingPreset* preset = world->m_pThingPresetCache->Get(file.id);
        EXPECT_EQ(preset->m_iId, file.id);
        EXPECT_EQ(std::string(preset->m_szName), file.name);
        EXPECT_EQ(preset->m_cSlot, file.slot);
        EXPECT_EQ(preset->m_fPrice, file.price);
        EXPECT_EQ(preset->m_OnEquipSteps.size(), file.onEquipSteps.size());
        EXPECT_EQ(preset->m_Effects.size(), file.effects.size());
    }
    const ThingPreset* potion = world->m_pThingPresetCache->Get(demo::kPresetHealthPotion);
    EXPECT_EQ(potion->m_iCategory, 4);
    EXPECT_EQ(potion->m_iKind, 1);
    EXPECT_EQ(potion->m_fAmount, 30.0f);
    EXPECT_EQ(potion->m_fUseCost, 0.25f);
    EXPECT_EQ(potion->m_cSlot, 12);
    EXPECT_EQ(world->m_pThingPresetCache->Get(demo::kPresetAxe)->m_uSlotMask & 0x1000, 0x1000);
    // Shows that the number in the file was resolved to the right step; the loop above compares
    // the list sizes only.
    EXPECT_EQ(world->m_pThingPresetCache->Get(demo::kPresetRing)->m_OnEquipSteps[0]->m_iStepId,
              demo::kStepMapFeature);
}

TEST_F(ThingPresetTest, TheCacheReadsEachFileOnce) {
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    ThingPreset* sentinel = cache.Get(0);
    EXPECT_EQ(sentinel, cache.Sentinel());
    EXPECT_EQ(sentinel->m_iId, 0);
    EXPECT_STREQ(sentinel->m_szName, "");
    ThingPreset* sword = cache.Get(demo::kPresetSword);
    EXPECT_EQ(cache.Get(demo::kPresetSword), sword);
    // A number without a file still gives a preset with that id, otherwise blank, and the cache
    // keeps it like a loaded one. Callers cannot tell a missing file from a null result.
    ThingPreset* missing = cache.Get(999);
    EXPECT_EQ(missing->m_iId, 999);
    EXPECT_EQ(missing->m_fPrice, 0.0f);
    EXPECT_EQ(missing->m_cSlot, 0);
    EXPECT_STREQ(missing->m_szName, "");
    // Without the archive nothing more can be read: the kept presets still come back.
    closeProfilesArchive();
    EXPECT_EQ(cache.Get(999), missing);
    EXPECT_EQ(cache.Get(demo::kPresetSword), sword);
    EXPECT_STREQ(cache.Get(demo::kPresetSword)->m_szName, "Sword");
}

TEST_F(ThingPresetTest, AHeaderIdOtherThanTheFileNameWins) {
    PresetFile other;
    other.id = 9;
    other.name = "Renamed";
    const LogicInfoWriter info = demoLogicInfo();
    ProfilesArchive archive;
    for (const ActionFile& action : demoActions()) {
        archive.Add(info.Path("ActionsDirectory") + std::to_string(action.number) + ".akt",
                    actionFileBytes(action));
    }
    archive.Add(info.Path("ThingPresetsDirectory") + "7.eqp", presetFileBytes(other));
    world.reset();
    dir.writeGameData(info, archive);
    world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(0, 0, 0));
    ThingPreset* preset = world->m_pThingPresetCache->Get(7);
    EXPECT_EQ(preset->m_iId, 9);
    EXPECT_STREQ(preset->m_szName, "Renamed");
    closeProfilesArchive();
    // With the archive closed both answers have to come from the cache: the one preset is found
    // under the file's number 7 and under the header's id 9.
    EXPECT_EQ(world->m_pThingPresetCache->Get(7), preset);
    EXPECT_EQ(world->m_pThingPresetCache->Get(9), preset);
}

} // namespace
