#pragma once
// A compound effect: a small script that drives up to 64 emitters and 64 sounds around a creature. It
// starts and stops its emitters, sets their settings, waits, loops, places each emitter on the
// creature, on its bones or at its target, and plays sounds. Scripts are ".cfx" files, as text or in
// the binary form that the text reader writes beside them; the game reads the binary form from
// "cfx.dat". Effects belong to a CfxManager and run one frame at a time.

#include "fx/CfxCommand.h"
#include "fx/FxFade.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class CArchiveFile;
class CfxManager;
class CSoundItem;
class FxCreatureView;
class FxEmitter;
class FxManager;
class FxModelView;
class FxStream;

// The path with the extension of its file name (from its last '.') replaced, or appended when it has
// none; the extension includes its dot.
std::string cfxWithExtension(const std::string& path, const char* extension);

// Bone slots: none, or a new random bone every frame.
constexpr int32_t CFX_NO_BONE = -2;
constexpr int32_t CFX_RANDOM_BONE = -1;

// The most script steps one frame runs; a longer run goes on in the next frame.
constexpr int CFX_STEPS_PER_FRAME = 10000;
// The most emitter work the starts, restarts and actions of one frame may cause: each costs one, plus
// the particles its emitter holds, plus for a restart the particles its emission makes. Once a frame
// has used it, the next such command waits for the next frame.
constexpr int CFX_WORK_PER_FRAME = 40000;

// One less than a loop count, which a script file may give as any number: the lowest stays the lowest
// (still a count that has run its body).
constexpr int32_t cfxOneLess(int32_t count) {
    return count == std::numeric_limits<int32_t>::min() ? count : count - 1;
}

