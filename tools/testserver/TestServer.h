#pragma once
// A scripted game server on loopback UDP for the end-to-end tests and the demo. It accepts or refuses
// log-ins as scripted, answers and sends pings, sends data, warnings and end-of-session commands, and
// can drop, duplicate, delay or corrupt the datagrams it sends.

#include "tools/testserver/AccountCharacters.h"
#include "tools/testserver/AccountFile.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ChatCodec.h"
#include "tools/testserver/ClientPackets.h"
#include "tools/testserver/MessageFaults.h"
#include "tools/testserver/PartyScript.h"
#include "tools/testserver/ServerFraming.h"
#include "tools/testserver/WorldCombat.h"
#include "tools/testserver/WorldScript.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace testserver {

// How the server answers one log-in attempt.
struct LoginReply {
    enum class Kind { Accept, Status, Silent, Raw, Frames };
    Kind kind = Kind::Accept;
    uint8_t status = 0; // for Kind::Status
    Bytes raw;          // for Kind::Raw: the whole datagram; for Kind::Frames: the statuses in order

    static LoginReply accept() { return {}; }
    static LoginReply withStatus(uint8_t s) { return {Kind::Status, s, {}}; }
    static LoginReply silent() { return {Kind::Silent, 0, {}}; }
    static LoginReply rawDatagram(Bytes b) { return {Kind::Raw, 0, std::move(b)}; }
    // One datagram of reply frames that share their delimiters (loginReplyFrames); a last status of 0
    // accepts with the server's session.
    static LoginReply frames(Bytes statuses) { return {Kind::Frames, 0, std::move(statuses)}; }
};

// The version text a log-in must carry; any other is refused with status 13.
constexpr char kClientVersion[] = "1.22";
constexpr uint8_t kStatusBadLogin = 11;
constexpr uint8_t kStatusLoggedIn = 12;
constexpr uint8_t kStatusBadVersion = 13;

// Faults applied to the datagrams the server sends.
struct SendFaults {
    int dropNext = 0; // the next n datagrams are not sent
    bool duplicate = false;
    int delayMs = 0;        // every datagram waits this long
    int corruptNext = 0;    // the next n datagrams have their last byte changed
    int dropEvery = 0;      // every k-th datagram is not sent (0: none)
    int dropPercent = 0;    // each datagram is not sent with this chance, drawn from the seeded schedule
    bool silent = false;    // nothing is sent, ping answers included
    bool reorder = false;   // each datagram is held back and sent after the next one
    MessageFaults messages; // the world's messages, before they are framed
    // The first loseAnswers answers of message type loseAnswerType to the clients' packets are not sent.
    uint8_t loseAnswerType = 0;
    int loseAnswers = 0;
};

// Faults applied to the client's datagrams after its log-in: dropped before they are read, or read
// twice as if the network had duplicated them; and the first dropStepCount data messages of the step
// dropStep (a value, a request or a command of that step id) lost alone.
struct ReceiveFaults {
    int dropNext = 0;
    int dropEvery = 0;
    int dropPercent = 0;
    bool duplicate = false;
    int32_t dropStep = 0;
    int dropStepCount = 0;
};

class TestServer {
public:
    TestServer(std::string address = "127.0.0.1", uint16_t port = 2001);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool start();
    // Ends the loop once it has handled the datagrams already queued.
    void stop();

