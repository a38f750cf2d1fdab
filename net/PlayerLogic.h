#pragma once
// PlayerLogic: the game state as the server drives it. It owns the game-server client, the local player
// and its shadow copy, every other creature the server reports, the pool of composite bodies, the
// markers and the chat system. It overrides every slot of the world logic, so it is the game model's
// only road to the network: the five kinds of command it builds behind the command header, the request
// slot it resends, the messages it receives and dispatches once per frame, and the log-in and start-up
// stages.

#include "engine/PtrList.h"
#include "engine/SortedMap.h"
#include "logic/ActionStep.h"
#include "logic/TavernActions.h"
#include "logic/WorldLogic.h"
#include "net/UpdateRecords.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CharacterNames;
class ChatSystem;
class CCreatureParams;
class CombatTexts;
class FxAmbientEffect;
class FxManager;
class FxPresets;
class GameClient;
class ListedPresets;
class PlayerClient;
class RecordReader;
class ReportTally;
class Thing;

// The start-up stage: 6 not logged in, 5 character list requested, 4 choosing, 7 creating, 3 player
// data requested, 2 own character requested, 1 tavern and known characters requested, 0 in the world.
extern int32_t g_iStartInforamtionsStatus;

class PlayerLogic;
extern PlayerLogic* g_pPlayerLogic;
extern ChatSystem* g_pChatSystem;

// The composite bodies the player logic numbers, by number (the sentinel is the body numbered 0).
struct CreatureParamsNumberKey {
    using Key = int32_t;
    static Key KeyOf(const CCreatureParams& body);
    static bool Less(Key a, Key b) { return a < b; }
    static bool Equal(Key a, Key b) { return a == b; }
    static bool IsReserved(Key key) { return key == 0; }
    static constexpr bool RefusesReserved = false;
    static void ClearKey(CCreatureParams& body);
};
using CreatureParamsMap = SortedMap<CCreatureParams, CreatureParamsNumberKey>;

// The creature of that id in the player logic's maps (PlayerLogic::FindCreatureById); null without a
// player logic.
Model* findPlayerLogicCreature(int32_t id);

// The triangle test's push-out: the point moved out of the triangle's edges by how far a body of the
// radius x 0.05 reaches over each, plus the motion x 0.05. No result (moved false) when the body reaches
// over all three edges.
struct TrianglePush {
    bool moved = false;
    D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
    // How many edges the body reaches over.
    int penetrating = 0;
};
TrianglePush pushOutOfTriangle(const D3DXVECTOR3 triangle[3], const D3DXVECTOR3& point,
                               const D3DXVECTOR3& motion, float radius);

// The creature pass tests each creature's bodies against the own player through this entry: the game
// model's Model::TestCollisions unless a test puts its own (null puts the model's back).
using CollisionTest = void (*)(Model& creature, Model& target);
void setCreatureCollisionTest(CollisionTest test);

// The shop's prices for a thing's value: buying costs value x 1.1 (x 1.4 when the fame is below -100),
// both factors single-precision (1.10000002, 1.39999998: value 5 at fame -101 costs 6); selling brings
// the value (x 0.7 when the fame is below -100); both truncated toward zero. The shop page shows the
// buy price paid.
int32_t shopBuyPrice(int32_t value, int32_t fame);
int32_t shopSalePrice(int32_t value, int32_t fame);

// The text shown for a log-in result (the table's last entry for a result it does not list).
const char* loginResultText(int result);

