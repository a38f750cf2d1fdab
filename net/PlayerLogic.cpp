#include "net/PlayerLogic.h"

#include "engine/Log.h"
#include "engine/ViewState.h"
#include "fx/FxAmbientEffect.h"
#include "fx/FxManager.h"
#include "logic/ActionInstance.h"
#include "logic/BallManager.h"
#include "logic/ItemHolder.h"
#include "logic/MeshObject.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "logic/Shoot.h"
#include "logic/StepProtocol.h"
#include "logic/Structure.h"
#include "logic/Transaction.h"
#include "models/CreatureParams.h"
#include "net/CharacterNames.h"
#include "net/ChatSystem.h"
#include "net/CombatTexts.h"
#include "net/GameClient.h"
#include "net/NetActionHandlers.h"
#include "net/NetScreens.h"
#include "net/Party.h"
#include "net/ProfilingPoint.h"

#include <cstdio>

int32_t g_iStartInforamtionsStatus = 6;
PlayerLogic* g_pPlayerLogic = nullptr;
ChatSystem* g_pChatSystem = nullptr;

namespace {

constexpr char kAllPoint[] = "All";
constexpr char kInformationPoint[] = "PlayerLogic::GetInformation";
constexpr char kCheckAppearancePoint[] = "PlayerLogic::CheckAppearance";
constexpr char kMarkerFile[] = "marker.txt";
constexpr int kIconRecordSize = 304;
constexpr int kMarkerMeshKind = 1;
constexpr float kPileX = 400.0f;
constexpr float kPileY = 183.0f;
constexpr float kPileZ = 190.0f;
// The id that finds the first creature of the map.
constexpr int32_t kAnyCreatureId = 65535;
constexpr float kShadowMotionTime = 0.2f;

bool isChatStep(int32_t step) {
    return step == PlayerLogic::kTellStep || step == PlayerLogic::kShoutStep ||
           step == PlayerLogic::kSayStep || step == PlayerLogic::kPartyStep;
}

// Runs the model's instance of the step (the default instance when it has none) at the time.
int executeStep(Model& model, int32_t stepId, double now, int32_t* params) {
    ActionInstance* instance = model.m_Steps.Find(stepId);
    return instance != nullptr ? instance->Execute(now, params) : ActionInstance::kRefused;
}

} // namespace

CreatureParamsNumberKey::Key CreatureParamsNumberKey::KeyOf(const CCreatureParams& body) {
    return body.GetNumber();
}

void CreatureParamsNumberKey::ClearKey(CCreatureParams& body) {
    body.SetNumber(0);
}

PlayerLogic::PlayerLogic() : PlayerLogic(g_FxManager) {}

PlayerLogic::PlayerLogic(FxManager& effects) : m_FxManager(effects) {
    logDebug("L1\n");
    registerNetActionHandlers();
    ReadMarkers();
    g_iStartInforamtionsStatus = 6;
    m_IconRecord.assign(kIconRecordSize, 0);
    for (CCreatureParams*& body : m_apCreatureParams) {
        body = new CCreatureParams;
        m_FreeCreatureParams.Append(body);
    }
    auto* placeholder = new CCreatureParams;
    placeholder->SetNumber(0);
    m_CreatureParamsInUse.SetSentinel(placeholder);
    logDebug("L2\n");
    CreateOwnPlayers();
    CreateEffectPresets();
    m_ItemHolders.SetSentinel(new ItemHolder(this, kPileX, kPileY, kPileZ, nullptr));
    m_ItemHolders.Insert(new ItemHolder(this, kPileX, kPileY, kPileZ, nullptr));
    logDebug("Laduje chata\n");
    m_pChatSystem = new ChatSystem(this);
    g_pChatSystem = m_pChatSystem;
    logDebug("Zaladowalem chata\n");
    m_pShop = new ItemListStructure(this);
    m_pCombatTexts = new CombatTexts(this);
    m_Shoots.SetSentinel(new Shoot);
    if (CharacterNames* names = Names()) {
        names->SetNameInUse([this](int32_t id) { return KeepsKnownName(id); });
    }
}

