#include "net/GameClient.h"

#include "engine/Log.h"
#include "net/LoginReply.h"
#include "net/ServerWarning.h"
#include "platform/sys/SysClock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

using namespace winsock;

namespace {

constexpr int LOGIN_TRIES = 10;
constexpr DWORD SILENCE_TIMEOUT_MS = 40000;
constexpr uint8_t CMD_WARNING = 111;
constexpr uint8_t CMD_END_SESSION_1 = 112;
constexpr uint8_t CMD_END_SESSION_2 = 113;
constexpr int LOGOUT_FRAME_SIZE = 20;
constexpr int MAX_WARNING_LENGTH = 127;
// A server frame's header (mark, session id, key, command), then its payload and closing mark.
constexpr int FRAME_HEADER_SIZE = 8;
constexpr int SESSION_END_FRAME_SIZE = 9;
constexpr int MIN_FRAME_SIZE = 10;
// While the full ring drops messages, a line about them at most this often.
constexpr uint32_t DROP_LINE_INTERVAL_MS = 1000;

// The fewest bytes the frame may have: the end-of-session commands are frames of nine bytes (the
// header and the closing mark), which a server may send in a datagram of their own; every other frame
// has ten at least.
int minimumFrameSize(const uint8_t* frame, int remaining) {
    if (remaining >= FRAME_HEADER_SIZE && (frame[7] == CMD_END_SESSION_1 || frame[7] == CMD_END_SESSION_2)) {
        return SESSION_END_FRAME_SIZE;
    }
    return MIN_FRAME_SIZE;
}

// The log-in frame: its mark, a zero, the stuffed log-in name, password and version, each with its
// terminating zero, and the closing mark. It holds the password, so it is built in one buffer reserved
// up front (stuffing at most doubles a text): no copy is made on the way and none is given back
// unwiped; the buffer is wiped when the frame goes.
class LoginFrame {
public:
    LoginFrame(const char* login, const char* password, const char* version)
        : m_Bytes(2 + stuffedRoom(login) + stuffedRoom(password) + stuffedRoom(version) + 1) {
        m_Bytes[m_iSize++] = FRAME_MARK;
        m_Bytes[m_iSize++] = 0;
        appendStuffedText(login);
        appendStuffedText(password);
        appendStuffedText(version);
        m_Bytes[m_iSize++] = FRAME_MARK;
    }
    ~LoginFrame() { explicit_bzero(m_Bytes.data(), m_Bytes.size()); }
    LoginFrame(const LoginFrame&) = delete;
    LoginFrame& operator=(const LoginFrame&) = delete;

    const uint8_t* Data() const { return m_Bytes.data(); }
    int Size() const { return static_cast<int>(m_iSize); }

private:
    static size_t stuffedRoom(const char* text) { return 2 * (std::strlen(text) + 1); }

    // Stuffs the text and its terminating zero straight into the frame.
    void appendStuffedText(const char* text) {
        int length = static_cast<int>(std::strlen(text) + 1);
        escapeFrameBytes(m_Bytes.data() + m_iSize, reinterpret_cast<const uint8_t*>(text), &length);
        m_iSize += static_cast<size_t>(length);
    }

    std::vector<uint8_t> m_Bytes;
    size_t m_iSize = 0;
};

} // namespace

GameClient::GameClient() {
    m_bConnected = 0;
}

GameClient::~GameClient() {
    Disconnect();
}

int GameClient::Connect(const char* server, int port, const char* login, const char* password,
                        const char* version, int timeoutMs) {
    int opened = openSocket(server, port);
    if (opened != 0) {
        return opened;
    }
    int result = -2;
    bool accepted = false;
    {
        const LoginFrame loginFrame(login, password, version);
        for (int attempt = 0; attempt < LOGIN_TRIES && !accepted && result == -2; ++attempt) {
            result = tryLogin(loginFrame.Data(), loginFrame.Size(), timeoutMs, &accepted);
        }
    }
    if (!accepted) {
        releaseLibrary();
        return result;
    }
    return startReader();
}

