// Creature projects from the project writer: a humanoid race with every section read and finished, the
// Part's edge cases (VOORCANE, both record versions, colours, no sound archive, a missing entry), and
// damaged projects, each refused or cut as its section says.

#include "models/CreatureProject.h"
#include "CreatureFixtures.h"
#include "engine/MemFile.h"
#include "fx/FxManager.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/PointBody.h"
#include "models/SegmentEffect.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/models/ProjectGen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Writes a little-endian int32 into the bytes.
void poke(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    // The shift works on an unsigned copy, so a negative value gives its two's-complement bytes:
    // -5 becomes FB FF FF FF. Nothing checks the range: at + 3 must lie inside the vector.
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
}

// A test calls useArchive first, then load or read, and looks at loaded before the next call
// overwrites it. The creature comes back even when the load fails, so a test can inspect how far
// the reading got.
class CreatureProjects : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        ASSERT_TRUE(sound.ok());
        params = raceParams(demo::kRaceHirudon);
        // The loop below walks a second generated list, because pushing into files while iterating
        // over it would invalidate the loop's iterators.
        files = makeHumanoidProject(params);
        // "VOORCANE" keeps its files under "vorcane\".
        for (const GeneratedFile& f : makeHumanoidProject(params)) {
            // rfind from position 0 is a prefix test, and the 8 in substr(8) is the length of
            // "hirudon\" with its backslash. What follows the prefix is kept unchanged under the
            // new directory.
            if (f.name.rfind("hirudon\\", 0) == 0) {
                files.push_back({"vorcane\\" + f.name.substr(8), f.bytes});
            } else if (f.name == "hirudon.msh") {
                files.push_back({"VOORCANE.msh", f.bytes});
            }
        }
        WaveParams wave;
        wave.frames = 1102;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> sounds;
        for (const char* file : {projectgen::kStep, projectgen::kSwing, projectgen::kCry}) {
            // The three sounds share one wave and are stored under "hirudon\" alone, so a creature
            // with another directory finds none of them.
            sounds.push_back({std::string("hirudon\\") + file, makeWave(wave)});
        }
        ASSERT_TRUE(writeArchive(soundArchive, scratch.file("sounds.dat"), sounds));
        // The global points at a member of this fixture, and so does the effects manager set
        // below; TearDown has to clear both before the fixture object goes away.
        g_pSoundArchive = &soundArchive;
        effects.m_bDefaultTextures = 0;
        setModelFxManager(&effects);
    }
    void TearDown() override {
        setModelFxManager(nullptr);
        g_pSoundArchive = nullptr;
        // Textures are released before the base TearDown, in the reverse of the order in which
        // SetUp built things on the device.
        g_TextureManager.releaseAll();
        D3D8DeviceFixture::TearDown();
    }
    // Writes the entries with a local archive, then opens the finished file in the caller's. It
    // stops at the first failure; a negative result from Append or Open counts as one, and the &&
    // keeps Open from running on a file that Finish could not complete.
    static bool writeArchive(CArchiveFile& archive, const std::string& path,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        CArchiveFile writer;
        if (!writer.Create(path.c_str(), 0)) {
            return false;
        }
        for (const auto& [name, bytes] : entries) {
            if (writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) {
                return false;
            }
        }
        return writer.Finish() && archive.Open(path.c_str()) >= 0;
    }
    // The game archive with the project's files and the given project entries.
    void useArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& projects) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (const GeneratedFile& f : files) {
            entries.push_back({f.name, f.bytes});
        }
        entries.insert(entries.end(), projects.begin(), projects.end());
        // Replacing the pointer closes the archive of an earlier call, so the globals below are
        // pointed at the new object each time.
        game = std::make_unique<CArchiveFile>();
        // The serial gives each call its own file name, "archive1.dat" first, so no call writes
        // over the file of another. A failed ASSERT leaves this method only; the test that called
        // it goes on.
        ASSERT_TRUE(
            writeArchive(*game, scratch.file("archive" + std::to_string(++serial) + ".dat"), entries));
        setModelArchive(game.get());
        g_pGameArchive = game.get();
        g_pTextureManager = &g_TextureManager;
    }
    std::unique_ptr<CCreatureObject> load(const char* name) {
        auto creature = std::make_unique<CCreatureObject>(0);
        creature->SetDevice(device);
        // The 1 selects reading from the archive; EdgeCasesOfThePart shows that 0 is refused.
        loaded = creature->LoadProject(name, 1);
        return creature;
    }
    // A project read from bytes as "hirudon.prj".
    std::unique_ptr<CCreatureObject> read(std::vector<uint8_t> bytes) {
        auto creature = std::make_unique<CCreatureObject>(0);
        creature->SetDevice(device);
        // The extra byte keeps the allocation from being empty. The buffer is not freed here,
        // because Attach is given true as its last argument along with it.
        auto* buffer = new uint8_t[bytes.size() + 1];
        std::memcpy(buffer, bytes.data(), bytes.size());
        CMemFile file;
        file.Attach(buffer, static_cast<int>(bytes.size()), true);
        // Goes past the archive lookup for the project itself, so damaged bytes can be fed in
        // directly. The name still matters, as the race's directory and mesh name follow from it.
        loaded = readCreatureProject(creature.get(), file, "hirudon.prj");
        return creature;
    }
    int kindCount(const CCreatureObject& creature, int32_t kind) const {
        int count = 0;
        for (const auto& body : creature.GetPointBodies()) {
            count += body->getKind() == kind ? 1 : 0;
        }
        return count;
    }

    LoopbackSound sound{true};
    FxManager effects;
    SoundScratchDir scratch{"creature_projects"};
    CArchiveFile soundArchive;
    std::unique_ptr<CArchiveFile> game;
    int serial = 0;
    HumanoidParams params;
    std::vector<GeneratedFile> files;
    // Result of the latest load or read, kept here because both methods return the creature
    // instead.
    bool loaded = false;
};