// The character is in sight (reported, with its mesh or still waiting for it), in the own party or
// inviting the player to one, trading with the player, or the speaker of one of the chat's recent lines.
bool PlayerLogic::KeepsKnownName(int32_t id) {
    const PlayerClient& player = *m_pPlayer;
    const bool inSight =
        m_Mobs.Find(id) != m_Mobs.Sentinel() || m_Appearing.Find(id) != m_Appearing.Sentinel();
    const bool inParty =
        (player.m_pParty != nullptr && player.m_pParty->FindMember(id) >= 0) || player.m_iInvitingId == id;
    const bool inTrade = player.m_iTradePartner == id ||
                         (player.m_pTransaction != nullptr && player.m_pTransaction->m_iPartner == id);
    return inSight || inParty || inTrade || (m_pChatSystem != nullptr && m_pChatSystem->SpokeRecently(id));
}

// The own player and its shadow, each given the race mesh of its type; the own player takes the first
// body of the pool. The creature maps get their sentinels (id 0).
void PlayerLogic::CreateOwnPlayers() {
    m_pPlayer = new PlayerClient(this);
    m_pPlayer->m_bLocal = 1;
    CCreatureParams* body =
        m_FreeCreatureParams.Head() != nullptr ? m_FreeCreatureParams.Head()->value : nullptr;
    m_FreeCreatureParams.Remove(m_FreeCreatureParams.Head());
    logDebug("L3\n");
    m_pShadowPlayer = new PlayerClient(this);
    m_pShadowPlayer->m_bLocal = 1;
    for (PlayerClient* player : {m_pPlayer, m_pShadowPlayer}) {
        if (player->m_iType >= 0 && player->m_iType < kCreatureMeshes) {
            player->m_pMesh = m_apCreatureMeshes[player->m_iType];
        }
    }
    // Its compound effects (level rise, consumables, spells) work from the start, not only after its
    // first appearance rebuild.
    m_pPlayer->CreateFXLists();
    m_pPlayer->m_pBody = body;
    m_Mobs.SetSentinel(new MobClient(this));
    m_Appearing.SetSentinel(new MobClient(this));
    m_pPlayer->SetType(0);
    logDebug("L4\n");
}

PlayerLogic::~PlayerLogic() {
    // The names outlive this part of the logic (the world logic saves and deletes them).
    if (CharacterNames* names = Names()) {
        names->SetNameInUse(nullptr);
    }
    if (g_pPlayer == m_pPlayer || g_pPlayer == m_pShadowPlayer) {
        g_pPlayer = nullptr;
    }
    delete m_pShadowPlayer;
    m_pShadowPlayer = nullptr;
    delete m_pPlayer;
    m_pPlayer = nullptr;
    m_Models.Clear();
    m_Mobs.ClearAndDelete();
    m_Mobs.Destroy();
    m_AppearingList.Clear();
    m_Appearing.ClearAndDelete();
    m_Appearing.Destroy();
    m_Shoots.ClearAndDelete();
    DeleteClient();
    for (MeshObject* marker : m_Markers) {
        delete marker;
    }
    m_Markers.Clear();
    if (g_pChatSystem == m_pChatSystem) {
        g_pChatSystem = nullptr;
    }
    delete m_pChatSystem;
    m_pChatSystem = nullptr;
    for (CCreatureParams*& body : m_apCreatureParams) {
        delete body;
        body = nullptr;
    }
    m_FreeCreatureParams.Clear();
    m_CreatureParamsInUse.ClearAndDelete();
    m_CreatureParamsInUse.Destroy();
    FreeRaceMeshes();
    delete m_pShop;
    m_pShop = nullptr;
    delete m_pCombatTexts;
    m_pCombatTexts = nullptr;
    DeleteEffectPresets();
    m_ItemHolders.ClearAndDelete();
    if (g_pPlayerLogic == this) {
        g_pPlayerLogic = nullptr;
    }
}