class PlayerLogic : public WorldLogic {
public:
    static constexpr int kPooledBodies = 20;
    // Creature types below this are player races (composite bodies); the others are monsters.
    static constexpr int32_t kPlayerRaceTypes = 16;
    static constexpr double kRequestInterval = 1.0;
    // What creature updates may make, far beyond a real crowd: new creatures and new piles in one
    // message, and creatures and piles in all. Beyond them a record is refused (the next update may
    // bring it again).
    static constexpr int kMaxNewCreatures = 128;
    static constexpr int kMaxCreatures = 384;
    static constexpr int kMaxNewPiles = 128;
    static constexpr int kMaxPiles = 384;
    // The tavern's pages read in one start-up: its four lists of at most 9 x 255 things come in pages
    // of up to 255, nine a list. Past this many, pages that continue without end would keep the
    // loading screen up for ever: the known characters are asked for as after the last list.
    static constexpr int kMostTavernPages = 64;
    // The known characters' pages read in one start-up (each of ten or more names, one a second): past
    // this many, pages that continue without end would keep the loading screen up for ever, so the
    // world is entered as after the last page, and later pages are ignored.
    static constexpr int kMostKnownPages = 64;
    // A request of the entry (the choice's, then each start-up stage's up to the world) sent this many
    // times, once a logic second, without the answer that moves the entry on: the entry is refused. A
    // page the client cannot read (cut, or a frame larger than a datagram) was asked for again for ever
    // and kept "Loading game" up until Break.
    static constexpr int kMostEntrySends = 30;
    static constexpr double kStateInterval = 3.0;
    static constexpr float kRateInterval = 10.0f;
    // At most this many typed lines wait for a pending request; a later one is dropped with a log line.
    static constexpr int kHeldLinesLimit = 16;
    // Every sent or received datagram counts its bytes plus this much.
    static constexpr int kSendOverhead = 36;
    static constexpr int kReceiveOverhead = 28;
    static constexpr int kConnectTimeoutMs = 4000;
    // A server message's fields start five bytes after its type byte (four bytes are not read).
    static constexpr size_t kBodyOffset = 5;

    // Chat steps (the mode of SendChat).
    static constexpr int32_t kTellStep = 512;
    static constexpr int32_t kShoutStep = 528;
    static constexpr int32_t kSayStep = 544;
    static constexpr int32_t kPartyStep = 560;
    // Requests the player logic arms itself.
    static constexpr int32_t kCharacterListStep = 928;
    static constexpr int32_t kStartupDataStep = 880;
    static constexpr int32_t kEntryStep = 7520;
    static constexpr int32_t kChatDeliveryStep = 8016;
    static constexpr int32_t kSectorQueryStep = 7536;
    static constexpr int32_t kChooseCharacterStep = 736;
    // The choice's request, which waits for answer 72 (the choice goes again with each resend).
    static constexpr int32_t kChoiceRequestStep = 944;
    static constexpr int32_t kNewCharacterStep = 752;
    static constexpr int32_t kShopContentsStep = 768;

    // Running ambient effects beyond this many: the oldest get their stop flag.
    static constexpr int kMaxAmbientEffects = 16;
    // The preset of the shared shot loaded at construction.
    static constexpr int32_t kSharedShotPreset = 2;
    // The radius of the triangle test's body (the client creates no object of its own for it).
    static constexpr float kTriangleTestRadius = 1.0f;

    // The effects run on the game's particle manager, or on the given one.
    PlayerLogic();
    explicit PlayerLogic(FxManager& effects);
    ~PlayerLogic() override;

    int AddShoot(Shoot* shot) override;
    // Pushes the point out of the triangle's edges (pushOutOfTriangle with the test body's radius); the
    // result is kept as LastTrianglePush.
    void TestTriangle(const D3DXVECTOR3* triangle, const D3DXVECTOR3& point,
                      const D3DXVECTOR3& motion) override;
    PtrList<Model>* GetPlayers(Model** player, PtrList<Model>** list) override;
    CreatureMap* GetMobs(Model** player, CreatureMap** map) override;
    void GetMarkers(PtrArray<MeshObject>** markers) override;
    void SendAction(const uint8_t* payload, int32_t stepId, int32_t length) override;
    PtrList<Model>* GetShadowPlayer(Model** shadow) override;
    void Login(const char* login, const char* password) override;
    void SendCommand(int32_t stepId, int32_t unused, const uint8_t* payload, int32_t length) override;
    void SendValue(int32_t stepId, int32_t value) override;

