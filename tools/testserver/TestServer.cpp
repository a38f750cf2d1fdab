/*
 * Runs a UDP game server on a thread of its own, which receives datagrams, answers log-ins and
 * session frames, sends delayed datagrams and ends silent sessions. Sessions are keyed by the
 * sender's address and own a scenario and a world; stepWorld() and pingSessions() push messages to
 * them from the caller's thread. One non-recursive mutex guards the shared state, so messages are
 * gathered under it and sent after its release, because send() locks it again. m_peer follows
 * log-in attempts, m_session accepted log-ins, and m_lastPeer the session last opened or looked
 * up.
 */
#include "tools/testserver/TestServer.h"

#include "tools/testserver/SocialRecords.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testserver {

namespace {

// The command follows the opening mark, two id bytes and four key bytes, so its offset is 1 + 2 +
// 4 = 7.
constexpr size_t kCommandByte = 7;
// How long a receive waits before the server looks at its stop flag and its delayed datagrams.
constexpr suseconds_t kReceiveWaitMicroseconds = 5000;

// Log-in statuses of frames that the client passes over: skip and wait.
bool isPassingStatus(uint8_t status) {
    return status == 2 || status == 21;
}

// Gives the key of m_Sessions: the address as text, a colon and the port in host order. The port
// is part of it, so two clients on one machine have separate sessions. The bytes are copied into a
// local sockaddr_in because the stored addresses are plain byte arrays without its alignment.
std::string peerKey(const void* from) {
    sockaddr_in address{};
    std::memcpy(&address, from, sizeof(address));
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

} // namespace

TestServer::TestServer(std::string address, uint16_t port) : m_address(std::move(address)), m_port(port) {}

// The thread must be joined before the members it uses are destroyed; a std::thread that is still
// joinable when destroyed ends the process.
TestServer::~TestServer() {
    stop();
}

// The thread is launched last, since run() uses the socket at once. Each failure after the socket
// is made closes it and puts m_socket back to -1, so that stop() does not close it a second time.
// The receive time-out is a condition of starting: without it a quiet socket would block run() and
// the join in stop() would wait for a datagram.
bool TestServer::start() {
    // A write past the process's file size limit raises SIGXFSZ, whose default ends the process in the
    // middle of an answer: ignored, the write fails, and the accounts file's change is refused as on a
    // full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        return false;
    }
    // No SO_REUSEADDR: on UDP it would let a second server share the address and take its datagrams.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    if (inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1 ||
        bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::fprintf(stderr, "testserver: cannot bind %s:%u\n", m_address.c_str(), m_port);
        close(m_socket);
        m_socket = -1;
        return false;
    }
    // Receives wait by themselves, one system call a datagram, and time out for the loop's other work.
    const timeval wait{0, kReceiveWaitMicroseconds};
    if (setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait)) != 0) {
        std::fprintf(stderr, "testserver: cannot set the receive time-out\n");
        close(m_socket);
        m_socket = -1;
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// The order matters: the flag ends the loop, the join waits until the thread has read what is
// still queued, and the socket is closed after that because the thread reads from it to the end.
// The mutex is not taken here, since the thread needs it to finish. A second call finds nothing to
// join or close and does no harm.
void TestServer::stop() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

void TestServer::scriptLogin(std::deque<LoginReply> replies) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginScript = std::move(replies);
}

void TestServer::setEcho(bool echo) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echo = echo;
}

void TestServer::setFaults(const SendFaults& faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

void TestServer::setReceiveFaults(const ReceiveFaults& faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiveFaults = faults;
}

void TestServer::setFaultSeed(uint32_t seed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_uFaultSeed = seed;
}

void TestServer::setDayHour(int hour) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_iDayHour = hour;
}

// Called with the lock held.
int TestServer::drawPercent() {
    // A linear congruential step in which the unsigned product wraps at 32 bits; the upper half is
    // used because the low bits of such a generator repeat after short periods. From a seed of 1
    // the state becomes 1103527590, its upper half is 16838, and the draw is 38. Send, receive and
    // message faults share this one sequence, so the same seed repeats the same faults as long as
    // the draws come in the same order.
    m_uFaultSeed = m_uFaultSeed * 1103515245u + 12345u;
    return static_cast<int>((m_uFaultSeed >> 16) % 100);
}

