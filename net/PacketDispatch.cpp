// The received-message dispatch of the player logic: every message of the game client's ring goes to
// its handler by its type byte. Each message is read through one bounded reader; a reader left failed
// logs the type and the rest of the message is dropped.

#include "engine/InputStep.h"
#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/ActionInstance.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/StructureActions.h"
#include "logic/TavernActions.h"
#include "logic/TradeActions.h"
#include "net/CharacterNames.h"
#include "net/GameClient.h"
#include "net/Introductions.h"
#include "net/NetScreens.h"
#include "net/PartyActions.h"
#include "net/PartyMessages.h"
#include "net/PlayerLogic.h"
#include "net/RequestAnswers.h"
#include "net/ShopAnswerTexts.h"
#include "net/TavernAnswerTexts.h"

#include <cstring>

namespace {

// The type byte T follows four bytes the client does not read; most answers start their fields at
// T+5 and carry their result at T+9.
constexpr size_t kTypeOffset = 4;
constexpr size_t kResultOffset = 9;
constexpr int32_t kContinuationBit = static_cast<int32_t>(0x80000000u);

// The byte at the offset from the type byte, or -1 (the reader failed) when the message is shorter.
int byteAt(RecordReader& reader, size_t offset) {
    const size_t at = reader.Position() + offset;
    if (at >= reader.Size()) {
        reader.Fail();
        return -1;
    }
    RecordReader peek(reader.Cursor(), reader.Remaining(), offset);
    return peek.U8();
}

// A reader positioned `offset` bytes after the type byte (failed when the message is shorter).
RecordReader readerAfterType(const RecordReader& atType, size_t offset) {
    RecordReader reader(atType.Cursor(), atType.Remaining());
    reader.Skip(offset);
    return reader;
}

// The thing an answer names (the int32 at T+5, the reader on the type byte); 0 when it is cut short
// there, for its handler to refuse.
int32_t namedThing(const RecordReader& atType) {
    RecordReader body = readerAfterType(atType, PlayerLogic::kBodyOffset);
    const int32_t id = body.I32();
    return body.Failed() ? 0 : id;
}

// A refusal's text on the choice screen, which is back at the choice.
void showChoiceRefusal(const char* text) {
    if (netScreenCalls().showChoiceRefusal != nullptr) {
        netScreenCalls().showChoiceRefusal(text);
    }
}

} // namespace

// The own player's instance of the step runs with the message's reader as its parameter data.
void PlayerLogic::RunOwnStep(int32_t stepId, RecordReader& body) {
    ActionInstance* instance = m_pPlayer->m_Steps.Find(stepId);
    if (instance == nullptr) {
        return;
    }
    int32_t params[3] = {};
    instance->Execute(worldTime(*m_pPlayer), params, &body);
}

int PlayerLogic::GetInformation() {
    if (m_pGameClient == nullptr) {
        return 0;
    }
    const uint8_t* message = nullptr;
    uint16_t length = 0;
    int result = 0;
    while ((result = m_pGameClient->Receive(&message, &length)) == 0) {
        logDebug("Size packet %d\n", length);
        m_iBytesIn += length + kReceiveOverhead;
        Dispatch(message, length);
        m_pGameClient->ScrubReceived(length);
    }
    return result;
}

void PlayerLogic::Dispatch(const uint8_t* message, int length) {
    if (message == nullptr || length <= static_cast<int>(kTypeOffset)) {
        logDebug("Message of %d bytes without a type\n", length);
        return;
    }
    RecordReader reader(message, static_cast<size_t>(length), kTypeOffset);
    const int type = message[kTypeOffset];
    // An answer to another request than the one waiting (another step, or another thing of the same
    // step) must not clear it: that request would never be answered. One the server may send unasked
    // does its work, and the waiting request stays.
    const RequestAnswer* answer = requestAnswerOf(type);
    const bool another = answer != nullptr && m_pPlayer->m_bRequestPending &&
                         (!answer->Answers(PendingRequestStep()) ||
                          !answer->AboutThing(namedThing(reader), readLeI32(m_pPlayer->m_abRequest + 7)));
    if (another && !answer->ComesUnasked(g_iStartInforamtionsStatus)) {
        logDebug("Answer %d to another request: ignored\n", type);
        return;
    }
    const bool known = DispatchType(type, reader);
    if (CharacterNames* names = Names()) {
        names->LogRefusals();
    }
    if (another) {
        m_pPlayer->m_bRequestPending = 1;
    }
    if (!known) {
        logDebug("Bad ExtendedPacket\n");
        return;
    }
    if (reader.Failed()) {
        logDebug("Message %d cut short: the rest is dropped\n", type);
    }
}

