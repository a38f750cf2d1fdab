/*
 * Holds the table of script commands and the two searches over it, by name for script text and by
 * id for commands already read. Both walk the constant table from the top and return a pointer
 * into it, so a result stays valid for the whole run and is not the caller's to free. Null is the
 * ordinary answer for an unknown name or id, and callers have to test for it.
 */
#include "fx/CfxCommand.h"

#include <strings.h>

namespace {

using A = CfxArguments;

// For Floats and Integers the last field is the number of argument places a line fills, so it may
// not exceed the three places of CfxCommand; for None and Text it is 0.
constexpr CfxCommandInfo kCommands[] = {
    {2, "Wait", A::Integers, 1},
    {3, "Emit", A::Integers, 1},
    {4, "ParticlesPerFrame", A::Integers, 1},
    {5, "FramesPerParticle", A::Integers, 1},
    {6, "Clean", A::None, 0},
    {7, "Veloc", A::Floats, 3},
    {8, "Accel", A::Floats, 3},
    {9, "MaxRange", A::Floats, 1},
    {10, "MinRange", A::Floats, 1},
    {11, "Range", A::Floats, 2},
    {12, "Fade", A::Integers, 1},
    {13, "Off", A::Floats, 1},
    {14, "MaxLife", A::Floats, 1},
    {15, "Action", A::None, 0},
    {16, "Size", A::Floats, 1},
    {17, "Poz", A::Floats, 3},
    {18, "Bone1", A::Text, 0},
    {19, "Bone2", A::Text, 0},
    {20, "pBone1", A::Floats, 1},
    {21, "pBone2", A::Floats, 1},
    {22, "vBone1", A::Floats, 3},
    {23, "vBone2", A::Floats, 3},
    {24, "qBone1", A::Floats, 3},
    {25, "qBone2", A::Floats, 3},
    {26, "AddQBone", A::Floats, 3},
    {27, "Wait4NextKey", A::None, 0},
    {28, "LoopStart", A::None, 0},
    {29, "LoopEnd", A::None, 0},
    {30, "Run", A::None, 0},
    {31, "RunOnce", A::None, 0},
    {32, "For", A::Integers, 1},
    {33, "Next", A::None, 0},
    {34, "Stop", A::None, 0},
    {35, "WaitRandom", A::Integers, 2},
    {36, "LoadSnd", A::Text, 0},
    {37, "PlaySnd", A::Integers, 1},
    {38, "PlaySndL", A::Integers, 1},
    {39, "StopSnd", A::Integers, 1},
    {41, "Fix2Normal", A::None, 0},
    {42, "Fix2Bones", A::None, 0},
    {43, "Fix2Creature", A::None, 0},
    {44, "Fix2Between", A::None, 0},
    {45, "SetfParam", A::Floats, 2},
    {46, "SetiParam", A::Floats, 2},
    {47, "GetiParam", A::Integers, 1},
    {48, "GetfParam", A::Integers, 1},
    {49, "Fix2Target", A::None, 0},
    {50, "SetWingTargetAsCreature", A::None, 0},
    {51, "Ground", A::Floats, 1},
    {52, "SizeX", A::Floats, 1},
    {53, "SizeY", A::Floats, 1},
    {54, "Color", A::Integers, 1},
    {55, "Fix2Emiter", A::None, 0},
    {56, "RandomPoz", A::Floats, 2},
    {57, "RandomPozEx1", A::Floats, 3},
    {58, "DeltaT", A::Floats, 1},
    {59, "RandomPozEx2", A::Floats, 3},
};

} // namespace

const CfxCommandInfo* cfxFindCommand(const char* name) {
    for (const CfxCommandInfo& info : kCommands) {
        if (strcasecmp(info.name, name) == 0) {
            return &info;
        }
    }
    return nullptr;
}

const CfxCommandInfo* cfxCommandInfo(int32_t id) {
    for (const CfxCommandInfo& info : kCommands) {
        // The id is compared, not used as an index, because rows and ids do not line up: the table
        // starts at id 2 and leaves out 40, so id 41 sits at index 38.
        if (info.id == id) {
            return &info;
        }
    }
    return nullptr;
}