    // The state packet; the chat packet of the line the chat system holds (mode 512, 528, 544, 560).
    void SendState();
    void SendChat(int32_t mode);
    // A step the screens owe the server without the player's asking (the answer to an invitation whose
    // inviter has gone, the quit of a trade whose partner has): the handler runs on the own player with
    // the parameter, and when it takes the step (0) the step goes out with the parameter it left. It
    // waits while a request waits for its answer, as every step does, so that the request is neither
    // replaced nor left unanswered: at once when none waits, else in the first frame after the answer,
    // in the order owed. A step owed again while it waits replaces the one owed before.
    void OweStep(int32_t stepId, int32_t parameter, ActionHandler handler);
    size_t OwedStepCount() const { return m_OwedSteps.size(); }
    // The step of the request that waits for its answer, 0 when none waits.
    int32_t PendingRequestStep() const;

    // The frame: receive and dispatch, step the player, shots and creatures, send what the frame's input
    // and the request slot ask. Always 0.
    int Step(float timeStep, int32_t moveStep, int32_t secondMoveStep, int32_t actionStep, int32_t param2,
             int32_t param1, int32_t param0);
    void RouteAction(int32_t moveStep, int32_t secondMoveStep, int32_t actionStep, int32_t moveValue,
                     int32_t param1, int32_t actionValue);
    // Ends finished ambient effects, may start one at a random ground point near the own player (water,
    // fire or poison from the presets numbered by the ground kind), stops the oldest beyond the limit
    // and advances the running ones and the started preset shots.
    void StepAmbientEffects(float timeStep);
    // The first creature pass of the frame, with the frame's seconds for every creature's draw: the own
    // player, the creatures far to near (fading near the camera, the hit flash, the picked creature's
    // blink), their frame sounds, the piles, the selection marker, then RenderAttachments.
    void Render(float elapsed);
    // The second pass: the attachments of every creature the first pass drew; their count.
    int RenderAttachments();
    // Device loss: the mesh cache's objects, then the markers, give up their buffers and make them
    // again.
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    // Appends a creature whose mesh is ready to the creature list and map.
    void JoinModels(Model& creature);
    // Receives and dispatches every waiting message: the last answer of GameClient::Receive (1 once
    // the ring is empty), 0 without a game client.
    int GetInformation();
    // One server message (the four unread bytes, the type byte, the body): the fuzz entry.
    void Dispatch(const uint8_t* message, int length);

    // The answers to the own player's item, shop, tavern and party requests (types 64-69, 71, 88,
    // 90-92, 124, 127), the reader on the type byte: ignored unless the request is pending, which each
    // clears. False when the message is cut short (nothing changes, the request stays pending).
    bool HandleItemPacket(int type, RecordReader& reader);
    // Packet 70 (things for the own holder) and packet 80 (one list of the shop), the reader on the
    // type byte.
    void ReadBackpackThings(RecordReader& reader);
    void ReadShopContents(RecordReader& reader);

    // The creature of that id: null for 0; the creature map's entry; for 65535 the map's first creature
    // of a non-zero id; the own player for its id or its low 16 bits; else null.
    Model* FindCreatureById(int32_t id);
    // Whether the known name of the id is in use, so that the room the known characters make for a
    // newcomer's name keeps it (CharacterNames::NameInUse). Every reason to keep a name goes here.
    bool KeepsKnownName(int32_t id);

    // The creature updates (types 0 to 3), the reader on the type byte: every creature not mentioned is
    // removed. False when the body was cut short: the known creatures before the cut keep their records;
    // no creature or pile is made, no pile changed and nothing removed then.
    bool UpdateWorld(RecordReader& reader);
    bool UpdateOwnCharacter(RecordReader& reader);
    bool UpdateObjects(RecordReader& reader);
    bool UpdateLastPosition(RecordReader& reader);
    // Marks every creature as not mentioned; removes those still marked with their bodies.
    void BeginUpdate();
    void DeleteInvisible();
    // The extended report behind a type 0 or 1 body, the reader on its sequence number: the records up
    // to the closing 0, an unknown record or a record cut short.
    void HandleExtendedReport(RecordReader& reader);
    // Gives the first reported creature whose appearance has arrived its mesh (at most one a frame).
    void StepNewAppear();
    // The appearance change: the own player's look, when its appearance flag is set, and that of the
    // first flagged creature of m_Models are rebuilt (the body given back and taken again, the held-thing
    // texture names, the part meshes, the mesh attached and the effect lists rebuilt); a monster goes
    // back to its type's mesh without a body.
    void ChPl();