// The handler of the type, the reader on the type byte; false for a type without one.
bool PlayerLogic::DispatchType(int type, RecordReader& reader) {
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
        OnCreatureUpdate(type, reader);
        return true;
    case 15:
        OnOwnDeath(reader);
        return true;
    case 72:
        OnCharacterChoice(reader);
        return true;
    case 73:
        OnStructureAnswer(reader);
        return true;
    case 74:
        OnNewCharacter(reader);
        return true;
    case 86:
    case 93:
    case 94:
    case 95:
    case 96:
        OnStartupStage(type, reader);
        return true;
    case 64:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69:
    case 71:
    case 88:
    case 90:
    case 91:
    case 92:
    case 124:
    case 127:
        HandleItemPacket(type, reader);
        return true;
    case 70:
        ReadBackpackThings(reader);
        return true;
    case 80:
        ReadShopContents(reader);
        return true;
    case 87:
    case 89:
        OnTavernAnswer(type, reader);
        return true;
    case 101:
    case 102:
    case 103:
    case 105:
    case 106:
        OnTradeAnswer(type, reader);
        return true;
    case 108: {
        RecordReader body = readerAfterType(reader, kBodyOffset);
        m_pPlayer->OnUpdateSector(body);
        reader = body;
        return true;
    }
    case 110:
        m_pPlayer->m_bEntered = 0;
        m_pPlayer->m_bRequestPending = 0;
        return true;
    case 111: {
        RecordReader position = readerAfterType(reader, 1);
        m_pPlayer->ReadPosition(position);
        reader = position;
        return true;
    }
    case 112:
        OnChatDelivery(reader);
        return true;
    case 125:
    case 126:
        OnPartyAnswer(type, reader);
        return true;
    default:
        return false;
    }
}

void PlayerLogic::OnOwnDeath(RecordReader& reader) {
    reader.Skip(1);
    const float x = reader.F32();
    const float y = reader.F32();
    const float z = reader.F32();
    if (reader.Failed()) {
        return;
    }
    // A place off the map is refused: the player dies where it stands.
    if (Model::AcceptServerPlace(D3DXVECTOR3(x, y, z), "Own death")) {
        m_pPlayer->m_vPos = D3DXVECTOR3(x, y, z);
    }
    m_pPlayer->m_vDeathPos = m_pPlayer->m_vPos;
    logDebug("SMierc\n");
    if (m_pPlayer->m_bActive) {
        m_pPlayer->Die();
    }
}

// The answers to the choice (72) and to a creation or deletion (74) count only while the request that
// asks for them waits, in the stage that sent it: a late or unsolicited one, as in the world, changes
// nothing.
bool PlayerLogic::TakeAwaitedAnswer(int type) {
    const bool awaited = m_AwaitedAnswer.type == type &&
                         m_AwaitedAnswer.stage == g_iStartInforamtionsStatus &&
                         (type != 72 || RequestPending(kChoiceRequestStep));
    if (!awaited) {
        logDebug("Message %d without its request in stage %d: ignored\n", type, g_iStartInforamtionsStatus);
        return false;
    }
    m_AwaitedAnswer = {};
    return true;
}

int32_t PlayerLogic::PendingRequestStep() const {
    if (!m_pPlayer->m_bRequestPending) {
        return 0;
    }
    const uint8_t* slot = m_pPlayer->m_abRequest;
    const uint32_t word =
        slot[4] | static_cast<uint32_t>(slot[5]) << 8 | static_cast<uint32_t>(slot[6]) << 16;
    return static_cast<int32_t>(word >> 11);
}