void PlayerLogic::DeleteClient() {
    m_HeldLines.clear();
    m_OwedSteps.clear();
    if (m_pChatSystem != nullptr) {
        m_pChatSystem->DropWaitingLines();
    }
    if (m_pGameClient != nullptr) {
        m_pGameClient->Disconnect();
        delete m_pGameClient;
        m_pGameClient = nullptr;
    }
}

void PlayerLogic::LeaveWorld() {
    StopWorldSteps();
    m_pPlayer->m_bEntered = 0;
    g_iStartInforamtionsStatus = 5;
}

void PlayerLogic::StopWorldSteps() {
    m_bLeftWorld = true;
    m_HeldLines.clear();
    m_OwedSteps.clear();
    m_bDeliveryAsked = false;
    m_pPlayer->m_bRequestPending = 0;
    m_pPlayer->m_iRequestLength = 0;
    m_pPlayer->m_iQueuedStep = 0;
    m_AwaitedAnswer = {};
    m_LastEntrySend = {};
    m_iEntrySends = 0;
    if (m_pChatSystem != nullptr) {
        m_pChatSystem->DropWaitingLines();
    }
}

void PlayerLogic::AdoptClient(GameClient* client) {
    DeleteClient();
    m_pGameClient = client;
}

// "marker.txt" in the game directory: a count, then one model name per marker. No file: no markers.
void PlayerLogic::ReadMarkers() {
    FILE* file = std::fopen(kMarkerFile, "r");
    if (file == nullptr) {
        return;
    }
    int count = 0;
    if (std::fscanf(file, "%d", &count) != 1 || count < 0) {
        count = 0;
    }
    char name[256];
    MeshFactory* factory = meshFactory();
    for (int i = 0; i < count && std::fscanf(file, "%255s", name) == 1; ++i) {
        MeshObject* marker = factory != nullptr ? factory->LoadMesh(name, kMarkerMeshKind) : nullptr;
        if (marker != nullptr) {
            m_Markers.Append(marker);
        }
    }
    std::fclose(file);
}

int PlayerLogic::AddShoot(Shoot* shot) {
    return m_Shoots.Insert(shot);
}

PtrList<Model>* PlayerLogic::GetPlayers(Model** player, PtrList<Model>** list) {
    *player = m_pPlayer;
    *list = &m_Models;
    return &m_Models;
}

CreatureMap* PlayerLogic::GetMobs(Model** player, CreatureMap** map) {
    *player = m_pPlayer;
    *map = &m_Mobs;
    return &m_Mobs;
}

void PlayerLogic::GetMarkers(PtrArray<MeshObject>** markers) {
    *markers = &m_Markers;
}

PtrList<Model>* PlayerLogic::GetShadowPlayer(Model** shadow) {
    *shadow = m_pShadowPlayer;
    return &m_Models;
}

Model* findPlayerLogicCreature(int32_t id) {
    return g_pPlayerLogic != nullptr ? g_pPlayerLogic->FindCreatureById(id) : nullptr;
}

// 0 is no creature; then the creature map; 65535 is the first creature of a non-zero id in key order;
// only then the own player, by its id or its low 16 bits. Nothing found is null.
Model* PlayerLogic::FindCreatureById(int32_t id) {
    if (id == 0) {
        return nullptr;
    }
    Model* found = m_Mobs.Find(id);
    if (found != m_Mobs.Sentinel()) {
        return found;
    }
    if (id == kAnyCreatureId) {
        for (const auto* node = m_Mobs.First(); node != m_Mobs.Nil(); node = node->Next()) {
            if (node->Value()->m_iId != 0) {
                return node->Value();
            }
        }
    }
    if (m_pPlayer != nullptr && (m_pPlayer->m_iId == id || (m_pPlayer->m_iId & 0xFFFF) == id)) {
        return m_pPlayer;
    }
    return nullptr;
}

