// Compound-effect script files and lists: the text reader and the binary form it writes beside the
// script, bone names, refused binary files, and the manager's effect lists in "cfx.dat" and on disk.

#include "CfxTestSupport.h"
#include "engine/GameDirectory.h"
#include "fx/FxFlareEmitter.h"
#include "tools/fxwriter/CfxScriptFile.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <filesystem>

namespace {

void writeText(const std::string& path, const std::string& text) {
    writeBytes(path, bytesOf(text));
}

} // namespace

// Keeps one flare emitter file on disk for the scripts to name, and loads binary scripts straight
// from memory. The manager tests below derive from it for the same helpers.
class CfxScriptTest : public CfxTest {
protected:
    // The flare file has to exist before a script is read: a declaration whose file is missing
    // makes the whole script fail, as the "missing.pep" case below shows.
    void SetUp() override {
        CfxTest::SetUp();
        useEffectTextures();
        flarePath = scratch.path("glow.pep");
        writeBytes(flarePath, encodeFxFile(fxFlareFile()));
    }

    // Every argument form: a declaration, floats, integers, none, a sound entry, a bone name.
    CfxScriptWriter sampleScript() const {
        CfxScriptWriter script;
        // The chain gives ten records: two declarations and eight commands. "Spark" is declared
        // with a capital and used as "spark", so the slot lookup has to ignore case. An empty name
        // stands for a command that addresses no emitter. The last argument of bone() is the index
        // expected in the binary record, -1 because no creature is attached when the tests load
        // this script.
        script.emitter("glow", flarePath, fxFlareFile())
            .emitter("Spark", flarePath, fxFlareFile())
            .ints("glow", "ParticlesPerFrame", 4, {3})
            .floats("spark", "Veloc", 7, {0.5f, -1.25f, 3.0f})
            .floats("", "SetfParam", 45, {2.0f, 0.75f})
            .ints("", "WaitRandom", 35, {100, -20})
            .plain("glow", "Run", 30)
            .loadSound("mfx\\chime.wav")
            .bone("glow", 1, "hand", -1)
            .ints("", "Wait", 2, {250});
        return script;
    }

    // Returns the effect even when the load is refused, so that a test can look at what was left
    // in it. The load's result goes to the member loaded. The reading is finished before the local
    // file and stream go out of scope.
    std::unique_ptr<CfxEffect> fromBytes(const std::vector<uint8_t>& bytes) {
        auto effect = std::make_unique<CfxEffect>(manager.get());
        CMemFile file;
        file.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
        FxMemStream in(file);
        loaded = effect->loadBinaryStream(in);
        return effect;
    }

    std::string flarePath;
    // Result of the latest fromBytes call. Each call overwrites it, so check it before loading
    // again.
    int loaded = 0;
};

