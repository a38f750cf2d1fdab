#pragma once
// Model: every creature on the client (the local player, its shadow copy, other players and the
// monsters). The player logic owns every model, feeds it server records, steps and draws it; screens
// and the other subsystems read and write its members directly, mostly on g_pPlayer. The client
// classes (MobClient, PlayerClient) fill in the abstract slots.
//
// Members are grouped by the rules that own them; each group names its rules. The camera follows a
// model as a CameraSubject, steps run on it as an ActionSubject, and the terrain moves it and hurts it
// as a MovingBody.

#include "engine/Camera.h"
#include "engine/PtrArray.h"
#include "engine/PtrList.h"
#include "engine/SortedMap.h"
#include "engine/shadows/ModelShadow.h"
#include "fx/FxGameHooks.h"
#include "logic/ActionInstance.h"
#include "logic/ActionSubject.h"
#include "logic/CreatureMap.h"
#include "logic/EffectEntry.h"
#include "logic/Slots.h"
#include "logic/StatRecords.h"
#include "logic/Thing.h"
#include "models/CollisionSegment.h"
#include "platform/d3dx/d3dx8.h"
#include "world/MovingBody.h"

#include <cstdint>
#include <vector>

class CCreatureParams;
class CEnemies;
class CIntroductions;
class CompoundEffects;
class CParty;
class CreatureEffect;
class CreatureMesh;
struct CreaturePart;
class CSoundItemOwner;
class ItemHolder;
class MeshObject;
class ModelSkill;
struct MeshPointSet;
class Race;
class RecordReader;
class Shoot;
class SnapshotWindow;
class Structure;
class Tavern;
class ThingPreset;
class Transaction;
class WorldLogic;

using ActionInstanceMap = SortedMap<ActionInstance, ActionInstanceKey>;

// A move the server reported for another creature (record 0 the one being performed).
struct MoveRecord {
    int32_t iStepId = 0; // 0: empty
    uint32_t uWord = 0;
    uint32_t auWords[2] = {};
    D3DXVECTOR3 vTarget{0.0f, 0.0f, 0.0f};
    float fHeading = 0.0f;
    int32_t aiParams[2] = {};
};

// The record of an item held in one of the three hand bones: the mesh number (the preset effect's id,
// 0 none), the effect's four values (the texture ids of its part), a restart flag and the copies of the
// mesh's bone-attached effects (owned).
struct HeldItem {
    int32_t iMeshId = 0;
    int32_t aiValues[4] = {};
    uint8_t bRestart = 0;
    PtrArray<CreatureEffect>* pEffects = nullptr;
    uint8_t bTrailMark = 0; // a melee blow coloured the list's weapon trails
};

// A weapon hit record: armed by a melee attack for the model's collision test while the blow runs. It
// keeps its own instance of the hit step (with the attack's skill), the weapon's two values (the held
// thing's, or the race's defaults), a counter and the attack's instance that armed it (null: disarmed).
struct WeaponHitRecord {
    static constexpr int32_t kArmedCounter = 32;

    ActionInstance hit{nullptr, nullptr};
    float afWeaponValues[2] = {1.0f, 1.0f};
    int32_t iCounter = 0;
    ActionInstance* pArming = nullptr;
    int32_t iLastPart = -1; // the target part the blow struck last (-1 none since it was armed)

    bool Armed() const { return pArming != nullptr; }
    void Clear() {
        hit.m_iStepId = 0;
        hit.m_pStep = nullptr;
        hit.m_pSkill = nullptr;
        iCounter = 0;
        pArming = nullptr;
        iLastPart = -1;
    }
};

// The experience of one attribute: gained, left to its next level and the weight that steers how much
// of each gain goes to it.
struct AttributeExperience {
    int32_t iGained = 0;
    int32_t iLeft = 0;
    StatValue weight;
};