// An empty name turns the scenario off: handleData() then stops after the party answers. An
// unknown name is refused and the scenario in use stays.
bool TestServer::setScenario(const std::string& name) {
    if (!name.empty() && name != "basic") {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scenario = name;
    return true;
}

// The file is taken over only once its lock is held; when that fails, the accounts and any earlier
// file stay as they were. Leftover temporaries are removed after the lock and before the read.
// Problems found while reading are logged and also returned, so a caller can tell a failed lock
// (no value) from a file that was read with complaints.
std::optional<AccountFile::Reading> TestServer::setAccountFile(const std::string& path) {
    auto file = std::make_unique<AccountFile>(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string error;
    if (!file->lock(error)) {
        writeLog("accounts: " + error);
        return std::nullopt;
    }
    for (const std::string& removed : file->removeLeftTemporaries()) {
        writeLog("accounts: " + removed);
    }
    m_pAccountFile = std::move(file);
    AccountFile::Reading reading = m_pAccountFile->read(m_Accounts);
    for (const std::string& problem : reading.problems) {
        writeLog(problem);
    }
    return reading;
}

// Called with the lock held.
bool TestServer::keepAccounts() {
    // Without an accounts file nothing is written and the change stands, held in memory. Scenarios
    // reach this through the callback given to them in handleData(), in the middle of an answer
    // and with the mutex held, so it must not lock.
    std::string error;
    if (m_pAccountFile && !m_pAccountFile->write(m_Accounts, error)) {
        writeLog("accounts: " + error + "; the change is refused");
        return false;
    }
    return true;
}

// The locking form for callers outside. Code that already holds the mutex, such as refusalOf(),
// has to call endSilent() directly, or it would wait for itself.
int TestServer::endSilentSessions(std::chrono::steady_clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return endSilent(now);
}

int TestServer::endSilent(std::chrono::steady_clock::time_point now) {
    // The silent peers are collected first and closed afterwards, because closeSession() erases
    // from m_Sessions and would pull the current element from under the loop. A silence of exactly
    // kSessionTimeout already counts as ended.
    std::vector<std::string> silent;
    for (const auto& [peer, session] : m_Sessions) {
        if (now - session.heard >= kSessionTimeout) {
            silent.push_back(peer);
        }
    }
    for (const std::string& peer : silent) {
        writeLog("session of " + peer + " ended: nothing from it for " +
                 std::to_string(kSessionTimeout.count()) + " s");
        closeSession(peer);
    }
    return static_cast<int>(silent.size());
}

size_t TestServer::sessionCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_Sessions.size();
}

// Called with the lock held.
void TestServer::closeSession(const std::string& peer) {
    auto found = m_Sessions.find(peer);
    if (found == m_Sessions.end()) {
        return;
    }
    // findSession() returns m_pLastSession without a look-up, so the pointer must be cleared
    // before its session is erased. m_lastPeer keeps its text; look-ups by it then find no
    // session.
    if (m_pLastSession == &found->second) {
        m_pLastSession = nullptr;
    }
    m_Sessions.erase(found);
}

void TestServer::setLog(FILE* stream) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pLog = stream;
}

std::vector<std::string> TestServer::logLines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<std::string>(m_LogLines.begin(), m_LogLines.end());
}

void TestServer::setLogLimit(size_t lines) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logLimit = lines;
    // Trimming here lets writeLog() remove at most one line for each line it adds. With a limit of
    // 0 a line is added and taken out again, so logLines() stays empty while the stream still gets
    // it.
    while (m_LogLines.size() > m_logLimit) {
        m_LogLines.pop_front();
    }
}

// Called with the lock held.
void TestServer::writeLog(const std::string& line) {
    m_LogLines.push_back(line);
    if (m_LogLines.size() > m_logLimit) {
        m_LogLines.pop_front();
    }
    if (m_pLog != nullptr) {
        std::fprintf(m_pLog, "testserver: %s\n", line.c_str());
        std::fflush(m_pLog);
    }
}

// While echoing, message lines go to the stream alone and are not kept, just as
// handleSessionFrames() and handleData() keep no payloads or packets then. Lines written through
// writeLog() are kept in both modes.
void TestServer::writeMessageLog(const std::string& line) {
    if (!m_echo) {
        writeLog(line);
    } else if (m_pLog != nullptr) {
        std::fprintf(m_pLog, "testserver: %s\n", line.c_str());
        std::fflush(m_pLog);
    }
}

// The world is told the new place before the message goes out, so a world step that follows works
// from the same position as the client. placeLastPlayer() releases the mutex before sendData()
// takes it. Without a scenario for the last peer the message is still sent, but no world is moved.
bool TestServer::sendOwnPosition(float x, float y, float z) {
    placeLastPlayer({x, y, z});
    return sendData(positionMessage(111, x, y, z));
}

bool TestServer::sendOwnDeath(float x, float y, float z) {
    placeLastPlayer({x, y, z});
    return sendData(positionMessage(15, x, y, z));
}

void TestServer::placeLastPlayer(const demo::Place& place) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_Sessions.find(m_lastPeer);
    if (found != m_Sessions.end() && found->second.scenario) {
        worldOf(found->second).placePlayer(place);
    }
}

std::vector<ClientPacket> TestServer::receivedPackets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_Packets;
}

std::set<int32_t> TestServer::chatTokens() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_Sessions.find(m_lastPeer);
    if (found == m_Sessions.end() || !found->second.scenario) {
        return {};
    }
    return found->second.scenario->chatTokens();
}

// The function runs with the mutex held, which keeps the server thread away from the scenario
// meanwhile. It must not call the server's locking methods, or it would wait for itself, and it
// should not keep the reference, since a log-in or a closed session destroys the scenario. False
// means that it was not called.
bool TestServer::withScenario(const std::function<void(BasicScenario&)>& use) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_Sessions.find(m_lastPeer);
    if (found == m_Sessions.end() || !found->second.scenario) {
        return false;
    }
    use(*found->second.scenario);
    return true;
}

bool TestServer::loadChatWords(const std::string& directory, std::string& error) {
    return m_chat.load(directory, error);
}

Session TestServer::session() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session;
}

