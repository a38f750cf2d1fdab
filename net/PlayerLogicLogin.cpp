// The log-in: connect to the configured game server, show the result, and on success start the
// start-up stages (the character list is requested from the next frame on).

#include "engine/ClientVersion.h"
#include "engine/Log.h"
#include "logic/PlayerClient.h"
#include "logic/SnapshotWindow.h"
#include "net/ChatOutput.h"
#include "net/ConnectionSettings.h"
#include "net/GameClient.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"

#include <string>

namespace {

struct LoginText {
    int result;
    const char* text;
};

constexpr LoginText kLoginTexts[] = {
    {0, "OK. YOU ARE ZADOZU.\n"},
    {11, "Bad login or password!\n"},
    {12, "You are already logged in.\n"},
    {13, "Incorrect version of client. Please exit game and run VelkariUpdate.\n"},
    {17, "Too many users at server.\n"},
    {18, "Game is currently not available for players.\n"},
    {21, "Please wait, trying to log in...\n"},
    {77, "Game server is down. Try later.\n"},
    {-2, "Game server is unreachable. Try later.\n"},
    {-1, "Error during logging. Try later.\n"},
};
constexpr char kUnknownResultText[] = "Please report this error on our site.\n";

constexpr const char* kGreeting[] = {
    "               ,.\n",
    "   .^---^.     `.`.\n",
    "  ='^ - ^'=__   ; '\n",
    "    `.       `.' '\n",
    "     ; ; .._'  .'\n",
    "    (_(_)((___:\n",
    "mrau :)\n",
};

const LoginText* findLoginText(int result) {
    for (const LoginText& entry : kLoginTexts) {
        if (entry.result == result) {
            return &entry;
        }
    }
    return nullptr;
}

void showMessage(const char* text) {
    if (netScreenCalls().showMessage != nullptr) {
        netScreenCalls().showMessage(text);
    }
}

void addNews(const char* text) {
    if (netScreenCalls().addNews != nullptr) {
        netScreenCalls().addNews(text);
    }
}

} // namespace

const char* loginResultText(int result) {
    const LoginText* entry = findLoginText(result);
    return entry != nullptr ? entry->text : kUnknownResultText;
}

// The password goes to the game client's log-in frame only: it is neither logged nor kept.
void PlayerLogic::Login(const char* login, const char* password) {
    DeleteClient();
    m_pGameClient = new GameClient;
    m_pGameClient->SetNewsHandler(addNews);
    m_iHighestSequence = 0;
    m_AwaitedAnswer = {};
    m_LastEntrySend = {};
    m_iEntrySends = 0;
    // A session begins out of the world: its state packets, movement and sector queries wait for the
    // entry (stage 0), as after a leave.
    m_bLeftWorld = true;
    const std::string version = formatClientVersion();
    const ConnectionSettings settings = readConnectionSettings();
    const int result = m_pGameClient->Connect(settings.gameServer.c_str(), GAME_SERVER_PORT, login, password,
                                              version.c_str(), kConnectTimeoutMs);
    for (StatPool* pool :
         {&m_pPlayer->m_Health, &m_pPlayer->m_PhysicalFatigue, &m_pPlayer->m_MentalFatigue}) {
        pool->fCurrent = 50.0f;
    }
    m_pPlayer->m_bActive = 1;
    if (findLoginText(result) == nullptr) {
        logDebug("DUPA:%d", result);
    }
    showMessage(loginResultText(result));
    if (result != 0) {
        return;
    }
    for (const char* line : kGreeting) {
        netChatAddText(line, 1, 0);
    }
    g_iStartInforamtionsStatus = 5;
    if (m_pPlayer->m_pSnapshots != nullptr) {
        m_pPlayer->m_pSnapshots->Reset(0xFFFFFFFFu);
    }
}