// One emitter of the script and how it is placed.
struct CfxSlot {
    FxEmitter* emitter = nullptr;
    // The emitter's particles per emission as loaded; a release sets it to 0, a start restores it.
    int32_t loadedParticles = 0;
    FxFadeValue ramp1;
    FxFadeValue ramp2;
    FxFadeValue sizeRamp;
    int32_t targetMode = 0;
    int32_t bone1 = CFX_NO_BONE;
    int32_t bone2 = CFX_NO_BONE;
    float bone1Offset = 0.0f;
    float bone2Offset = 0.0f;
    int32_t qBone1 = CFX_NO_BONE;
    int32_t qBone2 = CFX_NO_BONE;
    D3DXVECTOR3 vBone1{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 vBone2{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 offset{0.0f, 0.0f, 0.0f};
    int32_t normal = 0;
    int32_t bones = 0;
    int32_t creature = 0;
    int32_t between = 0;
    int32_t wing = 0;

    // Everything but the emitter, its loaded count and its ramps back to the defaults.
    void Reset();
};

class CfxEffect {
public:
    explicit CfxEffect(FxManager* fxManager);
    ~CfxEffect();
    CfxEffect(const CfxEffect&) = delete;
    CfxEffect& operator=(const CfxEffect&) = delete;

    // A text or binary script on disk; 1 when read. A text script writes its binary form beside it.
    int loadScript(const char* path);
    int loadBinary(const char* path);
    // The binary form of the entry of "cfx.dat" (g_pCfxArchive).
    int loadFromArchive(const char* entryName);
    // The binary form from a stream; 1 when read.
    int loadBinaryStream(FxStream& in);
    // Writes the binary form; 1 when written.
    int save(const char* path);
    int saveStream(FxStream& out);

    // Starts the script from its first command after delay milliseconds; counts of 1 to 64 copy that
    // many integer and float parameters (floats as raw 32-bit values).
    void Start(int delay, const int32_t* ints, int intCount, const int32_t* floats, int floatCount);
    // Stops the script; the emitters run out their particles and leave the particle manager.
    void Stop();
    // Stop, and out of the manager's running list.
    void End();
    // One frame of the script and the placement of the emitters; hide disables the emitters.
    void Update(int hide);
    void SetEnabled(int enabled);
    // Removes and deletes the emitters and sounds and frees the commands.
    void Clear();
    // Sets and locks a parameter (index 0 to 63).
    void SetIntParam(int index, int32_t value);
    void SetFloatParam(int index, float value);

    int SlotCount() const;
    int IsRunning() const { return m_bRunning; }

    int32_t m_iEnabled = 0;
    int32_t m_iId = 0;
    CfxManager* m_pManager = nullptr;
    const FxModelView* m_pModel = nullptr;
    FxCreatureView* m_pCreature = nullptr;
    D3DXMATRIX m_mWorld;
    int32_t m_bRunning = 0;
    int32_t m_iWait = 0;
    int32_t m_iWaitStart = 0;
    int32_t m_iFadeTime = 0;
    int32_t m_iEventIndex = 0;
    int32_t m_iEventBase = 0;
    int32_t m_iLoopCounter = 0;
    int32_t m_iLoopIndex = 0;
    // Command positions; -1 none.
    int m_iLoopStart = -1;
    int m_iForPosition = -1;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vAnchor{0.0f, 0.0f, 0.0f};
    const D3DXVECTOR3* m_pAnchorSource = nullptr;
    int32_t m_iAnchorKind = 0;
    FxManager* m_pFxManager;
    std::vector<CfxCommand> m_Commands;
    // The next command to run.
    int m_iCommand = 0;
    CfxSlot m_aSlots[CFX_SLOTS];
    CSoundItem* m_apSounds[CFX_SOUNDS] = {};
    // The entry each sound place was loaded from.
    std::string m_asSoundNames[CFX_SOUNDS];
    float m_afParams[CFX_PARAMETERS] = {};
    float m_fFetched = 0.0f;
    int32_t m_aiParams[CFX_PARAMETERS] = {};
    uint8_t m_abIntLocks[CFX_PARAMETERS] = {};
    uint8_t m_abFloatLocks[CFX_PARAMETERS] = {};
    int32_t m_iFetched = 0;
    int32_t m_bFetched = 0;
    int32_t m_iSoundCount = 0;
    // Emitter work of this frame's commands (CFX_WORK_PER_FRAME).
    int32_t m_iFrameWork = 0;

private:
    // The text form after Clear; false when it does not read.
    bool readText(std::string text);
    bool DeclareEmitter(int slot, const char* path);
    // The binary form after Clear; null when read, else what was refused.
    const char* readBinary(FxStream& in);
    // One script step; true when it ends the frame.
    bool Step();
    // Runs the command; true when it ends the frame.
    bool Execute(const CfxCommand& command);
    void ExecuteEmitterCommand(const CfxCommand& command, FxEmitter* e);
    // Counts the work of starting, restarting (emits) or acting on the emitter.
    void AddEmitterWork(const FxEmitter* e, bool emits);
    // False when the command is not one of the slot's own fields.
    bool ExecuteSlotCommand(const CfxCommand& command, CfxSlot& slot);
    // True when the command ends the frame.
    bool ExecuteFlowCommand(const CfxCommand& command);
    void ExecuteSoundCommand(const CfxCommand& command);
    // RandomPozEx1 and RandomPozEx2: the emitter's velocity and the slot's offset on a random bearing.
    void RandomPlacement(const CfxCommand& command, FxEmitter* e);
    int32_t IntArgument(const CfxCommand& command) const;
    float FloatArgument(const CfxCommand& command) const;
    bool WaitForNextKey();
    void LoadSound(const char* name);
    // A sound place the sound manager still holds, or null.
    CSoundItem* Sound(int index) const;
    void DropSound(int index);

    // The anchor of the kind: 0 the effect's own, 1 its target.
    D3DXVECTOR3 Anchor(int kind);
    D3DXVECTOR3 WorldTranslation() const;
    void Place(CfxSlot& slot);
    // The bone's posed translation moved by the world matrix, and that of the node it hangs on; false
    // when the creature has no such bone.
    bool BonePoint(int index, D3DXVECTOR3& point, D3DXVECTOR3& attach) const;
    // The index a slot's bone field names this frame, or -1 for none.
    int ResolveBone(int32_t bone) const;
    void MoveSounds();
    void StartSlot(CfxSlot& slot);
};
