/*
 * Runs one background thread that accepts loopback connections and answers them one at a time from
 * the script. The mutex guards the request log, the counter and the two flags, which the test's
 * thread shares with the server's.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackHttpServer::LoopbackHttpServer(Script script) : m_script(std::move(script)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_listener, 8);
    // The port was left at zero, so the system picked a free one; it is read back here for url().
    socklen_t length = sizeof(address);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because serve() needs the listening socket.
    m_thread = std::thread([this] { serve(); });
}

// Both flags are needed: one ends the loop, the other frees a stalled connection, on which join
// would wait forever. The listener is closed only after the thread has stopped polling it.
LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_releasedFlag = true;
    }
    m_released.notify_all();
    m_thread.join();
    ::close(m_listener);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is never reset, so later connections do not stall either.
        m_releasedFlag = true;
    }
    m_released.notify_all();
}

std::vector<std::string> LoopbackHttpServer::requests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int LoopbackHttpServer::connections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

void LoopbackHttpServer::serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                return;
            }
        }
        pollfd listener{m_listener, POLLIN, 0};
        // The short wait bounds how long a stop goes unnoticed.
        if (::poll(&listener, 1, 20) <= 0) {
            continue;
        }
        int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

void LoopbackHttpServer::answer(int client) {
    std::string request;
    char buffer[1024];
    // A request can arrive in pieces, so reading goes on until the blank line, a closed
    // connection, an error or the size limit.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
    {
        // Logged before answering, so a client that has its response finds its request recorded.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        ++m_connections;
    }
    if (!m_script.stallBefore) {
        ::send(client, m_script.response.data(), m_script.response.size(), MSG_NOSIGNAL);
    }
    if (m_script.stallAfter || m_script.stallBefore) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a release that came before the wait.
        m_released.wait(lock, [this] { return m_releasedFlag; });
    }
}