// Works in two passes: under the mutex each entered session's world makes its messages, then they
// are framed and sent with the mutex free. Ids and address are copied beside each message, because
// the server thread may close the session between the passes.
int TestServer::stepWorld() {
    struct Outgoing {
        Bytes message;
        Session ids;
        unsigned char to[16];
    };
    std::vector<Outgoing> outgoing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [peer, session] : m_Sessions) {
            // A session that has not entered the world (the log-in and choice screens) gets none of it.
            if (!session.scenario || !session.scenario->entered()) {
                continue;
            }
            WorldScript& world = worldOf(session);
            // What the scenario's post has gathered is handed to the world before tick() runs. The
            // tick number passed here is the world's count before this step.
            world.addRecords(session.scenario->post().recordsForTick(world.ticks()));
            world.setDroppedPiles(session.scenario->post().droppedPiles());
            world.setPartyLineSender(session.scenario->post().partyLineSender());
            // This draw is made once for each entered session and step, while the faults applied
            // below draw for each message. An added record stays in the world's hands until it
            // goes into a report.
            if (m_faults.messages.badRecordPercent > 0 &&
                drawPercent() < m_faults.messages.badRecordPercent) {
                world.addRecords({unknownRecord()});
            }
            for (Bytes& tickMessage : world.tick()) {
                // The log line below is written after the faults, so it shows the type and size
                // that leave here and not those the world made. With a chance of 0 for all message
                // faults nothing is drawn and the message passes through as it is.
                Bytes message = applyMessageFaults(std::move(tickMessage), m_faults.messages,
                                                   [this] { return drawPercent(); });
                writeLog("-> world message " + std::to_string(message.size() > 4 ? message[4] : -1) + ", " +
                         std::to_string(message.size()) + " bytes");
                Outgoing out{std::move(message), session.ids, {}};
                std::memcpy(out.to, session.address, sizeof(out.to));
                outgoing.push_back(std::move(out));
            }
        }
    }
    for (const Outgoing& out : outgoing) {
        send(serverFrame(out.ids, kCmdData, out.message), out.to);
    }
    // Counts the messages made, including those that send() then drops, holds or delays through
    // its faults.
    return static_cast<int>(outgoing.size());
}

// Called with the lock held.
WorldScript& TestServer::worldOf(ClientSession& session) {
    // The world is made on first use, and the held hour is read at that moment: a later
    // setDayHour() reaches worlds made after it, not this one. openSession() throws the world
    // away, so a new log-in starts a fresh one.
    if (!session.world) {
        session.world = std::make_unique<WorldScript>(&m_chat);
        session.world->holdHour(m_iDayHour);
    }
    return *session.world;
}

const WorldScript* TestServer::lastWorld() const {
    // The caller must hold the mutex and finish with the pointer before letting go. Null covers
    // both a missing session and a session whose world has not been made; the readers below turn
    // it into an empty set, an empty list or 0.
    auto found = m_Sessions.find(m_lastPeer);
    return found != m_Sessions.end() ? found->second.world.get() : nullptr;
}

void TestServer::addWorldRecords(const std::vector<Bytes>& records) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_Sessions.find(m_lastPeer);
    // No world is created here: records given before the last peer has one are dropped.
    if (found != m_Sessions.end() && found->second.world) {
        found->second.world->addRecords(records);
    }
}

std::set<int32_t> TestServer::worldInView() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const WorldScript* world = lastWorld();
    return world != nullptr ? world->inView() : std::set<int32_t>{};
}

int TestServer::worldTicks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const WorldScript* world = lastWorld();
    return world != nullptr ? world->ticks() : 0;
}

uint32_t TestServer::worldSequence() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const WorldScript* world = lastWorld();
    return world != nullptr ? world->lastSequence() : 0;
}

std::vector<int32_t> TestServer::worldTells() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const WorldScript* world = lastWorld();
    return world != nullptr ? world->scriptedTells() : std::vector<int32_t>{};
}

std::vector<PileRecord> TestServer::worldCorpses() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const WorldScript* world = lastWorld();
    return world != nullptr ? world->corpses() : std::vector<PileRecord>{};
}

// Reads a list such as "drop=20,dup,seed=7" into local copies and stores them only after the last
// item passes, so a bad item leaves both outputs untouched. The result replaces the earlier faults
// and does not add to them: an empty list clears them all and keeps the seed.
bool TestServer::parseFaults(const std::string& list, SendFaults& faults, uint32_t& seed) {
    SendFaults parsed;
    uint32_t parsedSeed = seed;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t equals = item.find('=');
        // Without an equals sign the position is npos and substr() takes the whole item as the
        // name.
        const std::string name = item.substr(0, equals);
        int value = 0;
        if (equals != std::string::npos) {
            const std::string text = item.substr(equals + 1);
            char* end = nullptr;
            const long number = std::strtol(text.c_str(), &end, 10);
            // Empty text needs its own check, since strtol() would read it as 0 and stop at its
            // closing zero. "5x" fails because reading stops at the x. The upper bound keeps the
            // number within an int.
            if (text.empty() || *end != 0 || number < 0 || number > 1000000) {
                return false;
            }
            value = static_cast<int>(number);
        } else if (name != "dup" && name != "silence" && name != "reorder") {
            return false;
        }
        // The value's range is part of the match: "drop=101" fits none of the branches and ends at
        // the refusal below, as "dup=1" does, because the bare words must come without a value.
        if (name == "drop" && value <= 100) {
            parsed.dropPercent = value;
        } else if (name == "every") {
            parsed.dropEvery = value;
        } else if (name == "dup" && equals == std::string::npos) {
            parsed.duplicate = true;
        } else if (name == "delay") {
            parsed.delayMs = value;
        } else if (name == "corrupt") {
            parsed.corruptNext = value;
        } else if (name == "silence" && equals == std::string::npos) {
            parsed.silent = true;
        } else if (name == "reorder" && equals == std::string::npos) {
            parsed.reorder = true;
        } else if (name == "truncate" && value <= 100) {
            parsed.messages.truncatePercent = value;
        } else if (name == "count" && value <= 100) {
            parsed.messages.badCountPercent = value;
        } else if (name == "unknown" && value <= 100) {
            parsed.messages.unknownPercent = value;
        } else if (name == "record" && value <= 100) {
            parsed.messages.badRecordPercent = value;
        } else if (name == "seed") {
            parsedSeed = static_cast<uint32_t>(value);
        } else {
            return false;
        }
    }
    faults = parsed;
    seed = parsedSeed;
    return true;
}

