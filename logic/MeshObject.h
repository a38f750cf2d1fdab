#pragma once
// The model objects of the models subsystem as the game model uses them: MeshObject over CMeshObject
// (rigid or animated), CreatureMesh over CCreatureObject, and MeshFactory, which creates and loads a
// model object for the mesh cache. The game model calls only these operations; client/ installs the
// factory whose objects wrap the real models, and the tests install recording fakes. The issues that
// draw and compose creatures add the operations they call here, each with its adapter.

#include "engine/PtrArray.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <vector>

class CCreatureParams;
class CreatureEffect;
class CreatureMesh;
class CSoundItemOwner;
class FxCreatureView;
struct MeshPointSet;

// A body part of a creature's mesh as the game model reads it (one per part point set, in their
// order): the bone it hangs on, the mesh parts hidden while it is broken, whether it can break, its
// equipment slots and its sub-parts (indexes into the same list).
struct CreaturePart {
    int32_t bone = -1;
    uint32_t meshPartMask = 0;
    bool canBreak = false;
    std::vector<int32_t> slots;
    std::vector<int> subParts;
};

class MeshObject {
public:
    virtual ~MeshObject() = default;
    // The animated object behind this one, or null for a rigid object.
    virtual CreatureMesh* AsCreature() { return nullptr; }
    // The object's half of device loss: its vertex buffers are released and made again, for a race's
    // base creature of a player race with composite buffers (composite 1), otherwise plain ones (0).
    virtual void ReleaseDeviceObjects() = 0;
    virtual void RestoreDeviceObjects(int composite) = 0;
    // Appends fresh copies of the object's bone-attached effects to the list, which then owns them.
    virtual void CopyFxPresets(PtrArray<CreatureEffect>& list) = 0;
    // The world matrix and uniform scale of the next draw.
    virtual void SetTransform(const D3DXMATRIX& world, float scale) = 0;
    // The two draw bytes (a held item draws with (0, 0) on its bone and (1, 1) in the attachment pass).
    virtual void SetDrawOptions(uint8_t a, uint8_t b) = 0;
    // Binds the textures of the object's materials: material j takes id j when it is not 0, with name j
    // of the table when one is given (names may be null).
    virtual void LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids,
                                  int idCount) = 0;
    // Binds the textures of the object's materials through the texture manager's additions: material j
    // takes id j when it is not 0, registered under name j of the table; nothing without a table.
    virtual void LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                                      int idCount) = 0;
    // Draws the object with its transform.
    virtual void Render() = 0;
    // The object's point lists (a held weapon's blade markers), each as its points in the object's own
    // space, in file order.
    virtual std::vector<std::vector<D3DXVECTOR3>> GetPointLists() = 0;
    // The object's bounding box in its own space.
    virtual void GetBoundingBox(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) = 0;
};

class CreatureMesh : public MeshObject {
public:
    // PlayAnimation modes.
    static constexpr int kPlayNow = 0;
    static constexpr int kQueueBlendTarget = 1;

    CreatureMesh* AsCreature() override { return this; }

