/*
 * Builds the demo's bone effects as encoded entries: the arm's skeleton with its swing, the two
 * effects for that arm, and one effect file for each item of projectEffects(). Each effect starts
 * from a ready-made fire, trail or blood description and changes a few fields, so whatever is not
 * set here follows that description. The arm and the creatures share the flame and trail builders.
 */
#include "tools/demogen/DemoBoneEffects.h"

#include "tools/bns/BnsWriter.h"
#include "tools/fxwriter/FxGeometryFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/models/ProjectGen.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int16_t kKeyStep = 50;
constexpr float kUpperArm = 0.7f;
constexpr float kForearm = 0.6f;

// The rotation key of a turn about z.
BnsRotationKey turnAboutZ(int16_t frame, float radians) {
    // A unit quaternion, x, y, z, then w, built from half the angle: a turn of 90 degrees gives
    // about 0.707 for both z and w.
    return {frame, 0.0f, 0.0f, std::sin(radians / 2.0f), std::cos(radians / 2.0f)};
}

// The arm swings from 70 degrees below the shoulder to 70 above and back within the second; the elbow
// bends as it rises.
BnsFile armSkeleton() {
    BnsFile file;
    file.records.push_back({0, "swing", demo::kArmSwingFrames, 30});
    const char* names[] = {"shoulder", "elbow", demo::kArmHandBone};
    const float lengths[] = {0.0f, kUpperArm, kForearm};
    for (int i = 0; i < 3; ++i) {
        BnsNode node;
        node.name = names[i];
        // Each bone hangs from the one before it; the shoulder gets -1.
        node.parent = i - 1;
        node.bindPosition[0] = lengths[i];
        for (int16_t f = 0; f < demo::kArmSwingFrames; f += kKeyStep) {
            // Phase is 0 at frame 0, 1 at frame 500 and 0 again at 1000, and is slowest at those
            // points. At frame 250 it is 0.5, which puts the shoulder at 0 degrees and the elbow
            // at 0.3 radians.
            const float phase = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * f / 1000.0f);
            const float shoulder = (-70.0f + 140.0f * phase) * std::numbers::pi_v<float> / 180.0f;
            const float angle = i == 0 ? shoulder : i == 1 ? 0.6f * phase : 0.0f;
            // Repeats the bind offset in every key, so only the rotations move the arm.
            node.positionKeys.push_back({f, lengths[i], 0.0f, 0.0f});
            node.rotationKeys.push_back(turnAboutZ(f, angle));
        }
        file.nodes.push_back(node);
    }
    completeBnsFile(file);
    return file;
}

// A small flame that rises whichever way its bone points.
FxFileDesc flameFile(const char* name, float size) {
    FxFileDesc file = fxFireFile();
    FxBasePart& b = file.base;
    b.name = name;
    b.particlesPerEmission = 2;
    b.rangeMinimum = 0.0f;
    b.rangeMaximum = 0.05f * size;
    b.speed = 0.3f;
    setVector(b.acceleration, 0.0f, 1.5f, 0.0f);
    b.particleLifetime = 0.8f;
    b.particleSize = size;
    // Relies on fxFireFile supplying at least one child.
    file.children[0].base.particleLifetime = 1.0f;
    return file;
}

FxFileDesc boneTrailFile(const char* name, uint32_t colour) {
    FxFileDesc file = fxTrailFile();
    file.base.name = name;
    file.base.colour = colour;
    return file;
}

// A grey puff from a mouth, its drops too few to leave puddles.
FxFileDesc breathFile() {
    FxBloodSettings grey;
    grey.colour = 0xFF909090;
    grey.dripModulus = 1000;
    FxFileDesc file = fxBloodFile(grey);
    FxBasePart& b = file.base;
    b.name = "breath";
    b.particlesPerEmission = 1;
    b.speed = 0.8f;
    b.particleLifetime = 0.6f;
    b.particleSize = 1.5f;
    return file;
}

} // namespace

std::vector<DemoEntry> demoBoneEffectEntries() {
    std::vector<DemoEntry> entries = {
        {demo::kArmSkeleton, encodeBnsFile(armSkeleton())},
        {demo::kArmFire, encodeFxFile(flameFile("arm fire", 4.0f))},
        {demo::kArmTrail, encodeFxFile(boneTrailFile("arm trail", 0xFF60C0FF))},
    };
    for (const ProjectEffect& effect : projectEffects()) {
        switch (effect.kind) {
        case 2:
            entries.push_back({effect.entry, encodeFxFile(boneTrailFile("weapon trail", 0xFFFFA040))});
            break;
        case 4:
            entries.push_back({effect.entry, encodeFxFile(flameFile("head fire", 2.5f))});
            break;
        // Any kind other than 2 and 4 gets the breath, including one added to projectEffects()
        // later.
        default:
            entries.push_back({effect.entry, encodeFxFile(breathFile())});
            break;
        }
    }
    return entries;
}