// session() locks and unlocks before send() locks, so the two do not collide. The frame carries
// the ids of the last accepted log-in and goes to m_peer.
bool TestServer::sendData(const Bytes& payload) {
    return send(serverFrame(session(), kCmdData, payload));
}

// A frame must span at least 10 bytes for the client to read it, so a ping, which needs no payload,
// carries one zero byte.
bool TestServer::sendPing() {
    return send(serverFrame(session(), kCmdPing, {0}));
}

int TestServer::pingSessions() {
    std::vector<std::pair<Bytes, std::array<unsigned char, 16>>> pings;
    {
        // The frames and addresses are copied under the mutex and sent after it, since send()
        // locks. Each session gets a ping with its own ids, unlike sendPing(), which uses
        // m_session.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [peer, client] : m_Sessions) {
            std::array<unsigned char, 16> address;
            std::memcpy(address.data(), client.address, address.size());
            pings.emplace_back(serverFrame(client.ids, kCmdPing, {0}), address);
        }
    }
    for (const auto& [ping, address] : pings) {
        send(ping, address.data());
    }
    return static_cast<int>(pings.size());
}

bool TestServer::sendWarning(const std::string& text) {
    return send(warningFrame(session(), Bytes(text.begin(), text.end())));
}

// The server's own session is closed before the frame is sent, so what the client still sends is
// dropped as having no session. m_session is not cleared by that, and the frame below can still
// carry its ids. With one zero byte the frame spans 8 + 1 + 1 = 10 bytes, without it 9.
bool TestServer::endSession(uint8_t command, EndFrame form) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string peer = peerKey(m_peer);
        const auto found = m_Sessions.find(peer);
        // m_peer changes with each log-in attempt but m_session only with an accepted one, so the
        // session found at that address is closed only if it has the ids that the frame will
        // carry.
        if (m_hasPeer && found != m_Sessions.end() && found->second.ids.id == m_session.id &&
            std::memcmp(found->second.ids.key, m_session.key, 4) == 0) {
            writeLog("-> end of session " + std::to_string(command) + " to " + peer);
            closeSession(peer);
        }
    }
    return send(serverFrame(session(), command, form == EndFrame::kTenBytes ? Bytes{0} : Bytes{}));
}

bool TestServer::sendRaw(const Bytes& datagram) {
    return send(datagram);
}

int TestServer::loginAttempts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginAttempts;
}

LoginRequest TestServer::lastLogin() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLogin;
}

std::vector<Bytes> TestServer::receivedData() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int TestServer::pingAnswers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pingAnswers;
}

int TestServer::pingsDelivered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pingsDelivered;
}

int TestServer::logouts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_logouts;
}

int TestServer::badFrames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_badFrames;
}

bool TestServer::peerAddress(sockaddr_in* address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The bytes are copied even before a client has tried to log in; the result says whether they
    // hold a peer's address.
    std::memcpy(address, m_peer, sizeof(sockaddr_in));
    return m_hasPeer;
}

Bytes TestServer::lastLogoutDatagram() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastLogout;
}

// The mutex is not held here, so the condition may call the locking getters. It is tested before
// the deadline is looked at: a time-out of 0 still tests it once, and a condition met during the
// last sleep counts.
bool TestServer::waitUntil(const std::function<bool()>& condition, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TestServer::run() {
    // Larger than the biggest UDP payload, so a datagram is not cut on receipt.
    uint8_t buffer[65536];
    auto silenceCheck = std::chrono::steady_clock::now();
    while (!m_stop) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t n =
            recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A receive that times out returns -1 and falls through, which lets the delayed datagrams
        // and the silence check have their turn on a quiet socket.
        if (n > 0) {
            handleDatagram(buffer, static_cast<size_t>(n), &from, fromLength);
        }
        flushDelayed();
        // Once a second is soon enough for a wait of kSessionTimeout.
        const auto now = std::chrono::steady_clock::now();
        if (now >= silenceCheck) {
            endSilentSessions(now);
            silenceCheck = now + std::chrono::seconds(1);
        }
    }
    // Datagrams that had arrived when the flag was seen are still handled, so the counters and
    // received lists that a caller reads after stop() include them.
    drainQueued(buffer, sizeof(buffer));
}

void TestServer::drainQueued(uint8_t* buffer, size_t size) {
    while (true) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t n =
            recvfrom(m_socket, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // A receive interrupted by a signal is tried again; any other error, such as an empty
        // queue under MSG_DONTWAIT, ends the draining. A result of 0 is an empty datagram and not
        // the end, so the loop goes on after it.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return;
        }
        if (n > 0) {
            handleDatagram(buffer, static_cast<size_t>(n), &from, fromLength);
        }
    }
}