// Clears the ring, marks the session up and starts the reader thread; -1 (no thread, no session)
// when its stop event or the thread cannot be made.
int GameClient::startReader() {
    {
        std::lock_guard<std::mutex> lock(m_hReadingSemaphore);
        std::memset(m_awLength, 0, sizeof(m_awLength));
        m_byReadIndex = 0;
        m_byWriteIndex = 0;
        m_iWaiting = 0;
        m_iDropped = 0;
    }
    m_bDropLineWritten = false;
    m_hStopEvent = WSACreateEvent();
    if (m_hStopEvent == WSA_INVALID_EVENT) {
        std::fprintf(stderr, "Error during WSACreateEvent(): %d\n", WSAGetLastError());
        releaseLibrary();
        return -1;
    }
    m_iDisconnectReason = 0;
    m_bConnected = 1;
    try {
        m_hThread = std::thread([this] { ReaderThread(); });
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "Reader thread not started: %s\n", error.what());
        m_bConnected = 0;
        WSACloseEvent(m_hStopEvent);
        m_hStopEvent = nullptr;
        releaseLibrary();
        return -1;
    }
    return 0;
}

int GameClient::openSocket(const char* server, int port) {
    int error = WSAStartup(MAKEWORD(2, 2), &m_wsaData);
    if (error != 0) {
        std::fprintf(stderr, "WSAStartup failed with error %d\n", error);
        return -1;
    }
    m_bLibraryStarted = true;
    std::memset(&m_serverAddr, 0, sizeof(m_serverAddr));
    m_serverAddr.sin_family = AF_INET;
    m_serverAddr.sin_port = htons(static_cast<uint16_t>(port));
    if (server && std::isalpha(static_cast<unsigned char>(server[0]))) {
        hostent* host = winsock::gethostbyname(server);
        if (!host || host->h_length != 4 || !host->h_addr_list[0]) {
            std::fprintf(stderr, "Client: Cannot resolve address [%s]: Error %d\n", server,
                         WSAGetLastError());
            releaseLibrary();
            return -1;
        }
        std::memcpy(&m_serverAddr.sin_addr, host->h_addr_list[0], 4);
    } else if (!server || inet_pton(AF_INET, server, &m_serverAddr.sin_addr) != 1) {
        std::fprintf(stderr, "Client: Cannot resolve address [%s]: Error %d\n", server ? server : "", 0);
        releaseLibrary();
        return -1;
    }
    m_socket = winsock::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket == INVALID_SOCKET ||
        winsock::connect(m_socket, reinterpret_cast<const sockaddr*>(&m_serverAddr), sizeof(m_serverAddr)) ==
            SOCKET_ERROR) {
        std::fprintf(stderr, "connect() [out] failed: %d\n", WSAGetLastError());
        releaseLibrary();
        return -1;
    }
    return 0;
}

// One try: send the log-in frame and read replies until accepted, refused, or the try's time is up.
// Returns -2 when the next try should follow, else the final result.
int GameClient::tryLogin(const uint8_t* loginFrame, int size, int timeoutMs, bool* accepted) {
    const uint32_t deadline = timeGetTime() + static_cast<uint32_t>(timeoutMs);
    if (winsock::send(m_socket, reinterpret_cast<const char*>(loginFrame), size, 0) == SOCKET_ERROR) {
        std::fprintf(stderr, "send() failed: error %d\n", WSAGetLastError());
        return -1;
    }
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT || WSAEventSelect(m_socket, event, FD_READ) == SOCKET_ERROR) {
        logDebug("WSAEventSelect() failed: error %d\n", WSAGetLastError());
        if (event != WSA_INVALID_EVENT) {
            WSACloseEvent(event);
        }
        return -1;
    }
    int result = readLoginReplies(event, deadline, accepted);
    if (*accepted) {
        if (!WSACloseEvent(event)) {
            logDebug("Error during WSACloseEvent(): %d\n", WSAGetLastError());
            *accepted = false;
            return -1;
        }
        return 0;
    }
    WSACloseEvent(event);
    return result;
}