    // Log-in script: each well-formed attempt with the right version takes the next reply; with none
    // left, the log-in is accepted. A malformed log-in frame is refused with 11, a wrong version with 13,
    // an account that a session at another address plays with 12 (kStatusLoggedIn). A reply that accepts
    // (Accept, status 0, frames whose last status is 0) opens the address's session; any other, a raw
    // datagram included, opens none.
    void scriptLogin(std::deque<LoginReply> replies);
    // Echo mode sends each data message back to the client that logged in last. The messages are then
    // read and answered as ever but not kept, so that a long echo run does not grow: receivedData(),
    // receivedPackets() and logLines() leave them out, the log stream still gets their lines.
    void setEcho(bool echo);
    void setFaults(const SendFaults& faults);
    void setReceiveFaults(const ReceiveFaults& faults);
    // The seed of the schedule that the chance faults follow (both ways).
    void setFaultSeed(uint32_t seed);
    // The hour that the weather reports of every world made from now on name (WorldScript::holdHour).
    void setDayHour(int hour);
    // The scenario that answers the clients' commands, one session per client address: "basic" (see
    // BasicScenario.h) or "" (none: the commands are only recorded). False for an unknown name. Only an
    // accepted log-in opens a session, with a session id and key of its own; what comes from an address
    // without a session, and a frame that does not carry its address's session id and key, is dropped
    // unread. An account is played by one session at a time: while a session at another address plays
    // it, a log-in under its name (the exact bytes) is refused with 12; a log-in from the session's own
    // address (a try repeated after a lost answer) is taken and keeps the session's id and key. A log-in
    // begins the address's session afresh under the account it names, and its log-out, the server's end
    // of it (endSession) or its silence ends it with its world (kSessionTimeout); what the sessions of an
    // account create (its characters, AccountCharacters.h) is kept under the account's name while the
    // server runs, so a test that needs a clean account logs in under a name of its own.
    bool setScenario(const std::string& name);
    // Keeps the accounts' characters in that file as well (AccountFile.h), so that they outlive the
    // server. The file is this server's while it lives: when another server holds it, or it cannot be
    // taken (AccountFile::lock), nothing (with a log line). The temporary files that ended servers'
    // writes left beside it are removed. It is read now into the accounts (a missing file holds none;
    // what cannot be taken is skipped and logged, the first lines one by one and the rest in one count)
    // and written again whenever command 752 changes an account's slots; a change that cannot be
    // written is undone and the command refused. A log-in under a name whose
    // lines the file could not take back is refused with status 11. Without it nothing is kept on disk.
    // Call it after setLog, before the first log-in.
    std::optional<AccountFile::Reading> setAccountFile(const std::string& path);
    // How long a session waits for the next datagram of its client (as long as the client waits for the
    // server's) before it ends with its world, as a log-out ends it.
    static constexpr std::chrono::seconds kSessionTimeout{40};
    // Ends each session that has heard nothing from its client for kSessionTimeout at `now` (the
    // server's loop calls it with the present); the number ended.
    int endSilentSessions(std::chrono::steady_clock::time_point now);
    // The client addresses that have a session.
    size_t sessionCount() const;
    // A line per message each way goes to the stream (null: none) and to logLines(). The password of a
    // log-in is never written.
    void setLog(FILE* stream);
    // The last lines of the log (at most the limit, kLogLimit unless set), oldest first.
    std::vector<std::string> logLines() const;
    static constexpr size_t kLogLimit = 100000;
    void setLogLimit(size_t lines);
    // The chat dictionaries (the three texts chatdict writes) with which the server reads and codes
    // chat lines; loaded before start() and not changed while the server runs.
    bool loadChatWords(const std::string& directory, std::string& error);
    const ChatCodec& chatCodec() const { return m_chat; }
    // The codes of the answers to the party requests (PartyScript.h), in order, whatever the scenario.
    void scriptParty(std::deque<uint8_t> inviteCodes, std::deque<uint8_t> joinCodes);