TEST_F(CfxScriptTest, TheTextReaderWritesTheBinaryFormBesideTheScript) {
    const CfxScriptWriter script = sampleScript();
    const std::string path = scratch.path("level.txt");
    ASSERT_TRUE(script.saveText(path));
    CfxEffect effect(manager.get());
    ASSERT_EQ(effect.loadScript(path.c_str()), 1);
    EXPECT_EQ(effect.SlotCount(), 2);
    EXPECT_FALSE(effect.m_aSlots[0].emitter->m_bRegistered) << "registered only at the start";
    // Ten records of the sample script and the end mark: declarations at 0 and 1, the commands at
    // 2 to 9, the mark at 10. The indices below count on this order.
    ASSERT_EQ(effect.m_Commands.size(), 11u);
    EXPECT_EQ(effect.m_Commands[0].id, CFX_DECLARATION);
    // The declaration's text keeps the colon that stands before the path in the script.
    EXPECT_EQ(effect.m_Commands[0].text, ":" + flarePath);
    EXPECT_EQ(effect.m_Commands[3].slot, 1) << "names are case-blind";
    EXPECT_FLOAT_EQ(effect.m_Commands[3].f[1], -1.25f);
    EXPECT_EQ(effect.m_Commands[5].i[1], -20);
    EXPECT_EQ(effect.m_Commands[7].text, "mfx\\chime.wav");
    EXPECT_EQ(effect.m_Commands[8].i[0], -1) << "no creature, no bone";
    EXPECT_EQ(effect.m_Commands[10].id, CFX_END_MARK);
    // Loading level.txt has written level.cfx as a side effect. It must match the writer's own
    // encoding byte for byte, so a change to the record layout has to be made in both places.
    EXPECT_EQ(readBytes(scratch.path("level.cfx")), script.binary());

    // The binary form reads back to the same script, also when named as a text script.
    CfxEffect again(manager.get());
    ASSERT_EQ(again.loadScript(scratch.path("level.cfx").c_str()), 1);
    EXPECT_EQ(again.SlotCount(), 2);
    ASSERT_EQ(again.m_Commands.size(), 11u);
    EXPECT_EQ(again.m_Commands[7].text, "mfx\\chime.wav");
    EXPECT_FLOAT_EQ(again.m_Commands[3].f[2], 3.0f);
}

TEST_F(CfxScriptTest, BoneNamesResolveThroughTheCreatureAndCommentsAreSkipped) {
    FakeCreature creature;
    creature.bones = {{"root", {}, -1}, {"spine", {}, 0}, {"hand", {}, 1}};
    // Mixes line ends, a tab as separator, comments after commands and a line that is only a
    // comment. That last line must give no command.
    writeText(scratch.path("bones.txt"),
              "glow :" + flarePath +
                  " ; the glow\r\nglow Bone1 hand ; on the hand\nglow\tBone2 tail\n"
                  "; only a comment\nWait 5\n");
    CfxEffect effect(manager.get());
    // The creature must be set before the load: bone names become indices while the script is
    // read, not when it runs.
    effect.m_pCreature = &creature;
    ASSERT_EQ(effect.loadScript(scratch.path("bones.txt").c_str()), 1);
    // The declaration, two bone commands, Wait and the end mark.
    ASSERT_EQ(effect.m_Commands.size(), 5u);
    // "hand" is the third bone in the creature's list, so its index is 2. "tail" is not in the
    // list and gives -1 without failing the load.
    EXPECT_EQ(effect.m_Commands[1].i[0], 2);
    EXPECT_EQ(effect.m_Commands[1].slot, 0);
    EXPECT_EQ(effect.m_Commands[2].i[0], -1);
    EXPECT_EQ(effect.m_Commands[3].i[0], 5);
    EXPECT_TRUE(std::filesystem::exists(scratch.path("bones.cfx")));
}

TEST_F(CfxScriptTest, TextScriptsThatDoNotReadLeaveNoEffect) {
    // One fault in each script: a name alone, a file without the colon, a file that does not
    // exist, a Wait without its number, a Veloc whose numbers are cut off by a comment, parameter
    // indices 64 and -1, and a sound name of 1024 characters.
    for (const std::string& text :
         {std::string("glow\n"), std::string("glow nofile.pep\n"),
          std::string("glow :") + scratch.path("missing.pep") + "\n", std::string("Wait\n"),
          std::string("glow :") + flarePath + "\nglow Veloc ; x\n", std::string("GetiParam 64\n"),
          std::string("SetfParam -1 2\n"), "LoadSnd " + std::string(1024, 'a') + "\n"}) {
        writeText(scratch.path("bad.txt"), text);
        CfxEffect effect(manager.get());
        EXPECT_EQ(effect.loadScript(scratch.path("bad.txt").c_str()), 0) << text;
        // In the Veloc case the first line is a good declaration and the second one fails. The
        // emitter already declared has to go as well, so a failed load leaves no half-built
        // effect.
        EXPECT_EQ(effect.SlotCount(), 0) << text;
        EXPECT_TRUE(effect.m_Commands.empty()) << text;
    }
    CfxEffect effect(manager.get());
    EXPECT_EQ(effect.loadScript(scratch.path("absent.txt").c_str()), 0);
}