    PlayerClient* Player() const { return m_pPlayer; }
    PlayerClient* ShadowPlayer() const { return m_pShadowPlayer; }
    GameClient* Client() const { return m_pGameClient; }
    // Drops the game client (the log-in window does so before the next try when it is not connected).
    void DeleteClient();
    // The player leaves the world for the character choice and the session stays: the world's steps
    // stop (StopWorldSteps), the entry flag is cleared and the character list is asked for again (stage
    // 5), as after a log-in.
    void LeaveWorld();
    // The world's steps wait from a log-in, a leave or a refused entry until a character is in the world.
    bool HasLeftWorld() const { return m_bLeftWorld; }
    // Takes a game client that is already connected (tests and tools that log in themselves).
    void AdoptClient(GameClient* client);
    ChatSystem* Chat() const { return m_pChatSystem; }
    CombatTexts* Texts() const { return m_pCombatTexts; }
    int32_t BitsInPerSecond() const { return m_iBitsInPerSec; }
    int32_t BitsOutPerSecond() const { return m_iBitsOutPerSec; }
    int32_t BytesIn() const { return m_iBytesIn; }
    int32_t BytesOut() const { return m_iBytesOut; }
    int32_t HighestSequence() const { return m_iHighestSequence; }
    uint32_t SequenceMask() const { return m_dwSequenceMask; }
    double LastStateTime() const { return m_dLastStateTime; }
    double GameTime() const { return m_dGameTime; }
    size_t HeldLineCount() const { return m_HeldLines.size(); }
    double LastRequestTime() const { return m_dLastRequestTime; }
    int FreeBodies() const { return m_FreeCreatureParams.Count(); }
    const CreatureParamsMap& NumberedBodies() const { return m_CreatureParamsInUse; }
    // The creatures reported but still without their mesh, in order of arrival.
    const PtrList<Model>& Appearing() const { return m_AppearingList; }
    const PtrArray<MeshObject>& Markers() const { return m_Markers; }
    FxPresets* Presets() const { return m_pFxPresets; }
    const std::vector<std::unique_ptr<FxAmbientEffect>>& AmbientEffects() const { return m_AmbientEffects; }
    const TrianglePush& LastTrianglePush() const { return m_LastTrianglePush; }
    const PtrArray<Model>& DrawnModels() const { return m_DrawnModels; }

private:
    struct KeptLine {
        int32_t mode = 0;
        int32_t target = 0;
        std::vector<uint8_t> coded;
    };
    struct OwedStep {
        int32_t stepId = 0;
        int32_t parameter = 0;
        ActionHandler handler = nullptr;
    };