int PlayerLogic::Step(float timeStep, int32_t moveStep, int32_t secondMoveStep, int32_t actionStep,
                      int32_t param2, int32_t param1, int32_t param0) {
    if (g_iStartInforamtionsStatus == 0) {
        m_bLeftWorld = false;
    }
    if (m_bLeftWorld) {
        moveStep = 0;
    }
    if (g_iStartInforamtionsStatus == 0 && m_pPlayer->m_bEntered) {
        leaveRequest(*m_pPlayer, kEntryStep >> 4, 2);
    }
    beginProfilingPoint(kAllPoint);
    beginProfilingPoint(kInformationPoint);
    MeasureTraffic(timeStep);
    m_fElapsed = timeStep;
    m_fSinceAction += timeStep;
    m_dGameTime += timeStep;
    GetInformation();
    if (m_pChatSystem != nullptr) {
        m_pChatSystem->ShowWaitingLines();
    }
    endProfilingPoint(kInformationPoint);
    m_pPlayer->Step(timeStep);
    StepShots(timeStep);
    StepStructures(actionStep, param0);
    StepRequestOrAction(moveStep, secondMoveStep, actionStep, param2, param1, param0);
    if (m_dGameTime - m_dLastStateTime > kStateInterval) {
        m_dLastStateTime = m_dGameTime;
        if (!m_bLeftWorld) {
            SendState();
        }
    }
    for (auto* node = m_Models.Head(); node != nullptr; node = node->next) {
        node->value->Step(timeStep);
    }
    // Not while the log-in screens are up.
    if (g_iUIState != 1) {
        StepAmbientEffects(timeStep);
    }
    if (g_iStartInforamtionsStatus == 5) {
        leaveRequest(*m_pPlayer, kCharacterListStep >> 4, 0);
    } else if (g_iStartInforamtionsStatus == 7) {
        m_pPlayer->m_bRequestPending = 0;
    }
    StepNewAppear();
    beginProfilingPoint(kCheckAppearancePoint);
    ChPl();
    endProfilingPoint(kCheckAppearancePoint);
    endProfilingPoint(kAllPoint);
    return 0;
}

void PlayerLogic::StepShots(float timeStep) {
    for (auto* node = m_Shoots.First(); node != m_Shoots.Nil();) {
        Shoot* shot = node->Value();
        if (shot->Step(timeStep) != 0) {
            node = m_Shoots.EraseAndNext(node);
            delete shot;
        } else {
            node = node->Next();
        }
    }
}

// The structure the own player stands in, and the sector query the frame sends when it has no action.
// Out of the world (left or refused) the query waits for the next entry.
void PlayerLogic::StepStructures(int32_t& actionStep, int32_t& param0) {
    if (m_pBallManager == nullptr) {
        return;
    }
    float distance = 0.0f;
    Structure* found = m_pBallManager->FindStructureAt(m_pPlayer->m_vPos, distance);
    if (actionStep == 0 && !m_bLeftWorld && m_pBallManager->m_bQueryPending) {
        actionStep = kSectorQueryStep;
        param0 = m_pBallManager->m_iQueryWord;
        m_pBallManager->m_bQueryPending = 0;
    }
    const NetScreenCalls& screens = netScreenCalls();
    if (found != nullptr) {
        useStructure(*m_pPlayer, *found);
        if (screens.showTarget != nullptr) {
            screens.showTarget(true, found);
        }
    } else if (screens.showTarget != nullptr) {
        screens.showTarget(false, nullptr);
    }
}