TEST_F(CfxScriptTest, RefusedBinaryFormsLeaveNoEffect) {
    const std::vector<uint8_t> good = sampleScript().binary();
    // The unchanged bytes must load first. Otherwise the refusals below could come from the sample
    // itself and not from the byte that was changed.
    fromBytes(good);
    ASSERT_EQ(loaded, 1);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    std::vector<uint8_t> many = good;
    // Byte 0 is the mark and the emitter count starts at byte 1, so this claims 65 emitters while
    // the data still holds two.
    many[1] = 65;
    cases.emplace_back("65 emitters", many);
    std::vector<uint8_t> mark = good;
    mark[0] = '!';
    cases.emplace_back("no mark", mark);
    // The command records stand last in the file, so losing three bytes leaves the end mark's
    // record incomplete.
    cases.emplace_back("cut short", std::vector<uint8_t>(good.begin(), good.end() - 3));
    cases.emplace_back("cut in the emitters", std::vector<uint8_t>(good.begin(), good.begin() + 200));
    // Builds a script of one good declaration and the commands that add appends, so that the
    // command under test is the only thing that can be refused.
    const auto script = [&](auto add) {
        CfxScriptWriter writer;
        writer.emitter("glow", flarePath, fxFlareFile());
        add(writer);
        return writer.binary();
    };
    cases.emplace_back("parameter 64", script([](CfxScriptWriter& w) { w.ints("", "GetiParam", 47, {64}); }));
    // SetiParam and SetfParam carry their parameter index as the first float, while GetiParam
    // carries it as the first integer. The range check therefore has to look at a different field
    // for each command.
    cases.emplace_back("parameter -1", script([](CfxScriptWriter& w) {
                           w.floats("", "SetiParam", 46, {-1.0f, 2.0f});
                       }));
    cases.emplace_back("float parameter 64", script([](CfxScriptWriter& w) {
                           w.floats("", "SetfParam", 45, {64.0f, 1.0f});
                       }));
    cases.emplace_back("sound 64", script([](CfxScriptWriter& w) { w.ints("", "PlaySnd", 37, {64}); }));
    cases.emplace_back("sound -3", script([](CfxScriptWriter& w) { w.ints("", "StopSnd", 39, {-3}); }));
    cases.emplace_back("long text", script([](CfxScriptWriter& w) { w.loadSound(std::string(1024, 'a')); }));
    std::vector<uint8_t> slot = script([](CfxScriptWriter& w) { w.plain("glow", "Run", 30); });
    // Start of the Run record. Records have a fixed size and only the end mark follows, so Run
    // begins two records before the end.
    const size_t record = slot.size() - 2 * CFX_COMMAND_SIZE;
    // The slot is a little-endian 32-bit number at byte 4 of the record. It was 0 for "glow", so
    // changing the low byte alone makes it 64.
    slot[record + 4] = 64;
    cases.emplace_back("slot 64", slot);
    // FE FF FF FF is -2. The value -1 would not do here, because that is what a command without a
    // slot carries. The case added before holds its own copy of the bytes, so the vector can be
    // changed again.
    slot[record + 4] = 0xFE;
    slot[record + 5] = slot[record + 6] = slot[record + 7] = 0xFF;
    cases.emplace_back("slot -2", slot);
    for (const auto& [name, bytes] : cases) {
        auto effect = fromBytes(bytes);
        EXPECT_EQ(loaded, 0) << name;
        EXPECT_EQ(effect->SlotCount(), 0) << name;
        EXPECT_TRUE(effect->m_Commands.empty()) << name;
    }
    // At most 1023 bytes of text.
    fromBytes(script([](CfxScriptWriter& w) { w.loadSound(std::string(1023, 'a')); }));
    EXPECT_EQ(loaded, 1);
}