    bool DispatchType(int type, RecordReader& reader);
    void OnCreatureUpdate(int type, RecordReader& reader);
    bool ReadCreatureRecords(int type, int32_t count, const D3DXVECTOR3& origin, RecordReader& reader);
    int AddNewcomers(int type);
    Model* FindCreature(int32_t id);
    Model* MakeCreature(int32_t id);
    int ReadPiles(const D3DXVECTOR3& origin, bool withMarker, RecordReader& reader);
    int ApplyPiles();
    void RemoveUnseenPiles();
    bool ReadPartyStates(RecordReader& reader);
    void RunOwnStep(int32_t stepId, RecordReader& body);
    void GiveBackBody(Model& creature);
    CCreatureParams* TakeBody();
    void RebuildOwnAppearance();
    void RebuildCreatureAppearance(Model& creature);
    bool HandleReportRecord(int type, RecordReader& reader, ReportTally& tally);
    void OnIntroductionRecord(RecordReader& reader);
    void OnThingForBackpack(RecordReader& reader, ReportTally& tally);
    void OnThingLost(int32_t id, ReportTally& tally);
    // writeLines: the record's log lines are written (the first of its type in the report).
    void OnAppearanceRecord(RecordReader& reader, bool writeLines);
    void OnTradeRecord(int type, RecordReader& reader, ReportTally& tally);
    bool ReadPartyRecord(int type, RecordReader& reader);
    void OnOwnDeath(RecordReader& reader);
    void OnCharacterChoice(RecordReader& reader);
    void OnNewCharacter(RecordReader& reader);
    // True (and no longer awaited) when the answer of the type is awaited in this stage; else one log
    // line.
    bool TakeAwaitedAnswer(int type);
    // The own player's request slot holds the step's request and it waits for its answer.
    bool RequestPending(int32_t stepId) const;
    void OnStructureAnswer(RecordReader& reader);
    void OnTavernAnswer(int type, RecordReader& reader);
    void OnTradeAnswer(int type, RecordReader& reader);
    void OnChatDelivery(RecordReader& reader);
    void OnPartyAnswer(int type, RecordReader& reader);
    bool OnWearAnswer(int type, RecordReader& body);
    void PlaceNewThing(Thing& thing);
    // A thing of the server's record `record`: its preset, its condition and value; null, with a log
    // line, when the game data has no preset of that id.
    Thing* MakeThing(int record, int32_t id, int32_t preset, float condition);
    // The same for one of many things of a message: a preset the game data lacks is counted in presets,
    // whose caller logs the message's refusals in one line.
    Thing* MakeThing(ListedPresets& presets, int32_t id, int32_t preset, float condition);
    bool OnShopAnswer(int type, RecordReader& body);
    void FinishShopStep();
    bool OnHolderAnswer(int type, RecordReader& body);
    bool OnTavernItemAnswer(int type, RecordReader& body);
    bool OnPartyChangeAnswer(int type, RecordReader& body);
    // The known characters (null before the world logic made them).
    CharacterNames* Names() const;
    void OnStartupStage(int type, RecordReader& reader);
    // The world's own packets (the state packet, movement, the sector queries) no longer go out until a
    // character has entered the world again; the request waiting, the held lines, the owed steps and
    // the answer awaited are dropped.
    void StopWorldSteps();
    // The entry refused (the choice refused, no place on the map, or a request of the entry unanswered):
    // the world's steps stop, the screens are back at the choice (stage 4) with the choice's refusal
    // text. The entry flag of the character list stays, so that the next entry is confirmed.
    void RefuseEntry();
    void RefuseEntryWithoutPlace();
    // True when the request due again is the entry's and has gone out kMostEntrySends times without
    // the answer that moves the entry on: the entry is refused then, and the request not sent.
    bool RefuseUnansweredEntry();
    void OnTavernContentsPage(RecordReader& reader);
    void OnKnownCharacters(RecordReader& reader);

    void ReadMarkers();
    void CreateOwnPlayers();
    void CreateEffectPresets();
    void DeleteEffectPresets();
    void StartAmbientEffect();
    void StopOldestAmbientEffects();
    void UpdateSelection();
    void StepShots(float timeStep);
    void StepStructures(int32_t& actionStep, int32_t& param0);
    void StepRequestOrAction(int32_t moveStep, int32_t secondMoveStep, int32_t actionStep, int32_t param2,
                             int32_t param1, int32_t param0);
    bool RunMoveStep(int32_t moveStep, int32_t& param2);
    void MeasureTraffic(float timeStep);
    void ResendRequest();

    // Builds the header for the step at the position into the buffer and sends length bytes of it.
    void FillHeader(uint8_t* buffer, int32_t stepId, const D3DXVECTOR3& position, bool wideSequence);
    void SendPacket(const uint8_t* buffer, int length, int counted);
    void SendLine(const KeptLine& line);
    // The chat system's line for the mode with its target (the target is used up).
    KeptLine TakeLine(int32_t mode);
    // Sends the line; a tell or party line is kept for a refused delivery.
    void SendKeptLine(KeptLine line);
    // A line typed while a request is pending (or while earlier ones wait) waits its turn.
    void HoldLine(int32_t mode);
    // The waiting lines in order, until one asks for its delivery (a request again).
    void SendHeldLines();
    // The owed steps in order while no request waits (one that leaves a request stops the rest).
    void SendOwedSteps();
    // The shadow player takes the own player's position and motion (before each routed action).
    void CopyToShadow();
    void ResendPrivateLine();
    D3DXVECTOR3 MotionPoint() const;

