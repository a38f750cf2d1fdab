#pragma once
// A scripted HTTP server on loopback for the tests: each connection reads one request and answers
// with the script's bytes, then closes, or stalls until released or destroyed.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    struct Script {
        std::string response;     // sent as soon as the request's headers are in
        bool stallAfter = false;  // keep the connection open without sending more
        bool stallBefore = false; // stall without answering at all
    };

    explicit LoopbackHttpServer(Script script);
    ~LoopbackHttpServer();

    uint16_t port() const { return m_port; }
    std::string url(const std::string& path) const;
    // Lets stalled connections finish (send the rest of nothing and close).
    void release();

    std::vector<std::string> requests();
    int connections();

private:
    void serve();
    void answer(int client);

    Script m_script;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releasedFlag = false;
    bool m_stopping = false;
    std::vector<std::string> m_requests;
    int m_connections = 0;
};