// ---- the manager ----

class CfxManagerTest : public CfxScriptTest {
protected:
    // An effect that emits once and ends after 100 ms.
    std::vector<uint8_t> shortEffect() const {
        CfxScriptWriter writer;
        // The commands are the declaration at 0, Run at 1, Wait at 2 and the end mark at 3. An
        // effect that is waiting therefore has m_iCommand at 3, which the tests below use to tell
        // a running effect from a restarted one.
        writer.emitter("glow", flarePath, fxFlareFile()).plain("glow", "Run", 30).ints("", "Wait", 2, {100});
        return writer.binary();
    }
};

TEST_F(CfxManagerTest, ListLinesLoadEffectsAndAPlusStartsThem) {
    // A list line holds a flag, an id and a file name. The raw lines after the regular ones are a
    // line with too few fields, one with id 0 and an empty one. None of them may add an effect or
    // stop the reading.
    useCfxArchive({{"orc.bfx", bytesOf(cfxListText({{"+", 12, "short.cfx"},
                                                    {"-", 13, "short.cfx"},
                                                    {"x", 13, "short.cfx"},
                                                    {"?", 14, "missing.cfx"}}) +
                                       "only\r\n+ 0 short.cfx\r\n\r\n")},
                   {"short.cfx", shortEffect()}});
    CfxManager effects;
    effects.SetContext(manager.get(), nullptr);
    // The second argument 1 takes the list and its scripts from the archive; 0, used in the last
    // test, takes them from disk. A line whose script is missing does not change the result of 1.
    EXPECT_EQ(effects.LoadList("orc.bfx", 1), 1);
    // One effect for id 12 and two for id 13, as a repeated id adds another effect and does not
    // replace the first.
    EXPECT_EQ(effects.EffectCount(), 3) << "two effects of id 13, none of the missing file";
    EXPECT_EQ(effects.RunningCount(), 1);
    EXPECT_EQ(effects.IsRunning(12), 1);
    EXPECT_EQ(effects.IsRunning(13), 0);
    EXPECT_EQ(effects.IsRunning(14), 0);
    EXPECT_EQ(effects.StartEffect(14), 1) << "nothing to start, still 1";
    EXPECT_EQ(effects.LoadList("elf.bfx", 1), 0);
    // With no archive set the load must fail cleanly with 0, the same answer as for a list that is
    // not in the archive.
    g_pCfxArchive = nullptr;
    EXPECT_EQ(effects.LoadList("orc.bfx", 1), 0);
}

TEST_F(CfxManagerTest, AnEffectStartsOnceUntilItEndsThenAgain) {
    useCfxArchive({{"short.cfx", shortEffect()}});
    CfxManager effects;
    effects.SetContext(manager.get(), nullptr);
    // Set before the effect is loaded. The check after the first update shows that the manager
    // hands its position down to the effect's emitter.
    effects.m_vPosition = D3DXVECTOR3(3.0f, 0.0f, 0.0f);
    CfxEffect* effect = effects.loadEffect("short.cfx", 12, 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_iEnabled, 1);
    effects.StartEffect(12);
    effects.UpdateEffects(0);
    EXPECT_EQ(effect->m_aSlots[0].emitter->m_vPosition, D3DXVECTOR3(3.0f, 0.0f, 0.0f));
    // Half of the 100 ms wait. Starting again now must not rewind the script, so the command index
    // stays at 3.
    clock.advance(50);
    effects.StartEffect(12);
    EXPECT_EQ(effect->m_iCommand, 3) << "a running effect goes on";
    EXPECT_EQ(effects.RunningCount(), 1);
    // 50 + 50 ms reaches the end of the wait. The updates after it let the script pass the end
    // mark and the manager drop the effect from its running ones; the effect itself stays loaded.
    clock.advance(50);
    effects.UpdateEffects(0);
    effects.UpdateEffects(0);
    EXPECT_EQ(effects.RunningCount(), 0);
    EXPECT_FALSE(effect->IsRunning());
    effects.StartEffect(12);
    EXPECT_EQ(effects.RunningCount(), 1);
    // Starting only rewinds the script. Its commands run at the next UpdateEffects.
    EXPECT_EQ(effect->m_iCommand, 0);
}