void TestServer::handleDatagram(const uint8_t* data, size_t length, const void* from, unsigned fromLength) {
    // The first two bytes alone mark a log-in, so even a malformed or refused attempt becomes
    // m_peer, where send() without an address delivers the reply. The inner block frees the mutex
    // before handleLogin() takes it.
    if (length >= 2 && data[0] == kFrameMark && data[1] == kClientLogin) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::memcpy(m_peer, from, fromLength < sizeof(m_peer) ? fromLength : sizeof(m_peer));
            m_hasPeer = true;
        }
        handleLogin(data, length, from);
        return;
    }
    handleSessionFrames(data, length, from);
}

// Decides in a fixed order: a malformed frame, then refusalOf(), then the next scripted reply, and
// a default LoginReply when the script is empty. A scripted reply is thus used up only by an
// attempt that passed the first two checks.
void TestServer::handleLogin(const uint8_t* data, size_t length, const void* from) {
    LoginReply reply;
    Session ids; // a refusal's header names no session
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_loginAttempts;
        LoginRequest request;
        if (!parseLogin(data, length, request)) {
            reply = LoginReply::withStatus(kStatusBadLogin);
            writeLog("<- malformed log-in");
        } else {
            m_lastLogin = request;
            writeLog("<- log-in " + std::string(request.texts[0].begin(), request.texts[0].end()) +
                     " version " + std::string(request.texts[2].begin(), request.texts[2].end()));
            if (const uint8_t status = refusalOf(request, from); status != 0) {
                reply = LoginReply::withStatus(status);
            } else if (!m_loginScript.empty()) {
                reply = m_loginScript.front();
                m_loginScript.pop_front();
            }
        }
        // For a reply of several frames, raw lists their statuses and the last one decides: 2 then
        // 0 opens a session, 2 then 21 does not. Raw and silent replies open none.
        const bool accepted =
            reply.kind == LoginReply::Kind::Accept ||
            (reply.kind == LoginReply::Kind::Status && reply.status == 0) ||
            (reply.kind == LoginReply::Kind::Frames && !reply.raw.empty() && reply.raw.back() == 0);
        if (accepted) {
            ids = openSession(from, std::string(request.texts[0].begin(), request.texts[0].end())).ids;
            m_session = ids;
        } else {
            // The address's client gave its session up to log in again.
            closeSession(peerKey(from));
        }
    }
    // Built and sent with the mutex free, as send() locks. An empty result, from a silent reply or
    // a raw one without bytes, sends nothing.
    Bytes datagram = loginReplyDatagram(reply, ids);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        writeLog(reply.kind == LoginReply::Kind::Status ? "-> log-in status " + std::to_string(reply.status)
                                                        : "-> log-in reply");
    }
    if (!datagram.empty()) {
        send(datagram);
    }
}

// Returns the status to refuse with, or 0 to let the log-in go on. The caller holds the mutex and
// has parsed the request, so its three texts are there. The version is compared before the account
// is looked at, so a wrong version is reported even for an account in use.
uint8_t TestServer::refusalOf(const LoginRequest& request, const void* from) {
    const std::string account(request.texts[0].begin(), request.texts[0].end());
    const Bytes version(kClientVersion, kClientVersion + sizeof(kClientVersion) - 1);
    if (request.texts[2] != version) {
        return kStatusBadVersion;
    }
    if (m_pAccountFile && !AccountFile::nameFits(account)) {
        writeLog("   an account name of " + std::to_string(account.size()) +
                 " bytes: its lines would be too long for the accounts file");
        return kStatusBadLogin;
    }
    // A session silent for its time-out has ended, though the loop has not looked yet.
    endSilent(std::chrono::steady_clock::now());
    const std::string peer = peerKey(from);
    for (const auto& [other, session] : m_Sessions) {
        // The sender's own address is left out, so a client that repeats its log-in is not refused
        // because of the session it already has.
        if (other != peer && session.accountName == account) {
            writeLog("   the account is played by the session of " + other);
            return kStatusLoggedIn;
        }
    }
    return 0;
}

// The datagram that answers one log-in attempt; empty for a silent one.
Bytes TestServer::loginReplyDatagram(const LoginReply& reply, const Session& ids) {
    switch (reply.kind) {
    case LoginReply::Kind::Accept:
        return serverFrame(ids, 0, {});
    case LoginReply::Kind::Status:
        // The client finds the frame after a skip or wait frame by the next '7'.
        return serverFrame(isPassingStatus(reply.status) ? kPassingSession : ids, reply.status, {});
    case LoginReply::Kind::Raw:
        return reply.raw;
    case LoginReply::Kind::Frames:
        // Here raw holds one status for each frame, not wire bytes as in the raw reply above.
        return loginReplyFrames(kPassingSession, ids, reply.raw);
    case LoginReply::Kind::Silent:
        break;
    }
    return {};
}

// Whether the next client datagram of the session is read (the receive faults).
bool TestServer::takeInbound() {
    // Every datagram of a session is counted, also one that is then dropped, so with dropEvery = 3
    // the 3rd, 6th and 9th go whatever dropNext did. A draw is taken only when neither rule
    // dropped the datagram and a percentage is set, which keeps the seeded sequence unchanged
    // while that fault is off.
    ++m_iReceived;
    if (m_receiveFaults.dropNext > 0) {
        --m_receiveFaults.dropNext;
        return false;
    }
    if (m_receiveFaults.dropEvery > 0 && m_iReceived % m_receiveFaults.dropEvery == 0) {
        return false;
    }
    return m_receiveFaults.dropPercent <= 0 || drawPercent() >= m_receiveFaults.dropPercent;
}