bool PlayerLogic::RequestPending(int32_t stepId) const {
    return m_pPlayer->m_bRequestPending && PendingRequestStep() == stepId;
}

// The choice taken: the player data is asked for. Refused (or the choice never reached the server):
// the entry is refused.
void PlayerLogic::OnCharacterChoice(RecordReader& reader) {
    const int result = byteAt(reader, kResultOffset);
    if (result < 0 || !TakeAwaitedAnswer(72)) {
        return;
    }
    if (result != 0) {
        leaveRequest(*m_pPlayer, kStartupDataStep >> 4, 1);
        g_iStartInforamtionsStatus = 3;
        m_pPlayer->ResetItems();
        return;
    }
    logDebug("The character choice was refused\n");
    RefuseEntry();
}

// A refusal answers the creation (or deletion) request: its text is shown and the screens are back at
// the character choice. Running the creation step again, as a refusal once did, sent the record anew
// with the id 0 at every refusal and kept the creation stage.
void PlayerLogic::OnNewCharacter(RecordReader& reader) {
    const int result = byteAt(reader, kResultOffset);
    if (result < 0 || !TakeAwaitedAnswer(74)) {
        return;
    }
    if (result != 0) {
        g_iStartInforamtionsStatus = 5;
        logDebug("Odebralem poprawna wiadomosc oi nowej postaci");
        return;
    }
    const char* text = g_iStartInforamtionsStatus == 7 ? "The character could not be created.\n"
                                                       : "The character could not be deleted.\n";
    m_pPlayer->m_bRequestPending = 0;
    g_iStartInforamtionsStatus = 4;
    showChoiceRefusal(text);
    logDebug("Odebralem wiadomosc o nie stworzeniu nowej postaci");
}

void PlayerLogic::OnStructureAnswer(RecordReader& reader) {
    RecordReader body = readerAfterType(reader, kBodyOffset);
    StructureDescription description;
    const int result = OnStructureActionResult(*m_pPlayer, body, description);
    reader = body;
    const NetScreenCalls& screens = netScreenCalls();
    if (result == 0) {
        m_ShopName.assign(description.szName, strnlen(description.szName, sizeof description.szName));
        tellShopVisit(ShopVisit::Enter, true, m_ShopName.c_str());
        if (screens.openShop != nullptr) {
            screens.openShop(true);
        }
        if (screens.shopRefresh != nullptr) {
            screens.shopRefresh(true, &description);
        }
        WarnShopReputation(*m_pPlayer);
    } else if (result != 2 && result >= 0) {
        // 2 is a retry: the step goes again, nothing to tell yet.
        tellShopVisit(ShopVisit::Enter, false, nullptr);
        if (screens.openShop != nullptr) {
            screens.openShop(false);
        }
    }
    if (g_iPendingAction == kShopContentsStep) {
        SendValue(kShopContentsStep, g_aPendingActionParams[0]);
    }
    g_iPendingAction = 0;
    g_aPendingActionParams[0] = 0;
}

void PlayerLogic::OnTavernAnswer(int type, RecordReader& reader) {
    RecordReader body = readerAfterType(reader, kBodyOffset);
    switch (type) {
    case 87: {
        const int result = OnTavernClearResult(*m_pPlayer, body, g_iStartInforamtionsStatus);
        if (g_iStartInforamtionsStatus == 0) {
            tellTavernAnswer(type, result, *m_pPlayer, m_TavernOffer);
        }
        break;
    }
    case 89: {
        TavernOffer offer;
        const int result = OnTavernInsertResult(*m_pPlayer, body, offer);
        if (result == 0) {
            m_TavernOffer = offer;
        }
        tellTavernAnswer(type, result, *m_pPlayer, offer);
        const NetScreenCalls& screens = netScreenCalls();
        if (result >= 0 && screens.showTavernLeaveButton != nullptr) {
            screens.showTavernLeaveButton(result == 0);
        }
        if (result == 0 && screens.tavernSetOffer != nullptr) {
            screens.tavernSetOffer(&offer, 0);
        }
        break;
    }
    }
    reader = body;
}