TEST_F(CfxManagerTest, HiddenEffectsRunWithDisabledEmittersAndTheRarelyUsedCallsWork) {
    useCfxArchive({{"short.cfx", shortEffect()}});
    CfxManager effects;
    effects.SetContext(manager.get(), nullptr);
    CfxEffect* first = effects.loadEffect("short.cfx", 5, 1);
    CfxEffect* second = effects.loadEffect("short.cfx", 6, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    effects.StartEffect(5);
    effects.StartEffect(6);
    // The argument 1 hides the effects: their emitters are disabled, but the script still moves on
    // to its Wait, so a hidden effect keeps its timing.
    effects.UpdateEffects(1);
    EXPECT_EQ(first->m_aSlots[0].emitter->IsEnabled(), 0);
    EXPECT_EQ(first->m_iCommand, 3);
    effects.SetEnabled(0);
    EXPECT_EQ(second->m_iEnabled, 0);
    // Stopping takes effect 6 out of the running ones but keeps it loaded, which is why second can
    // still be read and why it remains in the count after effect 5 is removed.
    EXPECT_EQ(effects.StopEffect(6), 1);
    EXPECT_EQ(effects.RunningCount(), 1);
    EXPECT_FALSE(second->IsRunning());
    // Effect 5 is still running, so removal has to take it out of the running effects too. After
    // this the test asks by id and no longer uses first.
    EXPECT_EQ(effects.RemoveEffect(5), 1);
    EXPECT_EQ(effects.RunningCount(), 0);
    EXPECT_EQ(effects.EffectCount(), 1);
    EXPECT_EQ(effects.RemoveEffect(5), 0);
    EXPECT_EQ(effects.IsRunning(5), 0);
}

TEST_F(CfxManagerTest, ListsAndScriptsOnDiskAndARefusedFileLoadsNothing) {
    // Script names in a list on disk are looked up in the cfx folder below this directory, which
    // needs its trailing slash. The list itself is opened by the path given.
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", scratch.path("game").c_str());
    std::filesystem::create_directories(scratch.path("game/cfx"));
    CfxScriptWriter writer;
    writer.emitter("glow", flarePath, fxFlareFile()).plain("glow", "Run", 30);
    ASSERT_TRUE(writer.saveText(scratch.path("game/cfx/glow.txt")));
    std::vector<uint8_t> refused = shortEffect();
    // Byte 1 is the emitter count, so the file claims 99 emitters where it holds one.
    refused[1] = 99;
    writeBytes(scratch.path("game/cfx/bad.cfx"), refused);
    writeText(scratch.path("list.bfx"), cfxListText({{"+", 7, "glow.txt"}, {"+", 8, "bad.cfx"}}));
    CfxManager effects;
    effects.SetContext(manager.get(), nullptr);
    // The refused bad.cfx costs only its own line: the list still loads with 1 and glow.txt is
    // started.
    EXPECT_EQ(effects.LoadList(scratch.path("list.bfx").c_str(), 0), 1);
    EXPECT_EQ(effects.EffectCount(), 1);
    EXPECT_EQ(effects.IsRunning(7), 1);
    EXPECT_TRUE(std::filesystem::exists(scratch.path("game/cfx/glow.cfx")));
    EXPECT_EQ(effects.LoadList(scratch.path("none.bfx").c_str(), 0), 0);
    // The directory is a global that outlives this test, so it is emptied for the tests that
    // follow.
    g_szGameDir[0] = 0;
}