    virtual void PlayAnimation(int animation, int mode) = 0;
    // The blend length of the next cross-fade, in milliseconds.
    virtual void SetBlendTime(int milliseconds) = 0;
    // How far the next animation advance moves, in milliseconds; 0 holds the pose.
    virtual void SetFrameStep(int milliseconds) = 0;
    // End frame minus start frame of the animation (frames are milliseconds), 0 when the creature has
    // no such animation.
    virtual int GetAnimationLength(int animation) = 0;
    // The event times of the animation in milliseconds, at most capacity of them; their count (0 when
    // the creature has no such animation).
    virtual int GetAnimationEventTimes(int animation, int32_t* times, int capacity) = 0;
    // The creature as the compound effects see it (its bones and effect events); null without one.
    virtual FxCreatureView* EffectsView() = 0;
    // The file name of the creature's mesh, which its compound-effect list is named after.
    virtual const char* GetMeshName() = 0;
    // The bone number of each part's point set, in part order (none before the animations are loaded).
    virtual std::vector<int32_t> GetPartBones() = 0;
    // Poses the skeleton at the animation and frame and writes every point of every marker point set
    // as x, y, z floats in the mesh's own space, at most capacity points; their count.
    virtual int PoseAndGetMarkerPoints(int animation, int frame, float* xyz, int capacity) = 0;
    // The point sets of the body parts in the mesh's own space (the skeleton as last posed), in part
    // order: their count, 0 before the animations are loaded. The sets stay the mesh's; the next call
    // fills them again.
    virtual int GetPartPoints(MeshPointSet*** sets) = 0;
    // The same after posing the skeleton at the animation and frame (milliseconds).
    virtual int PoseAndGetPartPoints(int animation, int frame, MeshPointSet*** sets) = 0;
    // The bounding box of the posed skeleton.
    virtual void GetPoseBounds(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) = 0;
    virtual bool IsLoaded() = 0;
    // Hides the mesh parts whose bits are set.
    virtual void SetPartMask(uint32_t mask) = 0;
    // The creature's body parts, in the order of its part point sets (none before its animations are
    // loaded); their count.
    virtual int GetParts(std::vector<CreaturePart>& parts) = 0;
    // Shows injury kind 0 to 7 at level 0 to 5 on body-part slot 0 to 21; other values are ignored.
    virtual void SetPartInjury(int partSlot, int kind, int level) = 0;
    // Detaches the composite body; race meshes are shared, so a creature does this when it goes.
    virtual void NullCurrentMesh() = 0;
    // Attaches a creature's composite body (its appearance) as the mesh to draw.
    virtual void SetCurrentMesh(CCreatureParams* body) = 0;
    // On a race's base creature: merges the worn part models, the head (may be null) and the race's
    // default parts into the body with the appearance words (at least six; words 1 to 5 are read) and
    // switches to it; false when the body keeps what it had.
    virtual bool ComposeAppearance(const PtrArray<CreatureMesh>& parts, CCreatureParams* body,
                                   CreatureMesh* head, const int32_t* appearance, int32_t race) = 0;
    // Poses the current animation at this frame (milliseconds).
    virtual void SetCurrentFrame(int frame) = 0;
    // Advances the animation by the frame step, cross-fading into a queued one: writes the blending byte
    // and the frame counter and returns the new frame. The sound owner rides along for the animation's
    // sound events, which the player logic plays.
    virtual int AdvanceAnimation(uint8_t* blending, int32_t* frame, CSoundItemOwner* owner, uint8_t wrap) = 0;
    // Forgets the slot pointers that the draw used.
    virtual void ClearSlotPointers() = 0;
    // The held-item bones, numbered as a model's held-item records: 0 weapon bone II (hand 11), 1 weapon
    // bone I (hand 10), 2 the two-handed bone.
    virtual void AttachToWeaponBone(int bone, MeshObject* object) = 0;
    virtual void DetachFromWeaponBone(int bone) = 0;
    // The world matrix of a weapon bone after the pose; false without such a bone.
    virtual bool GetWeaponBoneMatrix(int bone, D3DXMATRIX& matrix) = 0;
    // The creature pass's looks: a blink of a colour at an intensity (on 0: none) and the see-through
    // factor of a player character (0 opaque to 1 invisible).
    virtual void SetBlink(D3DCOLOR colour, float intensity, uint8_t on) = 0;
    virtual void SetTransparency(float transparency) = 0;
    // Plays the sound events that the last frame step of the animation (and, while blending, of the
    // queued one) passed, at the point.
    virtual void PlayFrameSounds(int animation, int frame, uint8_t blending, int queuedAnimation,
                                 int queuedFrame, CSoundItemOwner* owner, const D3DXVECTOR3& at) = 0;

    // A race's base creature, once its part models are loaded: its own parts, buffers and materials are
    // freed and the part models registered, from which characters are then composed.
    virtual void FreeGeometry() = 0;
    virtual void FreeMaterials() = 0;
    virtual void SetPartMeshes(const PtrArray<CreatureMesh>& parts) = 0;
};

class MeshFactory {
public:
    // MeshCache kinds.
    static constexpr int kAnimated = 0;
    static constexpr int kRigid = 1;

    virtual ~MeshFactory() = default;
    // Creates a rigid object (kind not 0) or an animated one (kind 0), gives it the device, loads the
    // ".msh" path from the main archive, reloads its part points and creates its bone-attached effects.
    // A failed load keeps the empty object; null only when no object could be made.
    virtual MeshObject* LoadMesh(const char* path, int kind) = 0;
    // A race's base creature: an animated object given the device, its creature project loaded from
    // the main archive. The same failure rule.
    virtual CreatureMesh* LoadCreatureProject(const char* path) = 0;
    // A race's part or head model: an animated object given the device and loaded from the ".msh" path
    // of the main archive under its mesh number, without buffers of its own (it only feeds
    // compositions). The same failure rule.
    virtual CreatureMesh* LoadRacePart(const char* path, int meshId) = 0;
};

// The factory that the mesh cache loads through; null (nothing loads) until client/ installs one.
void setMeshFactory(MeshFactory* factory);
MeshFactory* meshFactory();