TEST_F(CreatureProjects, AHumanoidRaceIsReadAndFinished) {
    // No project entry is added: the generated files already hold the race's project, as the load
    // below succeeds without one.
    useArchive({});
    auto hirudon = load("creatures\\hirudon.prj");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(hirudon->IsLoaded());
    // The qualified call goes to the mesh base's own version, so the creature's state and the
    // mesh's state are checked separately.
    EXPECT_TRUE(hirudon->CMeshObject::IsLoaded());
    EXPECT_TRUE(hirudon->AnimationsRead());
    EXPECT_TRUE(hirudon->PointBodiesRead());
    EXPECT_TRUE(hirudon->EffectsRead());
    EXPECT_STREQ(hirudon->GetCreatureDirectory(), "hirudon\\");
    EXPECT_STREQ(hirudon->GetMeshName(), "hirudon.msh");
    EXPECT_EQ(hirudon->GetBlendLength(), 300);
    ASSERT_NE(hirudon->GetSkeleton(), nullptr);
    EXPECT_EQ(hirudon->GetBoneCount(), 21);
    // Records of both versions, the scene's idles sharing the idle's file.
    EXPECT_EQ(hirudon->GetAnimationRecordCount(), 8);
    // Five named ids and three numbers make eight, the record count checked above, so no further
    // record hides behind an unexpected id.
    for (int32_t id : {demo::kAnimIdle, demo::kAnimWalk, demo::kAnimRun, demo::kAnimAttack, demo::kAnimDie,
                       162, 167, 177}) {
        ASSERT_NE(hirudon->FindAnimation(id), nullptr) << id;
    }
    // Comparing the pointers, not the contents, shows that two records naming the same file share
    // one cache entry.
    EXPECT_EQ(hirudon->FindAnimation(162)->pCacheEntry, hirudon->FindAnimation(demo::kAnimIdle)->pCacheEntry);
    EXPECT_EQ(hirudon->GetAnimationLength(demo::kAnimWalk), 1000);
    EXPECT_EQ(hirudon->FindAnimation(demo::kAnimRun)->GetProjectValue(), demo::kAnimRun * 10);
    EXPECT_EQ(hirudon->FindAnimation(167)->GetProjectValue(), 0); // version 1: project value at 2
    const auto& steps = hirudon->FindAnimation(demo::kAnimWalk)->GetSoundEvents();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0]->iFrame, 0);
    // The walk is 1000 long, so the second step falls exactly half way through the cycle.
    EXPECT_EQ(steps[1]->iFrame, 500);
    EXPECT_EQ(steps[0]->Sounds.front()->m_sSource, "hirudon\\step.wav");
    const auto& hits = hirudon->FindAnimation(demo::kAnimAttack)->GetEffectEvents();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].iFrame, projectgen::kHitFrame);
    EXPECT_EQ(hits[0].iValue, projectgen::kHitValue);
    // Point bodies of both versions with their kinds, ids, links, colours and flags, on their bones.
    const auto& bodies = hirudon->GetPointBodies();
    ASSERT_EQ(bodies.size(), 6u);
    // Three of kind 2 and one of kind 3 leave two of the six bodies with other kinds.
    EXPECT_EQ(kindCount(*hirudon, 2), 3);
    EXPECT_EQ(kindCount(*hirudon, 3), 1);
    const CPointBody& torso = *bodies[0];
    EXPECT_STREQ(torso.getName(), "torso");
    EXPECT_EQ(torso.getIds(), (std::vector<int32_t>{3, 4}));
    // The record stores links as indices; after reading they are pointers to bodies in the same
    // list, here the second and third. They stay valid only while the creature keeps those bodies.
    EXPECT_EQ(torso.getLinks(), (std::vector<CPointBody*>{bodies[1].get(), bodies[2].get()}));
    EXPECT_EQ(torso.getColourA(), D3DXVECTOR3(0.0f, 1.0f, 1.0f));      // version 2: the default
    EXPECT_EQ(bodies[1]->getColourA(), D3DXVECTOR3(1.0f, 0.0f, 0.0f)); // version 1: from the record
    EXPECT_EQ(bodies[1]->getValueD(), 0);
    EXPECT_EQ(bodies[1]->getValueB(), 1);
    EXPECT_EQ(bodies[2]->getFlag(), 1);
    EXPECT_EQ(bodies[2]->getIds(), (std::vector<int32_t>{2}));
    EXPECT_EQ(torso.getBone(), hirudon->GetBone(hirudon->FindBone(modelgen::kChest)));
    EXPECT_EQ(hirudon->GetSkeleton()->getPointBodies().size(), 6u);
    MeshPointSet** points = nullptr;
    int count = 0;
    ASSERT_TRUE(hirudon->PoseAndGetMarkerPoints(demo::kAnimIdle, 0, &points, &count));
    EXPECT_EQ(count, 1);
    // Effects: made with their full entries, placed in the model's world on their bones, stopped and
    // classified; the fire's emitter waits for its first start, the trail has its emitter.
    const std::vector<CCreatureEffect*>& fx = hirudon->GetBoneEffects();
    ASSERT_EQ(fx.size(), 2u);
    EXPECT_STREQ(fx[0]->GetEffectFile(), "FXPresets\\hirudon\\fire.pep");
    EXPECT_STREQ(fx[0]->GetName(), "head fire");
    EXPECT_EQ(fx[0]->GetCategory(), kFxCategoryFire);
    EXPECT_EQ(fx[0]->GetClass(), 6);
    const int fireBone = hirudon->FindBone(modelgen::kHeadEffect);
    EXPECT_EQ(fx[0]->GetBoneId(), fireBone);
    EXPECT_EQ(fx[0]->GetBone(), hirudon->GetBone(fireBone));
    // The addresses are compared, not the values: the effect refers to the creature's own matrix,
    // so moving the creature moves the effect with no further call, and the effect must not
    // outlive it.
    EXPECT_EQ(fx[0]->GetReferenceMatrix(), &hirudon->getWorldMatrix());
    EXPECT_FLOAT_EQ(fx[0]->GetPosition().y, 0.05f);
    EXPECT_EQ(fx[0]->GetEmitter(), nullptr);
    // The cast checks the concrete type: the second record must have produced a segment effect,
    // not a plain one.
    const auto* trail = dynamic_cast<const CSegmentEffect*>(fx[1]);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetClass(), 4);
    EXPECT_EQ(trail->GetBone(), hirudon->GetBone(hirudon->FindBone(modelgen::kWeaponI)));
    ASSERT_EQ(trail->GetSegmentCount(), 1);
    EXPECT_FLOAT_EQ(trail->GetSegment(0)->vB.y, 1.0f);
    EXPECT_NE(trail->GetSegment(0)->pEmitter, nullptr);
    // Finished: buffers, injuries, animation 0 at frame 0.
    EXPECT_NE(hirudon->GetMainBuffer(), nullptr);
    EXPECT_NE(hirudon->GetSlotInjuries(modelgen::kSlotTorso).Get(0, 0), nullptr);
    EXPECT_EQ(hirudon->GetCurrentAnimationId(), demo::kAnimIdle);
    EXPECT_EQ(hirudon->GetCurrentFrame(), 0);
}