// Waits for reply datagrams until the deadline and scans each; -2 when the try ends without a result.
int GameClient::readLoginReplies(WSAEVENT event, uint32_t deadline, bool* accepted) {
    for (;;) {
        // Every wait gets only the try's time left, so that skip and wait datagrams cannot stretch it.
        const int32_t left = static_cast<int32_t>(deadline - timeGetTime());
        DWORD waited = left > 0 ? WSAWaitForMultipleEvents(1, &event, FALSE, static_cast<DWORD>(left), FALSE)
                                : WSA_WAIT_TIMEOUT;
        if (waited == WSA_WAIT_TIMEOUT) {
            logDebug("Nie otrzymalem pakietu od serwera, ponawiam probe!\n");
            return -2;
        }
        if (waited != WSA_WAIT_EVENT_0) {
            logDebug("Burak jakis!: %d\n", WSAGetLastError());
            return -2;
        }
        uint8_t reply[MAX_MESSAGE_SIZE];
        int received = winsock::recv(m_socket, reinterpret_cast<char*>(reply), sizeof(reply), 0);
        if (received == 0) {
            return -2;
        }
        if (received == SOCKET_ERROR) {
            logDebug("Error during recv(): %d", WSAGetLastError());
            return -1;
        }
        LoginReplyScan scan = scanLoginReply(reply, received);
        for (int i = 0; i < scan.waitFrames && m_newsHandler; ++i) {
            m_newsHandler("Please wait, trying to log in\n");
        }
        if (scan.skipFrames > 0) {
            WSAResetEvent(event);
        }
        switch (scan.outcome) {
        case LoginReplyOutcome::WaitMore:
            continue;
        case LoginReplyOutcome::Accepted:
            m_wSessionId = scan.sessionId;
            std::memcpy(m_dwKey, scan.key, 4);
            *accepted = true;
            return 0;
        case LoginReplyOutcome::Finished:
            return scan.result;
        case LoginReplyOutcome::TryOver:
            return -2;
        }
        return -2;
    }
}

void GameClient::ReaderThread() {
    WSAEVENT socketEvent = WSACreateEvent();
    if (socketEvent == WSA_INVALID_EVENT) {
        std::fprintf(stderr, "Error during WSACreateEvent(): %d\n", WSAGetLastError());
        m_bConnected = 0;
        return;
    }
    while (WSAEventSelect(m_socket, socketEvent, FD_READ) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        std::fprintf(stderr, "WSAEventSelect() failed: error %d\n", error);
        if (error != WSAEINPROGRESS) {
            m_bConnected = 0;
        }
        if (WSAWaitForMultipleEvents(1, &m_hStopEvent, FALSE, 100, FALSE) != WSA_WAIT_TIMEOUT) {
            WSACloseEvent(socketEvent);
            return;
        }
    }
    waitForData(socketEvent);
    WSAEventSelect(m_socket, nullptr, 0);
    WSACloseEvent(socketEvent);
    wakeWaiters();
}

void GameClient::waitForData(WSAEVENT socketEvent) {
    WSAEVENT events[2] = {socketEvent, m_hStopEvent};
    uint8_t datagram[MAX_MESSAGE_SIZE];
    for (;;) {
        DWORD waited = WSAWaitForMultipleEvents(2, events, FALSE, SILENCE_TIMEOUT_MS, FALSE);
        if (waited == WSA_WAIT_EVENT_0 + 1) {
            return;
        }
        if (waited == WSA_WAIT_TIMEOUT) {
            std::printf("Timeout occurs!\n");
            std::fflush(stdout);
            m_bConnected = 0;
            return;
        }
        if (waited != WSA_WAIT_EVENT_0) {
            // A wait that fails would fail again at once: the session ends instead of spinning.
            std::fprintf(stderr, "Error during WSAWaitForMultipleEvents(): %d\n", WSAGetLastError());
            m_bConnected = 0;
            return;
        }
        int received = winsock::recv(m_socket, reinterpret_cast<char*>(datagram), sizeof(datagram), 0);
        if (received == SOCKET_ERROR) {
            int error = WSAGetLastError();
            std::fprintf(stderr, "Error during recv(): %d: probably connection is broken\n", error);
            logDebug("Error during recv(): %d: probably connection is broken\n", error);
            if (error != WSAEMSGSIZE && error != WSAEWOULDBLOCK && error != WSAEINTR) {
                m_bConnected = 0;
            }
            continue;
        }
        if (received > 0) {
            HandleDatagram(datagram, received);
        }
    }
}