    // Sent to the client that logged in last, with its session's id and key (false when there is none).
    bool sendData(const Bytes& payload);
    bool sendPing();
    // A ping to every address that has a session, with that session's id and key, none to an address
    // whose session ended; the number of addresses pinged.
    int pingSessions();
    bool sendWarning(const std::string& text);
    // The end-of-session frames (112, 113) are nine bytes: the header and the closing mark.
    // kTenBytes adds a zero payload byte (ten bytes), as some servers send them, for the client's
    // own test of that form. The session of the last log-in ends with it on the server too.
    enum class EndFrame { kNineBytes, kTenBytes };
    bool endSession(uint8_t command, EndFrame form = EndFrame::kNineBytes);
    bool sendRaw(const Bytes& datagram);
    // Scenario "basic"'s world (WorldScript.h): one tick for every client session that has a scenario
    // and has entered the world, its messages sent to that client; the number of messages sent.
    int stepWorld();
    // Records for the next report of the last client's world.
    void addWorldRecords(const std::vector<Bytes>& records);
    // The last client's world: the creatures its last tick named, its ticks, its last sequence number.
    std::set<int32_t> worldInView() const;
    int worldTicks() const;
    uint32_t worldSequence() const;
    // The message ids of the cast's tells that the last client's world has begun to send.
    std::vector<int32_t> worldTells() const;
    // The corpses lying in the last client's world (CorpsePiles.h).
    std::vector<PileRecord> worldCorpses() const;
    // Faults from a text: comma-separated drop=PERCENT, every=K, dup, delay=MS, corrupt=N, seed=S,
    // silence, reorder, and of the world's messages truncate=PERCENT, count=PERCENT, unknown=PERCENT,
    // record=PERCENT. False (nothing changed) for an unknown or malformed item.
    static bool parseFaults(const std::string& list, SendFaults& faults, uint32_t& seed);

    // Messages 111 (the own position) and 15 (the own death at a position) to the last client, whose world
    // then codes its updates against that place.
    bool sendOwnPosition(float x, float y, float z);
    bool sendOwnDeath(float x, float y, float z);

    int loginAttempts() const;
    LoginRequest lastLogin() const;
    std::vector<Bytes> receivedData() const;
    // The data messages of the clients as the server read them, in order.
    std::vector<ClientPacket> receivedPackets() const;
    // The tokens of the tell and party lines that reached the last client's session.
    std::set<int32_t> chatTokens() const;
    int pingAnswers() const;
    // The pings that left the server (not dropped by the faults).
    int pingsDelivered() const;
    int logouts() const;
    int badFrames() const;
    Bytes lastLogoutDatagram() const;
    // The address the last log-in came from.
    bool peerAddress(sockaddr_in* address) const;
    // The session id and key of the last accepted log-in (kept after that session's end).
    Session session() const;
    // Runs `use` on the scenario of the client that logged in last, under the server's lock; false when
    // it has none.
    bool withScenario(const std::function<void(BasicScenario&)>& use);

    // Waits (real time) until the condition holds; false on time-out.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000) const;

private:
    // The message ids of the tells and party lines relayed between clients count from here.
    static constexpr int32_t kFirstRelayedLine = 9000;

    struct Delayed {
        std::chrono::steady_clock::time_point due;
        Bytes datagram;
        unsigned char to[16];
    };
    struct ClientSession {
        unsigned char address[16] = {};
        Session ids; // the session id and key its log-in gave
        std::string accountName;
        std::shared_ptr<AccountCharacters> account; // the account of the last log-in from the address
        std::unique_ptr<BasicScenario> scenario;
        std::unique_ptr<WorldScript> world;
        WorldCombat combat;
        std::set<int32_t> knownSenders; // the other clients' characters made known to this one
        // When the client's last datagram came.
        std::chrono::steady_clock::time_point heard;
    };