TEST_F(CreatureProjects, EdgeCasesOfThePart) {
    // The contents are the humanoid project's, unchanged; only the entry's name differs. The
    // directory and mesh name expected below therefore come from the name the project is loaded
    // under.
    useArchive({{"VOORCANE.prj", encodePrjFile(humanoidProject(params))}});
    auto voorcane = load("VOORCANE.prj");
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(voorcane->GetCreatureDirectory(), "vorcane\\");
    EXPECT_STREQ(voorcane->GetMeshName(), "VOORCANE.msh");
    // The vorcane directory has no sounds in the sound archive: the events are there, without items.
    EXPECT_TRUE(voorcane->FindAnimation(demo::kAnimWalk)->GetSoundEvents().empty());
    // Without a sound archive the animations load without sound events.
    g_pSoundArchive = nullptr;
    auto quiet = load("hirudon.prj");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(quiet->FindAnimation(demo::kAnimWalk)->GetSoundEvents().empty());
    // Effect events are stored in the project itself, so the attack keeps its single one when
    // there is no sound archive.
    EXPECT_EQ(quiet->FindAnimation(demo::kAnimAttack)->GetEffectEvents().size(), 1u);
    g_pSoundArchive = &soundArchive;
    // A missing entry.
    CapturedLog log;
    auto missing = load("creatures\\nobody.prj");
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.contains("Failed while loading creature project file :creatures\\nobody.prj\n"));
    EXPECT_FALSE(missing->IsLoaded());
    // The loose-file variant is not read.
    auto loose = std::make_unique<CCreatureObject>(0);
    // The archive does hold "hirudon.prj", as the load above proved, so the refusal comes from the
    // last argument alone.
    EXPECT_FALSE(loose->LoadProject("hirudon.prj", 0));
}