// A chat line typed while a request is pending is held, not dropped: it goes out, after any line
// held before it, in the first frame with no request pending. The steps the screens owe go first.
void PlayerLogic::StepRequestOrAction(int32_t moveStep, int32_t secondMoveStep, int32_t actionStep,
                                      int32_t param2, int32_t param1, int32_t param0) {
    if (isChatStep(actionStep) && (m_pPlayer->m_bRequestPending || !m_HeldLines.empty())) {
        HoldLine(actionStep);
        actionStep = 0;
    }
    if (m_pPlayer->m_bRequestPending) {
        if (m_dGameTime - m_dLastRequestTime > kRequestInterval) {
            ResendRequest();
        }
        return;
    }
    SendOwedSteps();
    if (m_pPlayer->m_bRequestPending || !m_pPlayer->m_bActive) {
        return;
    }
    SendHeldLines();
    if (m_pPlayer->m_bRequestPending) {
        return;
    }
    bool routeAction = isChatStep(actionStep);
    if (actionStep != 0 && !routeAction) {
        routeAction = executeStep(*m_pPlayer, actionStep, m_dGameTime, &param0) == ActionInstance::kDone;
        if (!routeAction) {
            actionStep = 0;
        }
    }
    if (moveStep != 0 && RunMoveStep(moveStep, param2)) {
        logDebug("Action %d   Paramter %d \n", moveStep, param2);
        RouteAction(moveStep, secondMoveStep, actionStep, param2, param1, param0);
        return;
    }
    if (routeAction) {
        logDebug("Action %d   Paramter %d \n", actionStep, param0);
        RouteAction(moveStep, secondMoveStep, actionStep, param2, param1, param0);
    }
}

// The movement step on the own player; when it refuses near the end of the current step, the shadow
// tries it from the point the own player will reach, and a step the shadow accepts is queued.
bool PlayerLogic::RunMoveStep(int32_t moveStep, int32_t& param2) {
    int32_t params[3] = {param2, 0, 0};
    if (executeStep(*m_pPlayer, moveStep, m_dGameTime, params) == ActionInstance::kDone) {
        param2 = params[0];
        return true;
    }
    if (m_pPlayer->m_fStepTimer >= kShadowMotionTime || m_pPlayer->m_iQueuedStep != 0) {
        return false;
    }
    m_pShadowPlayer->m_vPos = MotionPoint();
    m_pShadowPlayer->m_fStepTimer = 0.0f;
    int32_t shadowParams[3] = {param2, 0, 0};
    if (executeStep(*m_pShadowPlayer, moveStep, m_dGameTime, shadowParams) != ActionInstance::kDone) {
        return false;
    }
    m_pPlayer->m_iQueuedStep = moveStep;
    param2 = shadowParams[0];
    return true;
}

void PlayerLogic::CopyToShadow() {
    m_pShadowPlayer->m_vPos = m_pPlayer->m_vPos;
    m_pShadowPlayer->m_vVelocity = m_pPlayer->m_vVelocity;
    m_pShadowPlayer->m_fTurnRate = m_pPlayer->m_fTurnRate;
    m_pShadowPlayer->m_fHeading = m_pPlayer->m_fHeading;
    m_pShadowPlayer->m_iCurrentStep = m_pPlayer->m_iCurrentStep;
    m_pShadowPlayer->SetType(m_pPlayer->m_iType);
    m_pShadowPlayer->m_pBody = m_pPlayer->m_pBody;
    m_pShadowPlayer->m_fStepTimer = m_pPlayer->m_fStepTimer;
}

void PlayerLogic::RouteAction(int32_t moveStep, int32_t, int32_t actionStep, int32_t moveValue, int32_t,
                              int32_t actionValue) {
    CopyToShadow();
    m_fSinceAction = 0.0f;
    if (actionStep == 0) {
        if (moveStep == 0) {
            return;
        }
        SendValue(moveStep, moveValue);
    } else if (isChatStep(actionStep)) {
        SendChat(actionStep);
    } else {
        SendValue(actionStep, actionValue);
    }
    m_dLastStateTime = m_dGameTime;
}

void PlayerLogic::MeasureTraffic(float timeStep) {
    m_fRateTimer += timeStep;
    if (m_fRateTimer > kRateInterval) {
        m_iBitsInPerSec = m_iBytesIn * 8 / 10;
        m_iBitsOutPerSec = m_iBytesOut * 8 / 10;
        m_iBytesIn = 0;
        m_iBytesOut = 0;
        m_fRateTimer = 0.0f;
    }
}