void PlayerLogic::OnTradeAnswer(int type, RecordReader& reader) {
    RecordReader body = readerAfterType(reader, kBodyOffset);
    const NetScreenCalls& screens = netScreenCalls();
    switch (type) {
    case 101:
    case 102: {
        const uint8_t result = body.U8();
        if (!body.Failed()) {
            type == 101 ? ReadTransactionOpenConfirm(*m_pPlayer, result)
                        : ReadTransactionAnswerConfirm(*m_pPlayer, result);
        }
        break;
    }
    case 103:
        if (ReadTradeOfferConfirm(*m_pPlayer, body) == 0 && screens.tradeUpdate != nullptr) {
            screens.tradeUpdate();
        }
        break;
    case 105: {
        // With a trade open, 0 means the deal is done: the exchange changed the backpack and the cash,
        // which the inventory shows at once (as after record 100).
        const bool trading = m_pPlayer->m_pTransaction != nullptr;
        const int result = ReadTransactionAcceptConfirm(*m_pPlayer, body);
        if (result == 0) {
            callScreen(screens.tradeClose);
            if (trading) {
                callScreen(screens.inventoryRefresh);
            }
        } else if (result == 1) {
            callScreen(screens.tradeUpdate);
        }
        break;
    }
    default: {
        const int result = ReadQuitTradeConfirm(*m_pPlayer, body);
        if (result >= 0 && result != 7) {
            if (screens.tradeClose != nullptr) {
                screens.tradeClose();
            }
            if (screens.inventoryRefresh != nullptr) {
                screens.inventoryRefresh();
            }
        }
        break;
    }
    }
    reader = body;
}

// Taken only while the delivery request waits and since it last went out: a late answer, after the
// request was answered, dropped by a leave or never sent, would send the last line again.
void PlayerLogic::OnChatDelivery(RecordReader& reader) {
    const int result = byteAt(reader, kResultOffset);
    if (result < 0) {
        return;
    }
    if (!m_bDeliveryAsked || !RequestPending(kChatDeliveryStep)) {
        logDebug("Chat delivery answer without a request: ignored\n");
        return;
    }
    m_bDeliveryAsked = false;
    if (result == 1) {
        m_pPlayer->m_bRequestPending = 0;
        m_pPlayer->m_iChatToken = 0;
        return;
    }
    ResendPrivateLine();
}

// The start-up stages' packets, each only in its own stage; a record cut short keeps the stage, so its
// request goes on being resent.
void PlayerLogic::OnStartupStage(int type, RecordReader& reader) {
    static constexpr int kStageOf[] = {1, 0, 0, 0, 0, 0, 0, 5, 3, 2, 1}; // types 86 to 96
    if (g_iStartInforamtionsStatus != kStageOf[type - 86]) {
        logDebug("Message %d ignored in stage %d\n", type, g_iStartInforamtionsStatus);
        return;
    }
    bool placeTaken = false;
    switch (type) {
    case 93:
        if (m_pPlayer->ReadCharacterId(reader, &placeTaken)) {
            m_bEntryPlaceNamed = placeTaken;
            m_pPlayer->m_bEntered = 1;
            m_pPlayer->m_bRequestPending = 0;
            g_iStartInforamtionsStatus = 4;
        }
        break;
    case 94:
        if (m_pPlayer->ReadPlayerInfo(reader, &placeTaken)) {
            m_bEntryPlaceNamed = m_bEntryPlaceNamed || placeTaken;
            m_pPlayer->Respawn();
            leaveRequest(*m_pPlayer, kStartupDataStep >> 4, 0);
            g_iStartInforamtionsStatus = 2;
            if (CharacterNames* names = Names()) {
                names->Clear();
            }
        }
        break;
    case 95:
        if (!m_pPlayer->ReadCharacter(reader, &placeTaken)) {
            break;
        }
        m_bEntryPlaceNamed = m_bEntryPlaceNamed || placeTaken;
        if (!m_bEntryPlaceNamed) {
            RefuseEntryWithoutPlace();
            break;
        }
        leaveRequest(*m_pPlayer, kStartupDataStep >> 4, 2);
        g_iStartInforamtionsStatus = 1;
        m_iTavernPages = 0;
        m_iKnownPages = 0;
        break;
    case 86:
        OnTavernContentsPage(reader);
        break;
    default:
        OnKnownCharacters(reader);
        break;
    }
}