// Whether a data message is read: false for the step's messages the receive faults still drop.
bool TestServer::takeStep(const Bytes& payload) {
    ClientPacket packet;
    // The count is tested first, so messages are not parsed here while the fault is off. A message
    // that cannot be parsed is let through, and handleData() logs it as malformed.
    if (m_receiveFaults.dropStepCount <= 0 || !parseClientPacket(payload, packet) ||
        packet.stepId != m_receiveFaults.dropStep) {
        return true;
    }
    --m_receiveFaults.dropStepCount;
    writeMessageLog("<- step " + std::to_string(packet.stepId) + " dropped");
    return false;
}

// Reads the frames under the mutex, gathering echoes and answers, and sends them once it is free.
// ids and to are copies, so the answers still reach the client when a log-out in the same datagram
// has closed its session.
void TestServer::handleSessionFrames(const uint8_t* data, size_t length, const void* from) {
    std::vector<ClientFrame> frames;
    bool wellFormed = parseClientDatagram(data, length, frames);
    std::vector<Bytes> echoes;
    std::vector<Bytes> answers;
    unsigned char to[16] = {};
    Session ids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ClientSession* session = findSession(from);
        if (session == nullptr) {
            writeLog("<- " + std::to_string(length) + " bytes from " + peerKey(from) +
                     ", which has no session: dropped");
            return;
        }
        if (!takeInbound()) {
            return;
        }
        // A malformed datagram counts once, and the whole frames read before its broken part are
        // still handled below.
        if (!wellFormed) {
            ++m_badFrames;
        }
        ids = session->ids;
        std::memcpy(to, session->address, sizeof(to));
        const int readings = m_receiveFaults.duplicate ? 2 : 1;
        bool loggedOut = false;
        for (const ClientFrame& frame : frames) {
            // Id and key must both match the session of this address. A frame with other ids is
            // counted as bad and does not refresh heard, so it cannot keep the session from timing
            // out.
            if (frame.sessionId != ids.id || std::memcmp(frame.key, ids.key, 4) != 0) {
                ++m_badFrames;
                continue;
            }
            session->heard = std::chrono::steady_clock::now();
            if (frame.command == kClientData) {
                // The step fault is applied before the doubling: a dropped message uses up one
                // count even when each message is read twice, and it is neither kept nor echoed.
                if (!takeStep(frame.payload)) {
                    continue;
                }
                for (int i = 0; i < readings; ++i) {
                    if (!m_echo) {
                        m_received.push_back(frame.payload);
                    }
                    handleData(frame.payload, *session, answers);
                }
                if (m_echo) {
                    echoes.push_back(frame.payload);
                }
            } else if (frame.command == kClientPingAnswer) {
                ++m_pingAnswers;
            } else if (frame.command == kClientLogout) {
                ++m_logouts;
                m_lastLogout.assign(data, data + length);
                writeLog("<- log-out");
                loggedOut = true;
            } else {
                ++m_badFrames;
            }
        }
        // The session is closed after the loop because session points into the map and later
        // frames of the datagram still use it. m_lastPeer names this sender, since findSession()
        // has just matched it.
        if (loggedOut) {
            closeSession(m_lastPeer);
        }
    }
    for (const Bytes& payload : echoes) {
        sendData(payload);
    }
    for (const Bytes& payload : answers) {
        send(serverFrame(ids, kCmdData, payload), to);
    }
}

TestServer::ClientSession* TestServer::findSession(const void* from) {
    // Datagrams from the same client in a row skip building the text key and searching the map.
    // The comparison takes the raw address bytes, padding included, which works because the
    // receive loops clear the structure first; a mismatch merely falls back to the map.
    if (m_pLastSession != nullptr && std::memcmp(&m_lastAddress, from, sizeof(m_lastAddress)) == 0) {
        return m_pLastSession;
    }
    const std::string peer = peerKey(from);
    const auto found = m_Sessions.find(peer);
    if (found == m_Sessions.end()) {
        return nullptr;
    }
    std::memcpy(&m_lastAddress, from, sizeof(m_lastAddress));
    m_lastPeer = peer;
    m_pLastSession = &found->second;
    return m_pLastSession;
}

// Makes or restarts the session of an address. The same account from the same address keeps its
// ids, so frames that already carry them still match; otherwise new ids are drawn. In both cases
// the scenario, world, combat and known senders start over, while the account's characters are
// shared through m_Accounts and outlive the session.
TestServer::ClientSession& TestServer::openSession(const void* from, const std::string& account) {
    const std::string peer = peerKey(from);
    const auto found = m_Sessions.find(peer);
    // This must be settled before the next line, which adds a session when the address has none.
    const bool again = found != m_Sessions.end() && found->second.accountName == account;
    ClientSession& session = m_Sessions[peer];
    if (!again) {
        session.ids = newSessionIds();
    }
    std::memcpy(session.address, from, sizeof(sockaddr_in));
    std::memcpy(&m_lastAddress, from, sizeof(m_lastAddress));
    m_lastPeer = peer;
    m_pLastSession = &session;
    std::shared_ptr<AccountCharacters>& characters = m_Accounts[account];
    if (!characters) {
        characters = std::make_shared<AccountCharacters>();
    }
    session.accountName = account;
    session.account = characters;
    session.heard = std::chrono::steady_clock::now();
    session.scenario.reset();
    session.world.reset();
    session.combat = WorldCombat();
    session.knownSenders.clear();
    return session;
}