void GameClient::HandleDatagram(const uint8_t* data, int length) {
    int pos = 0;
    while (pos < length) {
        const uint8_t* frame = data + pos;
        int remaining = length - pos;
        if (remaining < minimumFrameSize(frame, remaining) || frame[0] != FRAME_MARK) {
            std::fprintf(stderr, "Bad packet!\n");
            return;
        }
        if (frame[1] != (m_wSessionId >> 8) || frame[2] != (m_wSessionId & 0xFF)) {
            std::fprintf(stderr, "Bad packet: bad offset\n");
            return;
        }
        if (std::memcmp(frame + 3, m_dwKey, 4) != 0) {
            std::fprintf(stderr, "Bad packet: bad seq\n");
            return;
        }
        int payloadEnd = findFrameMark(frame, 8, remaining);
        if (payloadEnd < 0) {
            std::fprintf(stderr, "Bad packet: end lack\n");
            return;
        }
        int consumed = handleFrame(frame, remaining, payloadEnd);
        if (consumed <= 0) {
            return;
        }
        pos += consumed;
    }
}

// Handles one checked frame; returns the bytes it takes, or 0 to drop the rest of the datagram.
int GameClient::handleFrame(const uint8_t* frame, int remaining, int payloadEnd) {
    switch (frame[7]) {
    case CMD_DATA:
        storeMessage(frame + 8, payloadEnd - 8);
        return payloadEnd + 1;
    case CMD_PING:
        std::fprintf(stderr, "Ping request\n");
        Send(nullptr, 0, CMD_PING);
        return payloadEnd + 1;
    case CMD_WARNING:
        return storeWarning(frame, remaining) ? frame[8] + 10 : 0;
    case CMD_END_SESSION_1:
    case CMD_END_SESSION_2:
        m_iDisconnectReason = frame[7] == CMD_END_SESSION_1 ? 1 : 2;
        m_bConnected = 0;
        wakeWaiters();
        return SESSION_END_FRAME_SIZE;
    default:
        std::fprintf(stderr, "Unrecognize packet command\n");
        return 0;
    }
}

void GameClient::storeMessage(const uint8_t* wire, int length) {
    uint8_t message[MAX_MESSAGE_SIZE];
    int messageLength = length;
    unescapeFrameBytes(wire, message, &messageLength);
    if (messageLength == 0) {
        // A length of 0 marks a free slot: an empty message would stall the ring.
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_hReadingSemaphore);
        if (m_byWriteIndex == m_byReadIndex && m_awLength[m_byWriteIndex] != 0) {
            // Full: the oldest message makes way, so the count stays; the drop is counted for the log.
            m_byReadIndex = (m_byReadIndex + 1) & (RING_SLOTS - 1);
            ++m_iDropped;
        } else {
            ++m_iWaiting;
        }
        std::memcpy(m_aSlots[m_byWriteIndex], message, static_cast<size_t>(messageLength));
        m_awLength[m_byWriteIndex] = static_cast<uint16_t>(messageLength);
        m_byWriteIndex = (m_byWriteIndex + 1) & (RING_SLOTS - 1);
    }
    m_MessageStored.notify_all();
    // Buffered like any standard output: a flush a message would cost the reader a system call each.
    std::printf("Receive message!\n");
}

// False for a refused warning frame, which drops the rest of its datagram like any malformed frame.
bool GameClient::storeWarning(const uint8_t* frame, int remaining) {
    int n = frame[8];
    if (n > MAX_WARNING_LENGTH || n + 10 > remaining || frame[9 + n] != FRAME_MARK) {
        std::fprintf(stderr, "Bad packet: warning length %d\n", n);
        return false;
    }
    std::lock_guard<std::mutex> lock(g_hServerWarningLock);
    int length = n;
    unescapeFrameBytes(frame + 9, reinterpret_cast<uint8_t*>(g_szServerWarning), &length);
    g_szServerWarning[length] = 0;
    g_cServerWarningLength = static_cast<uint8_t>(length);
    return true;
}

