#pragma once
// The test server's HTTP/1.1 responder: it answers the update text's GET of "/update/info.txt" as
// scripted (the text, an empty text, chunks, 404, a redirect, too many or too few bytes, stalls, a
// huge length, a malformed status line), any other path with 404, and records every request. POSIX
// sockets on one address; one connection at a time.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testserver {

constexpr char kUpdateTextPath[] = "/update/info.txt";
constexpr char kBuiltInUpdateText[] = "News from the test server: the update text came over HTTP.\n"
                                      "Log in with the name demo and the password demo.\n";

// How the update text's GET is answered.
enum class HttpReply {
    Text,              // the text with its Content-Length
    Empty,             // Content-Length 0
    Chunked,           // the text in chunks, without a Content-Length
    NotFound,          // 404
    Redirect,          // 302 to another path
    MoreThanAnnounced, // the text, then bytes beyond its Content-Length
    FewerThenClose,    // the Content-Length of the text, half of it, then the connection closes
    StallAfterHeaders, // the head with the text's length, then nothing until released
    StallInBody,       // the head and the first half of the text, then nothing until released
    HugeLength,        // Content-Length 2147483647, then the text
    MalformedStatus,   // a first line that is no HTTP status line
};

class HttpResponder {
public:
    // Port 0 takes a free port.
    explicit HttpResponder(std::string address = "127.0.0.1", uint16_t port = 0);
    ~HttpResponder();
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    // Binds and starts answering; false (with a line on standard error) when the address cannot be
    // bound.
    bool start();
    void stop();

    void setText(std::string text);
    void setReply(HttpReply reply);
    // Lets the stalled answers end (the connection closes).
    void release();

    uint16_t port() const { return m_port; }
    // "address:port", as "connection.ini" names the update host.
    std::string hostAndPort() const;
    // The head of every request received, in order.
    std::vector<std::string> requests() const;
    // Answers that stall now.
    int stalled() const;

private:
    void serve();
    void answer(int client);
    bool readHead(int client, std::string& head);
    // The bytes sent before a stall or the close, and whether the answer stalls.
    std::string response(const std::string& head, bool& stall);
    void stall();

    std::string m_address;
    uint16_t m_port;
    int m_listener = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_released = false;
    int m_stalled = 0;
    std::string m_text = kBuiltInUpdateText;
    HttpReply m_reply = HttpReply::Text;
    std::vector<std::string> m_requests;
};

} // namespace testserver