    GameClient* m_pGameClient = nullptr;
    PlayerClient* m_pPlayer = nullptr;
    PlayerClient* m_pShadowPlayer = nullptr;
    CCreatureParams* m_apCreatureParams[kPooledBodies] = {};
    PtrList<CCreatureParams> m_FreeCreatureParams;
    CreatureParamsMap m_CreatureParamsInUse;
    CreatureMap m_Mobs;
    PtrList<Model> m_Models;
    CreatureMap m_Appearing;
    PtrList<Model> m_AppearingList;
    PtrArray<MeshObject> m_Markers;
    // The answer that the choice (72) or a creation or deletion (74) waits for, and the stage that sent
    // its request; type 0: none.
    struct AwaitedAnswer {
        int type = 0;
        int stage = -1;
    };
    AwaitedAnswer m_AwaitedAnswer;
    // The update being read: the creature records of ids not known yet, the pile records, the piles
    // mentioned.
    std::vector<NewcomerRecord> m_Newcomers;
    std::vector<UpdatePile> m_UpdatePiles;
    std::unordered_set<int32_t> m_SeenPiles;
    int32_t m_iHighestSequence = 0;
    uint32_t m_dwSequenceMask = 0;
    int32_t m_iBytesIn = 0;
    int32_t m_iBytesOut = 0;
    float m_fRateTimer = 0.0f;
    int32_t m_iBitsInPerSec = 0;
    int32_t m_iBitsOutPerSec = 0;
    double m_dLastRequestTime = 0.0;
    double m_dLastStateTime = 0.0;
    float m_fSinceAction = 0.0f;
    std::vector<uint8_t> m_IconRecord;
    ChatSystem* m_pChatSystem = nullptr;
    CombatTexts* m_pCombatTexts = nullptr;
    // The last tell or party line, sent again when the server refuses its delivery.
    KeptLine m_LastPrivateLine;
    // The lines typed while a request was pending, oldest first; dropped with the game client.
    std::deque<KeptLine> m_HeldLines;
    // The steps the screens owe, oldest first; dropped with the game client and by a leave.
    std::deque<OwedStep> m_OwedSteps;
    FxManager& m_FxManager;
    FxPresets* m_pFxPresets = nullptr;
    std::vector<std::unique_ptr<FxAmbientEffect>> m_AmbientEffects;
    TrianglePush m_LastTrianglePush;
    // The creatures the first pass drew, the own player last.
    PtrArray<Model> m_DrawnModels;
    // A delivery request went out since the last delivery answer: a duplicated answer is not taken
    // twice (it would send the line twice).
    bool m_bDeliveryAsked = false;
    // The tavern's and the known characters' pages read since the own character record (stage 1).
    int m_iTavernPages = 0;
    int m_iKnownPages = 0;
    // A record of this entry (the character list, the player record, the own character record) named a
    // place on the map, which the player took.
    bool m_bEntryPlaceNamed = false;
    // The entry's request last sent (its stage, step and parameter) and how many times in a row.
    struct EntrySend {
        int stage = -1;
        int32_t stepId = 0;
        int32_t parameter = 0;
        bool operator==(const EntrySend&) const = default;
    };
    EntrySend m_LastEntrySend;
    int m_iEntrySends = 0;
    // The last offer of a tavern entered (its name and room prices), for the lines of its answers.
    TavernOffer m_TavernOffer;
    // The name of the last shop entered, for the line of its leave.
    std::string m_ShopName;
    // Set by a log-in and StopWorldSteps; cleared when a character is in the world (stage 0).
    bool m_bLeftWorld = false;
};