// The ids count up from one that holds a '7': the client reads a frame's header by its offsets, never
// by looking for the delimiter, and must take it as it is. The key is drawn, so that no other sender
// knows it.
Session TestServer::newSessionIds() {
    Session ids;
    ids.id = m_nextSessionId++;
    const uint32_t key = m_keys();
    for (int i = 0; i < 4; ++i) {
        ids.key[i] = static_cast<uint8_t>(key >> (8 * i));
    }
    return ids;
}

// Called with the lock held.
void TestServer::handleData(const Bytes& payload, ClientSession& session, std::vector<Bytes>& answers) {
    ClientPacket packet;
    if (!parseClientPacket(payload, packet)) {
        writeMessageLog("<- malformed message of " + std::to_string(payload.size()) + " bytes");
        return;
    }
    if (!m_echo) {
        m_Packets.push_back(packet);
    }
    writeMessageLog("<- " + describePacket(packet));
    if (packet.kind == ClientPacket::Kind::Chat) {
        logChatLine(packet);
    }
    if (packet.kind == ClientPacket::Kind::Command && packet.stepId == BasicScenario::kCreateStep) {
        writeMessageLog("   " + describeNewCharacter(packet.payload));
    }
    // The party script answers before the scenario check, so it works with the scenario off. It
    // must also run before the lastJoin() and lastInvite() calls further down, which read the
    // codes set here.
    queueAnswers(m_Party.answer(packet), answers);
    if (m_scenario.empty()) {
        return;
    }
    // The scenario is made at the first readable message after a log-in. It shares the account's
    // characters and asks keepAccounts() through the callback whether a change to them may stand.
    if (!session.scenario) {
        session.scenario = std::make_unique<BasicScenario>(session.account);
        session.scenario->keepSlotsWith([this] { return keepAccounts(); });
    }
    // A corpse's pick-up is the world's; every other request the scenario's.
    std::vector<Bytes> pickedUp = session.world ? session.world->answerPickUp(packet) : std::vector<Bytes>{};
    // An empty pick-up result means that the world did not take the packet, so the scenario
    // answers it; a packet is answered by one of the two and not by both.
    queueAnswers(pickedUp.empty() ? session.scenario->answer(packet) : std::move(pickedUp), answers);
    if (packet.kind == ClientPacket::Kind::Chat) {
        relayChatLine(packet, session);
        if (packet.stepId == kSayStep) {
            const std::string said = m_chat.decode(packet.chatText);
            // A say can name a place, and the world is then moved there before the scenario
            // answers the same text. worldOf() makes the world if there is none yet.
            if (const std::optional<demo::Place> place = BasicScenario::sayPlace(said)) {
                worldOf(session).placePlayer(*place);
            }
            queueAnswers(session.scenario->answerSay(said), answers);
        }
    }
    if (packet.kind == ClientPacket::Kind::Request && packet.stepId == WorldScript::kEntryRequest) {
        // Entry makes the world if needed, and it comes after the scenario has answered the same
        // packet. Combat takes the skills of the chosen character now, so a later choice counts
        // from the next entry.
        worldOf(session).playerEntered();
        session.combat.play(session.scenario->chosenSkills());
    }
    if (packet.kind == ClientPacket::Kind::Request && packet.stepId == PartyScript::kAnswerStep) {
        session.scenario->post().joinAnswered(m_Party.lastJoin());
    }
    if (packet.kind == ClientPacket::Kind::Value && packet.stepId == PartyScript::kInviteStep) {
        session.scenario->post().inviteAnswered(packet.value, m_Party.lastInvite());
    }
    if (session.world) {
        // Combat's records are not answers of their own: they are added to the world, whose tick
        // brings them to the client. Packets before the world exists give none.
        session.world->addRecords(session.combat.answer(packet, *session.world));
        // Codes of 0 for both x and z are taken as no position, so such a packet does not move the
        // player; one of them being set is enough.
        if (packet.kind != ClientPacket::Kind::Request && (packet.xCode != 0 || packet.zCode != 0)) {
            session.world->playerReported(reportedPlace(packet));
        }
    }
}

// Called with the lock held.
void TestServer::queueAnswers(std::vector<Bytes> messages, std::vector<Bytes>& answers) {
    for (Bytes& answer : messages) {
        const int type = answer.size() > 4 ? answer[4] : -1;
        // The answer is lost after the scenario or party script has already acted on the request,
        // so the server's state has moved on while the client hears nothing and may ask again.
        // Each loss uses up one count, and answers of other types pass.
        if (m_faults.loseAnswers > 0 && type == m_faults.loseAnswerType) {
            --m_faults.loseAnswers;
            writeMessageLog("-> message " + std::to_string(type) + " lost");
            continue;
        }
        writeMessageLog("-> message " + std::to_string(type) + ", " + std::to_string(answer.size()) +
                        " bytes");
        answers.push_back(std::move(answer));
    }
}

// Called with the lock held: the line as the server's codec reads it, with its sender and channel.
void TestServer::logChatLine(const ClientPacket& packet) {
    const char* channel = packet.stepId == kTellStep    ? "tell"
                          : packet.stepId == kShoutStep ? "shout"
                          : packet.stepId == kSayStep   ? "say"
                                                        : "party";
    std::string line = "   chat " + std::string(channel) + " from " + m_lastPeer;
    if (packet.stepId == kTellStep || packet.stepId == kPartyStep) {
        line += " to " + std::to_string(packet.chatTarget);
    }
    writeMessageLog(line + ": \"" + m_chat.decode(packet.chatText) + "\"");
}