    void run();
    // Reads and handles what is queued on the socket, without waiting: the loop's last step, so that
    // what the server keeps (logLines, receivedPackets) holds every datagram sent before stop().
    void drainQueued(uint8_t* buffer, size_t size);
    void handleDatagram(const uint8_t* data, size_t length, const void* from, unsigned fromLength);
    void handleLogin(const uint8_t* data, size_t length, const void* from);
    // The status that refuses a log-in under the account from the address before the script is asked,
    // or 0. Called with the lock held.
    uint8_t refusalOf(const LoginRequest& request, const void* from);
    // The address's session, opened or begun afresh under the account of that name: with the id and key
    // it had when it played that account already, new ones otherwise. Called with the lock held.
    ClientSession& openSession(const void* from, const std::string& account);
    Session newSessionIds();
    // Ends the sessions silent for kSessionTimeout at `now`; called with the lock held.
    int endSilent(std::chrono::steady_clock::time_point now);
    // The accounts written to the account file, if there is one; false (with a log line) when that
    // fails. Called with the lock held.
    bool keepAccounts();
    // The session of the address ends with its world. Called with the lock held.
    void closeSession(const std::string& peer);
    void handleSessionFrames(const uint8_t* data, size_t length, const void* from);
    bool takeInbound();
    bool takeStep(const Bytes& payload);
    // The next draw of the fault schedule, 0 to 99.
    int drawPercent();
    // Reads one data message; the scenario's answers are queued for the sender.
    void handleData(const Bytes& payload, ClientSession& session, std::vector<Bytes>& answers);
    // The sender's session, null when it has none; its address text is made only when the sender
    // changes. Called with the lock held.
    ClientSession* findSession(const void* from);
    void writeLog(const std::string& line);
    // A line about a data message: kept in logLines() unless in echo mode. Called with the lock held.
    void writeMessageLog(const std::string& line);
    // The last client's world (null without one); called with the lock held.
    const WorldScript* lastWorld() const;
    void logChatLine(const ClientPacket& packet);
    // A chat line of one client for the others, by the characters their sessions chose; called with the
    // lock held.
    void relayChatLine(const ClientPacket& packet, ClientSession& from);
    // The last client's world codes its updates against the place from now on.
    void placeLastPlayer(const demo::Place& place);
    // The session's world, made on first use.
    WorldScript& worldOf(ClientSession& session);
    void queueAnswers(std::vector<Bytes> messages, std::vector<Bytes>& answers);
    bool send(Bytes datagram, const void* to = nullptr);
    Bytes loginReplyDatagram(const LoginReply& reply, const Session& ids);
    void transmit(const Bytes& datagram, const unsigned char* to);
    void flushDelayed();

    std::string m_address;
    uint16_t m_port;
    int m_socket = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Session m_session; // the last accepted log-in's
    uint16_t m_nextSessionId = 0x1237;
    std::mt19937 m_keys{std::random_device{}()};
    std::deque<LoginReply> m_loginScript;
    bool m_echo = false;
    SendFaults m_faults;
    int m_iSent = 0;
    ReceiveFaults m_receiveFaults;
    int m_iReceived = 0;
    uint32_t m_uFaultSeed = 1;
    int m_iDayHour = -1;
    std::string m_scenario;
    std::map<std::string, ClientSession> m_Sessions;
    // Every account that logged in or that the account file holds, by its name, with what its sessions
    // created.
    AccountMap m_Accounts;
    std::unique_ptr<AccountFile> m_pAccountFile;
    std::string m_lastPeer;
    // The last sender's address and session (null once that session has ended).
    sockaddr_in m_lastAddress{};
    ClientSession* m_pLastSession = nullptr;
    FILE* m_pLog = nullptr;
    std::deque<std::string> m_LogLines;
    size_t m_logLimit = kLogLimit;
    std::vector<ClientPacket> m_Packets;
    ChatCodec m_chat;
    PartyScript m_Party;
    int32_t m_iRelayedLine = kFirstRelayedLine;
    std::deque<Delayed> m_delayed;
    std::optional<Delayed> m_held; // the datagram that the reorder fault holds back
    bool m_hasPeer = false;
    unsigned char m_peer[16] = {};
    int m_loginAttempts = 0;
    LoginRequest m_lastLogin;
    std::vector<Bytes> m_received;
    int m_pingAnswers = 0;
    int m_pingsDelivered = 0;
    int m_logouts = 0;
    int m_badFrames = 0;
    Bytes m_lastLogout;
};

} // namespace testserver