void PlayerLogic::RefuseEntry() {
    StopWorldSteps();
    g_iStartInforamtionsStatus = 4;
    showChoiceRefusal("The character could not be chosen.\n");
}

// None of the entry's records (the character list's start, the player record, the own character
// record) named a place on the map: the character would play off the map, or at a place another
// character left. The entry is refused as a refused choice is, and the player may choose again.
void PlayerLogic::RefuseEntryWithoutPlace() {
    logDebug("Own character record: no place on the map for the entry: refused\n");
    RefuseEntry();
}

// A page of the tavern's contents, then the next page is asked for, or the known characters after the
// last list. Past the most pages a tavern has, pages that continue without end would keep the loading
// screen up for ever: the known characters are asked for instead, and later pages are ignored.
void PlayerLogic::OnTavernContentsPage(RecordReader& reader) {
    if (m_iTavernPages == kMostTavernPages) {
        logDebug("Tavern contents: a page beyond the %d a tavern has: ignored\n", kMostTavernPages);
        return;
    }
    int32_t page = 0;
    int32_t continuation = 0;
    if (m_pPlayer->ReadTavernContents(reader, &page, &continuation) < 0) {
        return;
    }
    // 32-bit arithmetic as the request field holds it: a continuation above 32767 wraps into the top bits.
    uint32_t parameter = page >= 0 && page < 4 ? 2u + 256u * static_cast<uint32_t>(page & 0xFF) +
                                                     65536u * static_cast<uint32_t>(continuation)
                                               : static_cast<uint32_t>(kContinuationBit);
    if (++m_iTavernPages == kMostTavernPages && parameter != static_cast<uint32_t>(kContinuationBit)) {
        logDebug("Tavern contents: %d pages, the most a tavern has: the known characters are asked for\n",
                 kMostTavernPages);
        parameter = static_cast<uint32_t>(kContinuationBit);
    }
    leaveRequest(*m_pPlayer, kStartupDataStep >> 4, static_cast<int32_t>(parameter));
    const NetScreenCalls& screens = netScreenCalls();
    if (screens.setPortraitByRace != nullptr) {
        screens.setPortraitByRace(m_pPlayer->m_iType);
    }
}

CharacterNames* PlayerLogic::Names() const {
    return dynamic_cast<CharacterNames*>(m_pCharacterNames);
}

// A page of the known characters, then the next page is asked for, or the world is entered after the
// last. Past the most pages a start-up reads, the world is entered as after the last page.
void PlayerLogic::OnKnownCharacters(RecordReader& reader) {
    RecordReader list = readerAfterType(reader, kBodyOffset);
    int32_t last = 0;
    CIntroductions::ReadKnownList(Names(), list, &last);
    reader = list;
    if (list.Failed()) {
        return;
    }
    if (++m_iKnownPages == kMostKnownPages && last != 1) {
        logDebug("Known characters: %d pages, the most a start-up reads: the world is entered\n",
                 kMostKnownPages);
        last = 1;
    }
    if (last == 1) {
        m_pPlayer->m_iRequestLength = 0;
        m_pPlayer->m_bRequestPending = 0;
        g_iStartInforamtionsStatus = 0;
        return;
    }
    leaveRequest(*m_pPlayer, kStartupDataStep >> 4, last | kContinuationBit);
}

// 125: the invitation's result (the invited id and the server's code); 126: the answer to the own
// join request.
void PlayerLogic::OnPartyAnswer(int type, RecordReader& reader) {
    RecordReader body = readerAfterType(reader, kBodyOffset);
    if (type == 125) {
        const int32_t result = body.I32();
        if (!body.Failed()) {
            traceMessage(4, "AddNewMember result = %d", result);
            PartyInviteMessage(*m_pPlayer, result);
        }
    } else {
        const int answer = body.U8();
        if (!body.Failed()) {
            onPartyJoinAnswer(*m_pPlayer, answer);
        }
    }
    reader = body;
}