// A tell goes to the session that plays its target, a party line, a say and a shout to every other
// session with a character: tells and party lines in three consecutive reports (119 and 117, each with
// a message id of its own), says and shouts as type 2 messages with the heard step (592 or 576). Before
// the first line of a character reaches a session, that character is made known there (99).
void TestServer::relayChatLine(const ClientPacket& packet, ClientSession& from) {
    // An id of 0 means that the sender has not chosen a character; the line is then not relayed
    // and takes no message id.
    const KnownCharacter sender = from.scenario->chosenCharacter();
    if (sender.id == 0) {
        return;
    }
    // One id serves all receivers of this line and each of its repeats. Says and shouts use up a
    // number too, although they do not carry it.
    const int32_t messageId = m_iRelayedLine++;
    for (auto& [peer, session] : m_Sessions) {
        if (&session == &from || !session.scenario) {
            continue;
        }
        const int32_t character = session.scenario->chosenCharacter().id;
        if (character == 0 || (packet.stepId == kTellStep && character != packet.chatTarget)) {
            continue;
        }
        WorldScript& world = worldOf(session);
        // insert() reports true only for a sender new to this session, and the naming record is
        // added ahead of the line that needs it. openSession() clears the set, so a client that
        // logs in again is told the names again.
        if (session.knownSenders.insert(sender.id).second) {
            world.addRepeated(knownCharacterRecord(sender), 1);
        }
        if (packet.stepId == kTellStep) {
            world.addRepeated(tellLineRecord(sender.id, messageId, packet.chatText));
        } else if (packet.stepId == kPartyStep) {
            world.addRepeated(partyLineRecord(sender.id, messageId, packet.chatText));
        } else {
            world.addHeardLine(packet.stepId == kSayStep ? kHeardSayStep : kHeardShoutStep, sender.id,
                               packet.chatText);
        }
        writeMessageLog("   relayed to " + peer + " (" + std::to_string(character) + ")");
    }
}

void TestServer::scriptParty(std::deque<uint8_t> inviteCodes, std::deque<uint8_t> joinCodes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_Party.scriptInvites(std::move(inviteCodes));
    m_Party.scriptJoins(std::move(joinCodes));
}

// The one way out for frames, and the place of the send faults. True means that there was an
// address, not that the datagram was sent: silent, dropped, held and delayed ones return true as
// well. Without an address it goes to m_peer. Dropped datagrams still count in m_iSent, so
// dropEvery = 4 takes every fourth one asked for.
bool TestServer::send(Bytes datagram, const void* to) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hasPeer && to == nullptr) {
        return false;
    }
    unsigned char address[16];
    std::memcpy(address, to != nullptr ? to : m_peer, sizeof(address));
    ++m_iSent;
    if (m_faults.silent) {
        return true;
    }
    if (m_faults.dropNext > 0) {
        --m_faults.dropNext;
        return true;
    }
    if ((m_faults.dropEvery > 0 && m_iSent % m_faults.dropEvery == 0) ||
        (m_faults.dropPercent > 0 && drawPercent() < m_faults.dropPercent)) {
        return true;
    }
    if (m_faults.corruptNext > 0 && !datagram.empty()) {
        --m_faults.corruptNext;
        // A frame ends with the mark 0x37, which becomes 0x37 ^ 0x5A = 0x6D, so the client finds
        // no closing mark at the end.
        datagram.back() ^= 0x5A;
    }
    int copies = m_faults.duplicate ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        // A delay goes before reordering, so nothing is held while a delay is set. Reordering
        // holds one datagram until the next is sent: A, B, C, D leave as B, A, D, C, and a last
        // odd one waits for a later send. With duplication on, the first copy is held and the
        // second releases it.
        if (m_faults.delayMs > 0) {
            Delayed delayed{
                std::chrono::steady_clock::now() + std::chrono::milliseconds(m_faults.delayMs), datagram, {}};
            std::memcpy(delayed.to, address, sizeof(address));
            m_delayed.push_back(std::move(delayed));
        } else if (m_faults.reorder && !m_held) {
            m_held = Delayed{{}, datagram, {}};
            std::memcpy(m_held->to, address, sizeof(address));
        } else {
            transmit(datagram, address);
            if (m_held) {
                transmit(m_held->datagram, m_held->to);
                m_held.reset();
            }
        }
    }
    return true;
}

// Called with the lock held.
void TestServer::transmit(const Bytes& datagram, const unsigned char* to) {
    // Counted past the faults: a dropped ping is not counted and a doubled one counts twice. The
    // command is read at the first frame's offset, so only a datagram that opens with a ping
    // counts.
    if (datagram.size() > kCommandByte && datagram[kCommandByte] == kCmdPing) {
        ++m_pingsDelivered;
    }
    sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(to),
           sizeof(sockaddr_in));
}

void TestServer::flushDelayed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto now = std::chrono::steady_clock::now();
    // The queue is in the order of sending, so the check stops at the first datagram not yet due.
    // transmit() is used in place of send(), which would lock again and apply the faults a second
    // time.
    while (!m_delayed.empty() && m_delayed.front().due <= now) {
        transmit(m_delayed.front().datagram, m_delayed.front().to);
        m_delayed.pop_front();
    }
}

} // namespace testserver
