/*
 * Serves scripted HTTP answers from one background thread. start opens the listener and launches
 * serve, which accepts a client, lets answer read, record and reply, and then closes the
 * connection. The setters and getters for the text, the reply and the records run on other threads
 * and share that state under m_mutex. m_wake ends a stalled answer on release or stop.
 */
#include "tools/testserver/HttpResponder.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

namespace {

// Stopping does not interrupt a poll, so this timeout bounds how long a waiting thread takes to
// notice m_stopping.
constexpr int kPollMs = 20;
constexpr size_t kMaxHead = 16 * 1024;

std::string head(const char* status, const std::string& headers) {
    return std::string("HTTP/1.1 ") + status + "\r\n" + headers + "Connection: close\r\n\r\n";
}

std::string lengthHeader(size_t length) {
    return "Content-Length: " + std::to_string(length) + "\r\n";
}

void sendAll(int client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that could end the process.
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

} // namespace

HttpResponder::HttpResponder(std::string address, uint16_t port)
    : m_address(std::move(address)), m_port(port) {}

HttpResponder::~HttpResponder() {
    // Destroying a thread object that is still joinable would terminate the program.
    stop();
}

bool HttpResponder::start() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(m_port);
    const int reuse = 1;
    socklen_t length = sizeof(where);
    // The chain stops at the first failure and its order matters: the address option must precede
    // bind, and getsockname can report the port only after it.
    if (m_listener < 0 || ::inet_pton(AF_INET, m_address.c_str(), &where.sin_addr) != 1 ||
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        std::fprintf(stderr, "testserver: cannot listen for HTTP on %s:%u\n", m_address.c_str(),
                     static_cast<unsigned>(m_port));
        if (m_listener >= 0) {
            ::close(m_listener);
            m_listener = -1;
        }
        return false;
    }
    // With port 0 the system has chosen one, and getsockname has written it into where. It is
    // stored before the thread starts.
    m_port = ntohs(where.sin_port);
    // Cleared before the thread starts, so that serve does not return at once after an earlier
    // stop.
    m_stopping = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void HttpResponder::stop() {
    {
        // Changing the flag under the lock keeps a stalled answer from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Closed only after the join, because serve uses the descriptor without a lock.
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void HttpResponder::setText(std::string text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text = std::move(text);
}

void HttpResponder::setReply(HttpReply reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reply = reply;
    // Arms the next stalling answer again after an earlier release.
    m_released = false;
}

void HttpResponder::release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag stays set until the next setReply, so until then later stalling answers end at
        // once too.
        m_released = true;
    }
    m_wake.notify_all();
}

std::string HttpResponder::hostAndPort() const {
    return m_address + ":" + std::to_string(m_port);
}

std::vector<std::string> HttpResponder::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int HttpResponder::stalled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stalled;
}

void HttpResponder::serve() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                return;
            }
        }
        pollfd listener{m_listener, POLLIN, 0};
        if (::poll(&listener, 1, kPollMs) <= 0) {
            continue;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

bool HttpResponder::readHead(int client, std::string& request) {
    char buffer[1024];
    // Searches the whole buffer each time, since the blank line that ends the head can be split
    // between two reads.
    while (request.find("\r\n\r\n") == std::string::npos) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A head that grows past the limit without its blank line is dropped: the connection
            // closes with no answer and no record.
            if (m_stopping || request.size() > kMaxHead) {
                return false;
            }
        }
        pollfd reading{client, POLLIN, 0};
        if (::poll(&reading, 1, kPollMs) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return false;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void HttpResponder::answer(int client) {
    std::string request;
    if (!readHead(client, request)) {
        return;
    }
    bool stalls = false;
    std::string bytes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The + 4 keeps the blank line and cuts off anything received behind it. Recording comes
        // before the reply is chosen, so requests answered with 404 are listed too.
        m_requests.push_back(request.substr(0, request.find("\r\n\r\n") + 4));
        bytes = response(request, stalls);
    }
    // Sent after the lock is released, so a slow client does not block the setters and getters.
    sendAll(client, bytes);
    if (stalls) {
        // The connection stays open because serve closes it only when answer returns; meanwhile no
        // other client is accepted.
        stall();
    }
}

// Reads m_text and m_reply without locking, so the caller must hold m_mutex.
std::string HttpResponder::response(const std::string& request, bool& stalls) {
    // Including " HTTP/" makes the path match as a whole: a longer path or one with a query gets
    // the 404.
    const std::string wanted = std::string("GET ") + kUpdateTextPath + " HTTP/";
    if (request.compare(0, wanted.size(), wanted) != 0) {
        return head("404 Not Found", lengthHeader(0));
    }
    const std::string& text = m_text;
    const std::string half = text.substr(0, text.size() / 2);
    switch (m_reply) {
    case HttpReply::Text:
        return head("200 OK", lengthHeader(text.size())) + text;
    case HttpReply::Empty:
        return head("200 OK", lengthHeader(0));
    case HttpReply::Chunked: {
        std::string body;
        for (const std::string& chunk : {half, text.substr(half.size())}) {
            char size[16];
            // Chunk sizes are hexadecimal and leave out the line end after the data: 26 bytes are
            // announced as 1a.
            std::snprintf(size, sizeof(size), "%zx\r\n", chunk.size());
            body += size + chunk + "\r\n";
        }
        return head("200 OK", "Transfer-Encoding: chunked\r\n") + body + "0\r\n\r\n";
    }
    case HttpReply::NotFound:
        return head("404 Not Found", lengthHeader(0));
    case HttpReply::Redirect:
        return head("302 Found", "Location: /update/elsewhere.txt\r\n" + lengthHeader(0));
    case HttpReply::MoreThanAnnounced:
        return head("200 OK", lengthHeader(text.size())) + text + "BEYOND THE ANNOUNCED LENGTH";
    case HttpReply::FewerThenClose:
        return head("200 OK", lengthHeader(text.size())) + half;
    case HttpReply::StallAfterHeaders:
        stalls = true;
        return head("200 OK", lengthHeader(text.size()));
    case HttpReply::StallInBody:
        stalls = true;
        return head("200 OK", lengthHeader(text.size())) + half;
    case HttpReply::HugeLength:
        return head("200 OK", lengthHeader(2147483647)) + text;
    case HttpReply::MalformedStatus:
        // Built without head(), so the line break before the text is what ends the headers.
        return "HTTQ 200 FINE\r\n" + lengthHeader(text.size()) + "\r\n" + text;
    }
    return head("500 Internal Server Error", lengthHeader(0));
}

void HttpResponder::stall() {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_stalled;
    // Waiting gives up the mutex, so stalled() and release() can run meanwhile.
    m_wake.wait(lock, [this] { return m_released || m_stopping; });
    --m_stalled;
}

} // namespace testserver