// One row of the damage table: how to spoil a good project, then what must be left of it. Either
// function may be null, and an empty one is skipped. The two flags are compared only when the
// project loads, while the counts are checked for every row.
struct Damage {
    const char* what;
    std::function<void(PrjFile&)> change;                              // before encoding
    std::function<void(std::vector<uint8_t>&, const PrjLayout&)> poke; // after encoding
    bool loads;
    int animations;
    bool bodiesRead;
    size_t bodies;
    bool effectsRead;
    size_t effects;
};

TEST_F(CreatureProjects, DamagedProjectsAreRefusedOrCutBySection) {
    useArchive({});
    // The table's lambda captures this string by reference, so it has to be declared before the
    // table and live as long.
    const std::string longName(300, 'a');
    // Damage in the animations refuses the project, yet bodies and effects are still read (6 and
    // 2); damage in those two only shortens their own lists. The animation count includes the
    // record whose events are bad (record 1 gives 2), the body count does not (body 2 gives 2). A
    // bad animation file name costs just that animation, 8 to 7. Starts of size - 100 and size -
    // 50 lie inside the file, but the records, with fields at 811 and 79, do not fit.
    const Damage table[] = {
        {"header cut", nullptr, [](auto& b, auto&) { b.resize(200); }, false, 0, false, 0, false, 0},
        {"mesh block outside", nullptr, [](auto& b, auto&) { poke(b, 4, 1 << 30); }, false, 0, false, 0,
         false, 0},
        {"no mesh", [](PrjFile& f) { f.hasMesh = false; }, nullptr, false, 8, true, 6, true, 2},
        {"animations absent", [](PrjFile& f) { f.animationsPresent = false; }, nullptr, false, 0, true, 6,
         true, 2},
        {"first animation outside", nullptr,
         [](auto& b, auto&) { poke(b, 297, static_cast<int32_t>(b.size()) - 100); }, false, 0, false, 6,
         false, 2},
        {"negative animation count", nullptr, [](auto& b, auto&) { poke(b, 293, -5); }, true, 0, true, 6,
         true, 2},
        {"sound events outside", nullptr,
         [](auto& b, const PrjLayout& l) { poke(b, l.animations[1] + 803, static_cast<int32_t>(b.size())); },
         false, 2, false, 6, false, 2},
        {"effect events outside", nullptr,
         [](auto& b, const PrjLayout& l) { poke(b, l.animations[0] + 811, 1 << 20); }, false, 1, false, 6,
         false, 2},
        {"animation name without end", [&](PrjFile& f) { f.animations[1].file = longName; }, nullptr, true, 7,
         true, 6, true, 2},
        {"animation file missing", [](PrjFile& f) { f.animations[1].file = "nothing.bns"; }, nullptr, true, 7,
         true, 6, true, 2},
        {"skeleton missing", [](PrjFile& f) { f.skeleton = "none.bns"; }, nullptr, false, 0, true, 6, true,
         2},
        {"bodies absent", [](PrjFile& f) { f.bodiesPresent = false; }, nullptr, true, 8, false, 0, true, 2},
        {"first body outside", nullptr,
         [](auto& b, auto&) { poke(b, 31, static_cast<int32_t>(b.size()) - 50); }, true, 8, false, 0, true,
         2},
        {"body points outside", nullptr, [](auto& b, const PrjLayout& l) { poke(b, l.bodies[2] + 63, -8); },
         true, 8, false, 2, true, 2},
        {"body ids outside", nullptr, [](auto& b, const PrjLayout& l) { poke(b, l.bodies[5] + 79, 1 << 20); },
         true, 8, false, 5, true, 2},
        {"link beyond the records",
         [](PrjFile& f) {
             // With six bodies, 99 and -1 match no record and are dropped, and the second 1 is a
             // duplicate. Links 1 and 2 remain, in that order, as checked after the load.
             f.bodies[0].links = {1, 99, -1, 2, 1};
         },
         nullptr, true, 8, true, 6, true, 2},
        {"effect kind 9 ends the effects", [](PrjFile& f) { f.effects[1].kind = 9; }, nullptr, true, 8, true,
         6, true, 1},
        {"no effects", [](PrjFile& f) { f.effects.clear(); }, nullptr, true, 8, true, 6, false, 0},
        {"segments outside", nullptr,
         [](auto& b, const PrjLayout& l) { poke(b, l.effects[1] + 264 + 256, 1 << 20); }, true, 8, true, 6,
         false, 1},
    };
    for (const Damage& d : table) {
        // A fresh project per row keeps one row's damage out of the next.
        PrjFile file = humanoidProject(params);
        if (d.change) {
            d.change(file);
        }
        PrjLayout layout;
        // Encoding sits between the two kinds of damage: changes to the structure are made before
        // it, so the layout already reflects them, and raw pokes after it, because they need the
        // layout's offsets.
        std::vector<uint8_t> bytes = encodePrjFile(file, &layout);
        if (d.poke) {
            d.poke(bytes, layout);
        }
        CapturedLog log;
        auto creature = read(bytes);
        EXPECT_EQ(loaded, d.loads) << d.what;
        EXPECT_EQ(creature->GetAnimationRecordCount(), d.animations) << d.what;
        if (d.loads) {
            EXPECT_EQ(creature->PointBodiesRead(), d.bodiesRead) << d.what;
            EXPECT_EQ(creature->EffectsRead(), d.effectsRead) << d.what;
        }
        EXPECT_EQ(creature->GetPointBodies().size(), d.bodies) << d.what;
        EXPECT_EQ(creature->GetBoneEffects().size(), d.effects) << d.what;
        if (std::string(d.what) == "link beyond the records") {
            const auto& bodies = creature->GetPointBodies();
            EXPECT_EQ(bodies[0]->getLinks(), (std::vector<CPointBody*>{bodies[1].get(), bodies[2].get()}));
        }
    }
}

} // namespace