class Model : public CameraSubject,
              public ActionSubject,
              public FxModelView,
              public MovingBody,
              public CollisionSegmentOwner {
public:
    static constexpr int32_t kLocalPlayerId = 65201;
    static constexpr int kAttributes = 7; // STR, DEX, CON, PER, INT, WIL, CHA
    static constexpr int kArmours = 5;    // head, torso, arm and hand, leg and foot, psionic
    static constexpr int kResistances = 10;
    static constexpr int kMoveQueue = 5;
    static constexpr int kPosRing = 20;
    static constexpr int kNearMax = 32;
    static constexpr int kTouchMax = 16;
    static constexpr int kCloseMax = 16;
    static constexpr int kHitMax = 16;
    static constexpr int kHeldItems = 3;  // weapon bone II, weapon bone I, the two-handed bone
    static constexpr int kHeldBoneII = 0; // the item in hand slot 11
    static constexpr int kHeldBoneI = 1;  // the item in hand slot 10
    static constexpr int kHeldTwoHanded = 2;
    static constexpr int kHitRecords = 3; // armed from the things in hand slots 11, 10 and 9
    // The world limits of the local player (bounds included).
    static constexpr float kWorldMin = 10.0f;
    static constexpr float kWorldMax = 10250.0f;
    static constexpr float kWorldBottom = -100.0f;
    static constexpr float kWorldTop = 511.0f;
    // The resistances and protections, in the order of their attribute indexes 9 to 18.
    enum Resistance {
        kFireResistance,
        kColdResistance,
        kRadiationResistance,
        kPoisonResistance,
        kParasitismResistance,
        kMentalAttackResistance,
        kStabProtection,
        kSlashProtection,
        kHackProtection,
        kThumpProtection,
    };
    // The weapon-change marks that the slots set and the weapon-change step consumes.
    enum WeaponChangeMark {
        kTwoHandedRemoved,
        kHandGearRemoved,
        kHand10Removed,
        kHand10Added,
        kHandGearAdded,
        kHand11Removed,
        kHand11Added,
        kMark7, // set only by the weapon-change step's own settlement
        kTwoHandedAdded,
        kWeaponChangeMarks,
    };
    static constexpr int kQuickSlots = 12;
    static constexpr int kComboRows = 12;
    static constexpr int kComboLength = 16;
    static constexpr float kMaxNeighbourRadiusSq = 10000.0f;
    static constexpr float kSubStep = 0.05f;

    Model(WorldLogic* owner, int32_t type);
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Virtual slots, in the order of the creature classes.
    virtual void VirtualSlot1() {}
    // Reads the creature's record of a server message at the reader's position.
    virtual void ProcessRecord(RecordReader& reader, float elapsed) = 0;
    virtual void Step(float elapsed) = 0;
    virtual void Render(float elapsed) = 0;
    virtual void RenderAttachments() {}
    // Dies: runs the death step; its answer.
    virtual int Die() = 0;
    virtual int VirtualSlot7() { return 0; }
    virtual int VirtualSlot8() { return 0; }
    virtual void VirtualSlot9(int32_t) {}
    virtual void VirtualSlot10(int32_t) {}
    virtual void Respawn() {}
    virtual void ResetItems() {}
    virtual void ClampToWorld() {}

    // Switches the default instance to the combat stance (step 0 of action 476, which then reports
    // itself as step 0) or back to the idle step; both stop the horizontal motion.
    void EnterCombatMode();
    void LeaveCombatMode();

    // The server's skill level: both step lists of that skill revoked, the level set, the skill's text
    // (skills 3 to 7) to the chat, its level steps granted, and the rows of the sub-skills that go with
    // the things in the hands granted again. A skill the model lacks changes nothing.
    void ApplySkillLevel(int32_t skillId, int32_t level);
    // The model's skill of that id, or null.
    ModelSkill* FindSkill(int32_t skillId) const;
    // The race's coefficient pair (pairs 24 and 25 are the default weapon values); {1, 1} without a race.
    struct Coefficients {
        float base;
        float factor;
    };
    Coefficients RaceCoefficients(int pair) const;
    // Disarms the three weapon hit records.
    void ClearHitRecords();
    // Takes a revoked instance off the newly granted steps.
    void ForgetNewStep(const ActionInstance* instance);
    // Deletes the model's action instance of that step id (never the default instance); false when it
    // has none.
    bool RemoveStepInstance(int32_t stepId);
    // Keeps a thing that has left every map of the model until the model goes.
    void ReleaseThing(Thing* thing);
    // Hands a sector contents packet (the reader after its type byte) to the owner's sector grid; the
    // grid's answer (BallManager::UpdateSector). Without a grid the packet is passed over whole (0).
    int OnUpdateSector(RecordReader& reader);

    // The server's records of a model, each checked whole before it changes anything (a record cut short
    // or with a count beyond it fails the reader, is logged and changes nothing; the answer is false).
    // The character list (93), the reader on its type byte: the start position and the three character
    // slots for the choose-character screen. placeTaken, when given, says whether the record's place
    // lay on the map and was taken.
    bool ReadCharacterId(RecordReader& reader, bool* placeTaken = nullptr);
    // The tavern contents (86), the reader on its type byte: the list index and continuation value of the
    // piece (page + 1 when the continuation is 0); the continuation, or -1 when the piece is cut short.
    int ReadTavernContents(RecordReader& reader, int32_t* page, int32_t* result);
    // The appearance record (120), the reader after its type byte and model id.
    bool ReadAppearance(RecordReader& reader);
    // The position message (111), the reader on byte 1: the position, the motion stopped, the camera reset.
    bool ReadPosition(RecordReader& reader);
    // Writes the new-character record (131 + a + b bytes) at the cursor and advances it, adding its size
    // to *length; false (nothing written) when it does not fit before end. Texts longer than their
    // length byte allows are cut (127 and 255 characters).
    bool WriteNewCharacter(uint8_t*& cursor, const uint8_t* end, int32_t* length) const;
    static constexpr int kNewCharacterSize = 131;
    // The name and title fields of the character records.
    static constexpr size_t kNameField = 16;
    static constexpr size_t kTitleField = 32;
    static constexpr size_t kFirstTextMax = 127;
    static constexpr size_t kSecondTextMax = 255;
    // Sets the type, the race of that type (none outside 0 to 63) and the class bit.
    void SetType(int32_t type);

    // Would send the outgoing message of the request builders; the client sends nothing through it.
    void SendMessageBuffer() {}

    // Character development. AddExperience turns the experience the server added since the last call
    // (more than 100 points) into at most one level and one step per attribute, with their texts and
    // the level effect 5555. ApplyAttributeLevels raises every value whose experience left is 0 or
    // below, fills the slots from the race and recomputes when anything rose. UpdateDerivedStats
    // recomputes every total and derived base from the primary values and the race's coefficient
    // pairs; a formula without a sound result (DEX or PER 0 or below, for instance) keeps the previous
    // base. ClearDerivedModifiers sets the derived values' bonuses to 0 (not the mental attack
    // resistance's nor the regenerations') and the armour by body part. ApplyThingEffects takes a
    // timed effect's four bonuses off again.
    void AddExperience();
    void ApplyAttributeLevels();
    void UpdateDerivedStats();
    void ClearDerivedModifiers();
    void ApplyThingEffects(const TimedEffect& effect);
    // The load speed factor from the weight of the worn, carried and held things: 1.0 up to the
    // maximum load, down by 2.5 times the excess share, at least 0.3. While overloaded it writes one
    // overload text when the local player's 20-second cycle has armed it.
    void UpdateLoad();
    int32_t CarriedWeight();

    // The motion and animation update of every frame step and server record.
    void UpdateMotion(float elapsed);
    // Reads the position and velocity that begin a position record of `size` bytes; false (nothing read,
    // the reader failed) when fewer bytes remain.
    bool ReadPositionRecord(RecordReader& reader, size_t size);
    // An angle within one turn of (-pi, pi] brought into it.
    static float WrapHeading(float heading);
    // Executes the creature's instance of the step (the default instance when it has none) at the owner's
    // game time; its answer. params: three parameters, or null for zeros.
    int RunStep(int32_t stepId, int32_t* params = nullptr);
    // The falling rule of the frame step: an active creature dropping faster than 6 units a second
    // falls (step 16) unless its current step's action is one of falling or dying.
    void FallIfDropping();
    // The frame step of the mesh; in hold mode an animation that has run out holds its last frame.
    void StepAnimationFrame(float elapsed);
    // Starts an animation (ids outside 0 to 240 become 0): blended over `seconds` when above 0, else at
    // once from its start. Nothing without a mesh.
    void PlayAnimation(float seconds, int32_t animation);
    // Puts a creature outside x, z in [10, 10250] or y in [-100, 511] back at its start position and
    // stops its motion.
    void ClampToStart();
    // Whether a position lies inside the world limits (one that is not finite never does).
    static bool InsideWorld(const D3DXVECTOR3& position);
    // Whether a place a server message names for the local player may be taken: inside the world
    // limits. Otherwise one log line names the place and the message, and the caller keeps the
    // player's place (a NaN or infinite place made every later position of the motion NaN).
    static bool AcceptServerPlace(const D3DXVECTOR3& place, const char* message);

    // The drawn body. AttachMesh gives the creature its type's creature mesh, binds the part models' and
    // the head's textures for the appearance's skin variant, composes the appearance into the body
    // (when there is one), takes the type's radius and sets the shadow scale. ReloadMesh does the same
    // with the current body after detaching it; ResetMesh goes back to the plain creature mesh (no
    // body) with the race's tilt mode. A head index without a head model, a part without a mesh
    // record and a skin variant beyond a texture table bind nothing there (logged once per mesh).
    void AttachMesh(CCreatureParams* body);
    void ReloadMesh();
    void ResetMesh();
    // The held mesh of a held-thing set: its mesh id's rigid object from the mesh cache, and a new
    // attachment list (the old one freed) that the mesh fills with its bone effects, the first reset.
    void LoadHeldMesh(int record);
    // The collision bodies of the creature's blows, rebuilt from the pose at the current animation and
    // time: segment list 1 from the hand-11 item's blade markers (or the body's collision parts of hand
    // field 0 in the collision part mask), list 2 from the hand-10 or two-handed item (or hand field
    // 1), list 3 from hand field 2.
    void BuildCollisionBodies();
    // Tests the armed hit records' segments against the target's body parts (slot 2, then 1, then 3);
    // a part struck that differs from the record's last one becomes its last, zeroes the target's age
    // and shows the target's spurt on it. Nothing without an armed record.
    void TestCollisions(Model* target);
    // The world positions of every marker point of the posed mesh, x, y, z each, at most capacity
    // points; their count (0 without a mesh).
    int GetMeshPoints(float* out, int capacity) const;
    // Drops from the backpack and the holder every thing that is worn too, and from the holder every
    // thing that is in the backpack; adjacent repeats of an id in the worn things and the backpack go.
    // What leaves every map goes to the released things.
    void RemoveDuplicateThings();
    // Writes the 29-byte position record {int32 id, position, velocity, heading byte}; false when
    // fewer than 29 bytes are left before end.
    static constexpr int kPositionRecordSize = 29;
    bool WritePositionRecord(uint8_t*& cursor, const uint8_t* end) const;

    // CameraSubject
    D3DXVECTOR3 GetPosition() const override { return m_vPos; }
    float GetHeading() const override { return m_fHeading; }
    void SetHeading(float heading) override { m_fHeading = heading; }
    float GetSizeFactor() const override { return m_fHeightFactor; }
    float GetBobDivisor() const override { return m_fCameraLag; }

    // ActionSubject
    Model* AsModel() override { return this; }

    // FxModelView. The creature's marker points are the mesh points of the posed model. Its action delay is
    // the time left of its current step; it faces along its heading (forward is (-sin, 0, -cos)); its
    // animated object is its mesh's.
    int32_t ModelId() const override { return m_iId; }
    D3DXVECTOR3 ModelPosition() const override { return m_vPos; }
    int MarkerPoints(D3DXVECTOR3* points, int capacity) const override;
    float ActionDelay() const override { return m_fStepTimer; }
    float ModelHeading() const override { return m_fHeading; }
    D3DXVECTOR3 FacingVector() const override;
    int32_t CurrentTargetId() const override { return m_iTargetId; }
    int32_t CurrentAnimationId() const override { return m_iAnim; }
    FxCreatureView* Creature() const override;
    // Body parts (the parts of the mesh, CreaturePart). The spurt of a hit on part 1 and up (its first
    // spurt effect, 150 ms). Another creature's part broke: when it can break, its first mesh effect
    // for 3000 ms and its mesh parts and its sub-parts' hidden. The local player's part broke (nothing
    // for a type above 20): when it can break, the same effect, a health regeneration base of -5, and
    // the part and each sub-part that can break hidden, their slots blocked and their bits cleared from
    // the part-state mask. SetPartState takes the server's mask: a part whose bit goes from 1 to 0
    // breaks (regeneration base -3, hidden, effect, slots blocked), from 0 to 1 heals (shown, slots
    // unblocked); bits beyond the part count are ignored. A part index outside the parts changes
    // nothing; one outside the part effect lists starts no effect.
    void PlayPartSpurt(int part);
    void PlayPartEffect(int part);
    void PlayOwnPartEffect(int part);
    void SetPartState(int32_t state);
    // Rebuilds the effect lists from the current mesh: the bone effects (the old ones deleted, last
    // first, then fresh copies of the mesh's), the per-part lists (the bone effects on each part's bone)
    // and the compound effects from the list of "cfx.dat" named after the mesh file (extension "bfx").
    // Without a mesh the lists stay empty and the compound effects have no list.
    void CreateFXLists();
    // MovingBody: the health pool, the resistances of attribute indexes 9 to 18 (the items' field that
    // the modifiers change), the local flag's bit 0 and the fire effects of the bone effect list.
    float Health() const override { return m_Health.fCurrent; }
    void SetHealth(float value) override { m_Health.fCurrent = value; }
    float HealthRegenRate() const override { return m_Health.Rate(); }
    float Resistance(int attributeIndex) const override;
    bool IsLocal() const override { return (m_bLocal & 1) != 0; }
    int StartFireEffects(uint32_t milliseconds) override;
    // CollisionSegmentOwner: the segments of the creature's blows follow its position and heading.
    D3DXVECTOR3 GetSegmentPosition() const override { return m_vPos; }
    float GetHeadingSin() const override { return m_fSin; }
    float GetHeadingCos() const override { return m_fCos; }

    // Identity and owner.
    int32_t m_iId = 0;    // 65201 for the local player
    uint8_t m_bLocal = 0; // the local player and its shadow copy
    int32_t m_iType = 0;  // 0 to 15 player races, 16 and above creature types
    WorldLogic* m_pOwner = nullptr;
    Race* m_pRace = nullptr;
    uint8_t m_uClassBit = 0; // 1 << (type mod 32), cut to 8 bits: what item presets test
    int32_t m_iModelPresetId = 0;
    // The server's 16-byte name and 32-byte title fields whole, each with a terminator, as the known
    // characters keep them.
    char m_szName[kNameField + 1] = {};
    char m_szTitle[kTitleField + 1] = {};
    char m_szDescription[128] = {}; // the first free text of character creation
    char m_szSecondText[256] = {};  // the second free text of character creation
    SmallRecord m_Appearance;       // the appearance bytes of character creation and the race
    float m_fScale = 1.0f;
    float m_fHeightFactor = 1.0f; // 0.9, 1.0 or 1.1 by height class; the camera's size factor

    // Position and motion (the motion update, the server records and the collide-and-slide move).
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vPrevPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vStartPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vLastValidPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vLastUpdatePos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vDeathPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vVelocity{0.0f, 0.0f, 0.0f}; // units per second, y vertical
    float m_fHeading = 0.0f;                   // radians in (-pi, pi]
    float m_fTurnRate = 0.0f;                  // units of pi radians per second
    float m_fSin = 0.0f;
    float m_fCos = 0.0f;
    float m_fLookPitch = 0.0f;               // written by the frame from the camera
    float m_fSpeedFactor = 1.0f;             // on the horizontal velocity; the load rule lowers it
    float m_fFallTime = 0.0f;                // seconds spent falling faster than 4 units per second
    D3DXVECTOR3 m_vRadius{0.8f, 1.0f, 0.8f}; // circle radius, step height, radius
    D3DXVECTOR3 m_avPosRing[kPosRing] = {};  // positions at the 20 Hz sub-steps (entry 0 the start)
    double m_dSimTime = 0.0;
    double m_dStepStart = 0.0;
    int32_t m_iRingIndex = 0; // the last sub-step computed
    D3DXVECTOR3 m_vMoveDelta{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vMoveResult{0.0f, 0.0f, 0.0f};
    float m_fSubStep = 0.0f;   // fraction of the current 0.05 s sub-step reached
    uint8_t m_uTilt = 0;       // 0 upright, 1 tilt onto the ground normal over the animation's end, 2 fully
    float m_fCameraLag = 0.0f; // 1.5 running, 1.0 walking, 0 idle
    float m_fAge = 0.0f;       // seconds since construction
    MoveRecord m_aMoveQueue[kMoveQueue];
    int32_t m_iQueueCount = 0;
    uint8_t m_bHasDestination = 0; // the heading indicator blinks towards the destination
    int32_t m_aiDestination[3] = {};

    // Steps (the action system).
    ActionInstanceMap m_Steps; // the steps the creature may use; the sentinel is its default instance
    int32_t m_iCurrentStep = 0;
    int32_t m_iQueuedStep = 0;  // the step to run next
    int32_t m_iPendingStep = 0; // the step to run once the target is reached or faced
    int32_t m_iPendingParam = 0;
    int32_t m_iApproachTarget = 0; // the creature walked up to or turned to; 0 none
    float m_afWalkToPoint[2] = {}; // x, z
    // The creature's combos: rows of step ids run one after another (0 ends a row). Row 0 starts as
    // the two side steps, the take-off and the walk; nothing else fills the table.
    int32_t m_aiCombos[kComboRows][kComboLength] = {{32, 48, 224, 96}};
    int32_t m_iComboRow = 0;
    int32_t m_iComboPosition = 0; // the next entry of the row
    int32_t m_iAttackMark = 0;    // set by every attack-animation choice
    int32_t m_iPrevAttackMark = 0;
    float m_fStepTimer = 1.0f; // seconds left of the current step
    uint8_t m_bCombat = 0;
    int32_t m_iWeaponState = 0; // 0 to 5: how far drawing (up) or sheathing (down) the weapons has gone
    uint8_t m_bAlive = 1;
    uint8_t m_uLifeState = 0; // 1 dying, 2 dead; set back from the race on respawn
    D3DXVECTOR3 m_vRespawnPos{0.0f, 0.0f, 0.0f};
    // Seconds since the last hit: a hit sets -0.7 and the creature pass counts it on; it flashes from 0
    // to 0.3. It starts past the flash.
    float m_fHitTimer = 1.0f;
    int32_t m_iTargetId = 0;                    // 0 none
    D3DXVECTOR3 m_vTargetDir{0.0f, 0.0f, 0.0f}; // unit vector to the target
    WeaponHitRecord m_aHitRecords[kHitRecords];
    // The collision bodies of the blows: list i is tested for hit record i (hand 11, hand 10, the
    // third); the segments are owned. Bit i of the mask lets body part i feed its list.
    PtrList<CCollisionSegment> m_aSegments[kHitRecords];
    int32_t m_iCollisionPartMask = -1;
    // The request slot: handlers leave a request here and the player logic sends it until an answer
    // clears the pending flag.
    int32_t m_iCommandCounter = 0;
    uint8_t m_bRequestPending = 0;
    uint8_t m_abRequest[128] = {};
    int32_t m_iRequestLength = 0;

    // Character values, pools and attributes.
    int32_t m_iExperienceTotal = 0;
    int32_t m_iExperienceCounted = 0;
    int32_t m_iFame = 0;
    int32_t m_aiKills[2] = {};
    int32_t m_aiDeaths[2] = {};
    StatPool m_Health;
    StatPool m_PhysicalFatigue;
    StatPool m_MentalFatigue;
    StatValue m_Level; // its base is the character level
    StatValue m_aAttributes[kAttributes];
    StatValue m_Load; // the maximum load
    StatSumFirst m_WalkSpeed;
    StatSumFirst m_RunSpeed;
    ArmourValue m_aArmours[kArmours];
    float m_afArmourByPart[8] = {}; // head, torso, right arm, left arm, right hand, left hand, legs, feet
    float m_afWeaponValues[2] = {}; // the sums of the worn things' two weapon values
    StatValueInverse m_aResistances[kResistances];
    StatValue m_aDexPerStats[3];
    int32_t m_aiLevelRecord[2] = {}; // a copy of the experience total, the experience left
    AttributeExperience m_aAttributeExperience[kAttributes];
    int32_t m_bRegenMental = 1;
    int32_t m_iPhysicalRegenFactor = 1;
    int32_t m_bCanRun = 1;            // cleared below 3 physical fatigue, set above 20
    int32_t m_bActive = 1;            // moves and acts by itself; the death handlers clear it
    float m_fDevelopmentTime = 0.0f;  // seconds counted beside the age by every motion update
    float m_fCycleTimer = 0.0f;       // the local player's 20-second cycle
    uint8_t m_bOverloadTextArmed = 0; // the next overloaded load update writes an overload text
    uint32_t m_uUnsoundValues = 0;    // derived values already logged as without a sound value
    int32_t m_iCoreInfluence = 0;     // set while the creature stands in the core's influence

    // Neighbours (cleared by every motion update).
    float m_fNeighbourRadiusSq = kMaxNeighbourRadiusSq; // the near range, a squared distance
    float m_fBodyRadius = 1.1f;
    float m_fCloseRange = 3.0f;
    Model* m_apNear[kNearMax] = {};
    int32_t m_iNearCount = 0;
    Model* m_apTouch[kTouchMax] = {};
    int32_t m_iTouchCount = 0;
    Model* m_apClose[kCloseMax] = {};
    int32_t m_iCloseCount = 0;
    Shoot* m_apHits[kHitMax] = {};
    int32_t m_iHitCount = 0;

    // Things, slots, effects and skills.
    // The things of a creature: carried, worn, equipped from the backpack (preset slot 100) and those
    // that left every map, and those in its own holder (m_pHolder). The creature owns them all and
    // deletes them when it goes.
    ThingMap m_Backpack;
    ThingMap m_Worn;
    ThingMap m_NewThings;
    PtrList<Thing> m_CarriedEquipped;
    std::vector<Thing*> m_ReleasedThings;
    Thing* m_pThingBeingEquipped = nullptr;
    int32_t m_iRequirementsFailed = 0; // set by a failed requirement test
    Thing* m_apQuickSlots[kQuickSlots] = {};
    CSlots m_Slots;
    uint8_t m_abWeaponChangeMarks[kWeaponChangeMarks] = {};
    int32_t m_iWeaponChangePosition = 0; // the next mark the weapon-change step examines
    ThingPreset* m_pLastHandGearRemoved = nullptr;
    BodyParts m_BodyParts;
    uint32_t m_uPartMask = 0;  // mesh parts to hide
    int32_t m_iPartState = -1; // one bit per body part, 1 = whole
    uint32_t m_uSecondPartMask = 0;
    EffectEntryMap m_Effects;
    TimedEffectMap m_TimedEffects;
    PtrList<ModelSkill> m_Skills; // owned by the model; the skill definitions are not
    // Steps granted with notice (for the screens), with the time they were noted.
    struct NewStep {
        ActionInstance* instance;
        double time;
    };
    std::vector<NewStep> m_NewSteps;
    ItemHolder* m_pHolder = nullptr; // the creature's own pile, owned
    int32_t m_iHolderMark = 0;       // the holder id that the holder-owner message tests
    int32_t m_iHolderRefusals = 0;   // the server's refusals since the pick-up request was armed
    int32_t m_aiCash[3] = {};        // m_aiCash[0] is the money shown and traded

    // Trade, tavern, party and the world around.
    Transaction* m_pTransaction = nullptr;
    int32_t m_iTradePartner = 0;
    Tavern* m_pTavern = nullptr;
    int32_t m_iTavernRequest = 0;
    Structure* m_pStructureInUse = nullptr;
    CParty* m_pParty = nullptr; // owned, deleted through its service
    int32_t m_iInvitingId = 0;
    int32_t m_iLastPartyMessage = 0;
    int32_t m_iChatToken = 0;
    uint8_t m_bEntered = 0;
    CIntroductions* m_pIntroductions = nullptr;
    CEnemies* m_pEnemies = nullptr;
    SnapshotWindow* m_pSnapshots = nullptr;

    // Mesh, animation, effects and sound.
    CreatureMesh* m_pMesh = nullptr;
    ModelShadow m_Shadow; // the projective shadow's record, through the shadow services
    CCreatureParams* m_pBody = nullptr;
    PtrArray<CreatureMesh> m_Composition;      // the part models composed into m_pBody, not owned
    MeshObject* m_apHeldMesh[kHeldItems] = {}; // from the mesh cache, not owned
    HeldItem m_aHeldItems[kHeldItems];
    // The file names of each held-thing set's four textures, built at an appearance change.
    char m_aszHeldTextureNames[kHeldItems][4][256] = {};
    PtrArray<MeshObject> m_PartMeshes; // the appearance parts' meshes from the mesh cache, not owned
    D3DXMATRIX m_amHeldWorld[kHeldItems];
    int32_t m_iAnim = 0;
    float m_fAnimTime = 0.0f;        // milliseconds into the animation
    int32_t m_iAnimMode = 0;         // 1: hold at the end instead of looping
    uint32_t m_auDeathWords[3] = {}; // three words another creature's death clears
    uint8_t m_bBlend = 0;
    uint8_t m_bBlending = 0;
    float m_fBlendTime = 0.0f;
    int32_t m_iPrevAnim = 1;
    int32_t m_iNextAnim = 1;
    uint8_t m_bAppearanceChanged = 0; // the player logic rebuilds the mesh and clears it
    uint8_t m_bUpdated = 0;           // named by the creature update being read (the player logic's mark)
    CompoundEffects* m_pCfxManager = nullptr;
    PtrArray<CreatureEffect>* m_pFxList = nullptr; // effects bound to the bones
    // One list per mesh part, in part order: the entries of m_pFxList on that part's bone (not owned).
    std::vector<PtrArray<CreatureEffect>> m_PartFxLists;
    CSoundItemOwner* m_pSoundOwner = nullptr;

private:
    void FillPosRing();
    void AddStartingInstances();
    void RunHitSteps();
    void UpdateNearRange();
    void RunSubSteps(double now);
    void MoveSubStep(const float dims[2]);
    void Interpolate(double now);
    void RegeneratePools(float elapsed);
    void AdvanceAnimationTime(float elapsed);
    void UpdateTargetDirection();
    void ExpireTimedEffects(double now);
    void SetThingSentinels();
    void DeleteThings();
    // A derived value without a sound result keeps its previous value; logged once per model and value
    // (the value numbered by its formula's coefficient pair).
    void NoteUnsound(int value);
    void SetDerivedBase(float& base, float value, int pair);
    void RemoveEffectBonus(int32_t kind, float amount);
    void StartPartEffect(int part, int category, unsigned int milliseconds);
    void BreakOwnPart(const CreaturePart& part, int index);
    CreatureMesh* CreatureMeshOfType() const;
    void BindPartTextures(MeshObject& mesh, int32_t meshId, int variant);
    void BindAppearanceTextures(int variant);
    CreatureMesh* AppearanceHead() const;
    void ApplyTypeRadiusAndShadow();
    void ClearSegments();
    void AddSegment(int list, const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    void AddPartSegments(int list, int handField, MeshPointSet** sets, int count);
    void AddHeldItemSegments(int list, int held);
    void StrikeParts(Model& target, MeshPointSet** sets, int count);
    // Releases a thing that no map of the model holds any more.
    void ReleaseIfUnheld(Thing* thing);
};

extern Model* g_pPlayer;
