#pragma once
// The connection to the game server: one connected UDP socket, the log-in exchange on the calling
// thread, then a reader thread that answers pings, takes warnings and end-of-session commands and
// queues data messages in a ring of 16 that the main thread drains once per frame. A caller that has
// nothing to do until a message comes sleeps in WaitForMessage, woken by the reader thread, rather than
// polling Receive: a polling thread loses its processor on a busy machine and gets it back only at its
// next turn, long after the message came.

#include "net/FrameCodec.h"
#include "platform/net/WinSock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

constexpr int GAME_SERVER_PORT = 2001;
constexpr int RING_SLOTS = 16;
// The longest payload one command frame carries.
constexpr int MAX_SEND_PAYLOAD = 4087;

// Commands of the client's frames.
constexpr uint8_t CMD_DATA = 2;
constexpr uint8_t CMD_PING = 7;
constexpr uint8_t CMD_LOGOUT = 32;

class GameClient {
public:
    GameClient();
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    // 0 logged in; -1 a socket, address, send, receive or event failure or a malformed reply; -2 no
    // acceptance after ten tries; otherwise the server's refusal status (a signed byte). Each try
    // lasts at most the time-out, whatever the server sends meanwhile.
    int Connect(const char* server, int port, const char* login, const char* password, const char* version,
                int timeoutMs);
    // Frames and sends one message: 0 when sent or when not connected, -1 when the send fails.
    int Send(const uint8_t* payload, int length, uint8_t command);
    // 0 with the oldest waiting message (valid until the next call), 1 when none waits. While the full
    // ring drops messages, one call a second writes a line with the count dropped since the last line.
    int Receive(const uint8_t** message, uint16_t* length);
    // Sleeps until a message waits in the ring, the session ends or the time is up; true when a
    // message waits.
    bool WaitForMessage(int timeoutMs);
    // Overwrites the message Receive handed out with 0xA5: its length plus five bytes, never past the
    // end of its buffer.
    void ScrubReceived(int length);
    int Disconnect();

    bool IsConnected() const { return m_bConnected.load() != 0; }
    int GetDisconnectReason() const { return m_iDisconnectReason.load(); }

    // The reader thread's handling of one received datagram (public for the fuzz target).
    void HandleDatagram(const uint8_t* data, int length);

    // Receives the text shown while the server asks the client to wait during log-in.
    void SetNewsHandler(std::function<void(const char*)> handler) { m_newsHandler = std::move(handler); }

private:
    int Logout();
    int openSocket(const char* server, int port);
    void releaseLibrary();
    int tryLogin(const uint8_t* loginFrame, int size, int timeoutMs, bool* accepted);
    int readLoginReplies(winsock::WSAEVENT event, uint32_t deadline, bool* accepted);
    int startReader();
    void ReaderThread();
    void waitForData(winsock::WSAEVENT socketEvent);
    int handleFrame(const uint8_t* data, int remaining, int payloadEnd);
    void storeMessage(const uint8_t* wire, int length);
    bool storeWarning(const uint8_t* data, int remaining);
    // Wakes the callers of WaitForMessage after the session ended.
    void wakeWaiters();
    // The line about the messages the full ring dropped, at most one a second (Receive's thread).
    void logDroppedMessages();

    winsock::WSADATA m_wsaData{};
    bool m_bLibraryStarted = false;
    std::thread m_hThread;
    winsock::WSAEVENT m_hStopEvent = nullptr;
    winsock::SOCKET m_socket = winsock::INVALID_SOCKET;
    sockaddr_in m_serverAddr{};
    uint8_t m_dwKey[4] = {};
    uint16_t m_wSessionId = 0;
    std::atomic<uint8_t> m_bConnected{0};
    std::atomic<int32_t> m_iDisconnectReason{0};

    std::mutex m_hReadingSemaphore;
    // Signalled by the reader thread when it stores a message or the session ends.
    std::condition_variable m_MessageStored;
    uint16_t m_awLength[RING_SLOTS] = {};
    uint8_t m_aSlots[RING_SLOTS][MAX_MESSAGE_SIZE] = {};
    uint8_t m_byReadIndex = 0;
    uint8_t m_byWriteIndex = 0;
    // Messages in the ring, changed under the lock: Receive looks at it first and takes the lock only
    // when there is something, so that polling an empty ring does not contend with the reader thread.
    std::atomic<int> m_iWaiting{0};
    // The message handed out by Receive: a copy, so the reader thread can refill its slot at once.
    uint8_t m_aReceived[MAX_MESSAGE_SIZE] = {};
    // The messages the full ring dropped since the last line about them: the reader thread counts them,
    // Receive's thread writes the line and takes the count, outside the ring's lock.
    std::atomic<int> m_iDropped{0};
    // When the last line about dropped messages was written (timeGetTime), once one was.
    uint32_t m_dwDropLineTime = 0;
    bool m_bDropLineWritten = false;

    std::function<void(const char*)> m_newsHandler;
};