TEST_F(CreatureProjects, TheEffectsSeeTheBonesAndTheEffectEvents) {
    useArchive({});
    auto hirudon = load("creatures\\hirudon.prj");
    ASSERT_TRUE(loaded);
    // Poses the skeleton first, so that the matrices compared below belong to a definite frame.
    hirudon->PoseAtFrame(0, 0);
    // The checks go through the interface that effects use, not through the creature's own
    // methods.
    FxCreatureView& view = *hirudon;
    EXPECT_EQ(view.BoneCount(), 21);
    const int hand = view.FindBone(modelgen::kWeaponI);
    // ASSERT, not EXPECT: a negative index would be used to fetch a bone in the lines below.
    ASSERT_GE(hand, 0);
    D3DXMATRIX matrix;
    ASSERT_TRUE(view.BoneMatrix(hand, matrix));
    EXPECT_EQ(matrix, hirudon->GetBone(hand)->getWorldMatrix());
    ASSERT_TRUE(view.AttachBoneMatrix(hand, matrix));
    EXPECT_EQ(matrix, hirudon->GetBone(hand)->GetAttachBone()->getWorldMatrix());
    // With 21 bones the valid indices run from 0 to 20; these two lie just past either end and
    // must give false.
    for (int outside : {-1, 21}) {
        EXPECT_FALSE(view.BoneMatrix(outside, matrix));
        EXPECT_FALSE(view.AttachBoneMatrix(outside, matrix));
    }
    int32_t frames[4] = {};
    EXPECT_EQ(view.EffectEventFrames(demo::kAnimAttack, frames, 4), 1);
    EXPECT_EQ(frames[0], projectgen::kHitFrame);
    // The last argument is the room in the array, and the result counts what was written, not what
    // exists: the attack has one event, but room for 0 gives 0.
    EXPECT_EQ(view.EffectEventFrames(demo::kAnimAttack, frames, 0), 0);
    EXPECT_EQ(view.EffectEventFrames(demo::kAnimWalk, frames, 4), 0);
    // An unknown id gives 0, the same answer as for the walk, which exists but has no effect
    // events; a caller cannot tell the two apart.
    EXPECT_EQ(view.EffectEventFrames(239, frames, 4), 0) << "no such animation";
}