int GameClient::Send(const uint8_t* payload, int length, uint8_t command) {
    if (!IsConnected()) {
        return 0;
    }
    if (length > MAX_SEND_PAYLOAD) {
        length = MAX_SEND_PAYLOAD;
    }
    uint8_t frame[9 + 2 * MAX_SEND_PAYLOAD];
    frame[0] = FRAME_MARK;
    frame[1] = command;
    frame[2] = static_cast<uint8_t>(m_wSessionId >> 8);
    frame[3] = static_cast<uint8_t>(m_wSessionId & 0xFF);
    std::memcpy(frame + 4, m_dwKey, 4);
    int stuffed = length > 0 ? length : 0;
    if (stuffed > 0) {
        escapeFrameBytes(frame + 8, payload, &stuffed);
    }
    frame[8 + stuffed] = FRAME_MARK;
    if (winsock::send(m_socket, reinterpret_cast<const char*>(frame), 9 + stuffed, 0) == SOCKET_ERROR) {
        std::fprintf(stderr, "send() failer: error %d\n", WSAGetLastError());
        return -1;
    }
    return 0;
}

int GameClient::Receive(const uint8_t** message, uint16_t* length) {
    logDroppedMessages();
    if (m_iWaiting.load() == 0) {
        return 1;
    }
    std::lock_guard<std::mutex> lock(m_hReadingSemaphore);
    uint16_t waiting = m_awLength[m_byReadIndex];
    if (waiting == 0) {
        return 1;
    }
    std::memcpy(m_aReceived, m_aSlots[m_byReadIndex], waiting);
    m_awLength[m_byReadIndex] = 0;
    m_byReadIndex = (m_byReadIndex + 1) & (RING_SLOTS - 1);
    --m_iWaiting;
    *message = m_aReceived;
    *length = waiting;
    return 0;
}

bool GameClient::WaitForMessage(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_hReadingSemaphore);
    m_MessageStored.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return m_iWaiting.load() != 0 || !IsConnected(); });
    return m_iWaiting.load() != 0;
}

// A flood, or a frame too slow to take the messages, shows in the log: the first drop at once, then one
// line a second while drops go on, each with the count since the line before.
void GameClient::logDroppedMessages() {
    if (m_iDropped.load() == 0) {
        return;
    }
    const uint32_t now = timeGetTime();
    if (m_bDropLineWritten && now - m_dwDropLineTime < DROP_LINE_INTERVAL_MS) {
        return;
    }
    logDebug("Game client: the ring of %d received messages was full: %d dropped\n", RING_SLOTS,
             m_iDropped.exchange(0));
    m_dwDropLineTime = now;
    m_bDropLineWritten = true;
}

void GameClient::wakeWaiters() {
    // Taking the lock orders the change of the session's state before any waiter's next look at it.
    { const std::lock_guard<std::mutex> lock(m_hReadingSemaphore); }
    m_MessageStored.notify_all();
}

void GameClient::ScrubReceived(int length) {
    const int count = std::clamp(length + 5, 0, MAX_MESSAGE_SIZE);
    std::memset(m_aReceived, 0xA5, static_cast<size_t>(count));
}

int GameClient::Disconnect() {
    return Logout();
}

int GameClient::Logout() {
    int result = 0;
    if (m_bConnected.exchange(0) != 0) {
        uint8_t frame[LOGOUT_FRAME_SIZE] = {};
        frame[0] = FRAME_MARK;
        frame[1] = CMD_LOGOUT;
        frame[2] = static_cast<uint8_t>(m_wSessionId >> 8);
        frame[3] = static_cast<uint8_t>(m_wSessionId & 0xFF);
        std::memcpy(frame + 4, m_dwKey, 4);
        frame[LOGOUT_FRAME_SIZE - 1] = FRAME_MARK;
        if (winsock::send(m_socket, reinterpret_cast<const char*>(frame), LOGOUT_FRAME_SIZE, 0) ==
            SOCKET_ERROR) {
            std::fprintf(stderr, "send() failer: error %d\n", WSAGetLastError());
            result = -1;
        }
    }
    if (m_hThread.joinable()) {
        WSASetEvent(m_hStopEvent);
        m_hThread.join();
    }
    if (m_hStopEvent) {
        WSACloseEvent(m_hStopEvent);
        m_hStopEvent = nullptr;
    }
    releaseLibrary();
    return result;
}

void GameClient::releaseLibrary() {
    if (m_socket != INVALID_SOCKET) {
        winsock::closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    if (m_bLibraryStarted) {
        WSACleanup();
        m_bLibraryStarted = false;
    }
}
