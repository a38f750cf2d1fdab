/*
 * Runs the WinINet calls against scripted loopback servers, from opening a URL through querying
 * headers to reading the body. The fixture opens one session for each test and closes it
 * afterwards; requests are opened from it with open() and closed by the test. A failed call is
 * followed by lastError(), which fetches the code that tells the kinds of failure apart. The
 * time-out test replaces real time by a manual clock, so it does not depend on the machine's
 * speed.
 */
#include "platform/inet/WinInet.h"

#include "LoopbackHttpServer.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "tests/support/ClockDriver.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Goes in as the headers argument of InternetOpenUrlA, so no extra request headers are given.
const char* kFlags = nullptr;
constexpr DWORD kOpenFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RESYNCHRONIZE;

// Each header line must bring its own line ending; the one added after them is the blank line that
// closes the head.
std::string response(const std::string& statusLine, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "\r\n" + body;
}

std::string withLength(const std::string& body) {
    return response("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body);
}

DWORD lastError(std::string* text = nullptr) {
    DWORD error = 0;
    char buffer[512];
    // The length is passed in as the room available, so it has to be set before each call.
    DWORD length = sizeof(buffer);
    InternetGetLastResponseInfoA(&error, buffer, &length);
    if (text) {
        *text = buffer;
    }
    return error;
}

class WinInetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_session = InternetOpenA("HTTP Agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(m_session, nullptr);
    }
    void TearDown() override { InternetCloseHandle(m_session); }

    // The option is set on the session, so it has to be called before the request that should time
    // out is opened.
    void setReceiveTimeout(DWORD milliseconds) {
        ASSERT_TRUE(
            InternetSetOptionA(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &milliseconds, sizeof(DWORD)));
    }

    HINTERNET open(const std::string& url) {
        return InternetOpenUrlA(m_session, url.c_str(), kFlags, 0, kOpenFlags, 0);
    }

    // The number flag asks for a DWORD instead of text. False means that the response has no
    // length or one that cannot be given as a number.
    static bool contentLength(HINTERNET request, DWORD* length) {
        DWORD size = sizeof(DWORD);
        return HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length, &size,
                              nullptr) != FALSE;
    }

    // The update download's loop: reads of 1,024 bytes while fewer than the length have come.
    static bool readAll(HINTERNET request, DWORD length, std::string* body) {
        while (body->size() < length) {
            char buffer[1024];
            DWORD read = 0;
            if (!InternetReadFile(request, buffer, sizeof(buffer), &read)) {
                return false;
            }
            // A successful read of 0 bytes is the end of the body. The result is then still true
            // although fewer bytes than the length may have come, so callers compare the body as
            // well.
            if (read == 0) {
                break;
            }
            EXPECT_LE(read, 1024u);
            body->append(buffer, read);
        }
        return true;
    }

    HINTERNET m_session = nullptr;
};

TEST_F(WinInetTest, OkWithLengthIsReadWhole) {
    std::string text;
    // More than 5,000 bytes need at least five reads of 1,024, so the loop has to join several
    // pieces.
    for (int i = 0; text.size() < 5000; ++i) {
        text += "line " + std::to_string(i) + " of the news\n";
    }
    LoopbackHttpServer server({withLength(text)});
    HINTERNET request = open(server.url("/update/info.txt"));
    ASSERT_NE(request, nullptr) << lastError();
    DWORD length = 0;
    ASSERT_TRUE(contentLength(request, &length));
    EXPECT_EQ(length, text.size());
    DWORD status = 0;
    DWORD size = sizeof(status);
    ASSERT_TRUE(
        HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    EXPECT_EQ(status, 200u);
    char decimal[16];
    // The size is written by the previous query, so it is set again to the room in the text
    // buffer.
    size = sizeof(decimal);
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, decimal, &size, nullptr));
    EXPECT_EQ(std::string(decimal), std::to_string(text.size()));
    std::string body;
    ASSERT_TRUE(readAll(request, length, &body));
    EXPECT_EQ(body, text);
    char extra[16];
    // Starting at 99 shows that the call itself writes the 0. Reading past the end succeeds with
    // no bytes.
    DWORD read = 99;
    EXPECT_TRUE(InternetReadFile(request, extra, sizeof(extra), &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(InternetCloseHandle(request));

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& sent = requests[0];
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(sent.rfind("GET /update/info.txt HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("User-Agent: HTTP Agent\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Cache-Control: no-cache\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Host: 127.0.0.1:" + std::to_string(server.port())), std::string::npos) << sent;
}

TEST_F(WinInetTest, LargeBodyPassesThroughTheBoundedBuffer) {
    std::string text(300000, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // The pattern repeats every 23 bytes, which does not divide a block of 1,024 or any other
        // power of two. A block that is lost, repeated or swapped therefore shifts the letters and
        // shows in the comparison.
        text[i] = static_cast<char>('a' + i % 23);
    }
    LoopbackHttpServer server({withLength(text)});
    HINTERNET request = open(server.url("/big"));
    ASSERT_NE(request, nullptr);
    std::string body;
    ASSERT_TRUE(readAll(request, static_cast<DWORD>(text.size()), &body));
    EXPECT_EQ(body, text);
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, EmptyBodyEndsAtOnce) {
    LoopbackHttpServer server({withLength("")});
    HINTERNET request = open(server.url("/empty"));
    ASSERT_NE(request, nullptr);
    // A length of 0 has to be reported as a real value, unlike a missing length, for which the
    // query fails.
    DWORD length = 99;
    ASSERT_TRUE(contentLength(request, &length));
    EXPECT_EQ(length, 0u);
    char buffer[8];
    DWORD read = 99;
    EXPECT_TRUE(InternetReadFile(request, buffer, sizeof(buffer), &read));
    EXPECT_EQ(read, 0u);
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, StatusesOutsideTwoHundredFail) {
    struct Case {
        const char* statusLine;
        std::string headers;
    };
    // The two redirects would show up differently if they were followed: the absolute one leads to
    // another port, the relative one back to this server, where it would raise the connection
    // count.
    const Case cases[] = {{"404 Not Found", "Content-Length: 9\r\n"},
                          {"500 Internal Server Error", "Content-Length: 0\r\n"},
                          {"302 Found", "Location: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n"},
                          {"301 Moved Permanently", "Location: /moved\r\nContent-Length: 0\r\n"}};
    for (const Case& c : cases) {
        LoopbackHttpServer server({response(c.statusLine, c.headers, "not found")});
        EXPECT_EQ(open(server.url("/update/info.txt")), nullptr) << c.statusLine;
        std::string text;
        EXPECT_EQ(lastError(&text), ERROR_HTTP_STATUS) << c.statusLine;
        EXPECT_NE(text.find(c.statusLine), std::string::npos) << text;
        // A redirect is never followed: the server saw exactly one request.
        EXPECT_EQ(server.connections(), 1) << c.statusLine;
    }
}

TEST_F(WinInetTest, ResponsesWithoutALengthHaveNone) {
    // The first body ends when the connection closes. In the second, chunked coding overrides the
    // Content-Length, even though 5 happens to be the size of the decoded text.
    const std::string cases[] = {
        response("200 OK", "Connection: close\r\n", "until the end"),
        response("200 OK", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "5\r\nhello\r\n0\r\n\r\n"),
    };
    for (const std::string& script : cases) {
        LoopbackHttpServer server({script});
        HINTERNET request = open(server.url("/"));
        ASSERT_NE(request, nullptr);
        DWORD length = 0;
        EXPECT_FALSE(contentLength(request, &length));
        EXPECT_EQ(lastError(), ERROR_HTTP_HEADER_NOT_FOUND);
        InternetCloseHandle(request);
    }
}

TEST_F(WinInetTest, BadLengthsAreRefused) {
    // A length that is not a number already makes the open fail.
    LoopbackHttpServer server({response("200 OK", "Content-Length: 12x\r\n", "hello")});
    EXPECT_EQ(open(server.url("/")), nullptr);
    EXPECT_EQ(lastError(), ERROR_HTTP_INVALID_HEADER);

    // This one is a well-formed number, so the open succeeds. It is above 2,147,483,647, the
    // largest signed 32-bit value, and only the query for it as a number is refused.
    LoopbackHttpServer huge({response("200 OK", "Content-Length: 3000000000\r\n", "hello")});
    HINTERNET request = open(huge.url("/"));
    ASSERT_NE(request, nullptr);
    DWORD length = 0;
    EXPECT_FALSE(contentLength(request, &length));
    EXPECT_EQ(lastError(), ERROR_HTTP_INVALID_HEADER);
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, BodyBeyondTheAnnouncedLengthIsCut) {
    // The server keeps the connection open after sending, so the end of the body has to come from
    // the length of 5 and not from a close.
    LoopbackHttpServer server(
        {response("200 OK", "Content-Length: 5\r\n", "hello and a great deal more than announced"), true});
    HINTERNET request = open(server.url("/"));
    ASSERT_NE(request, nullptr);
    std::string body;
    char buffer[1024];
    DWORD read = 0;
    do {
        ASSERT_TRUE(InternetReadFile(request, buffer, sizeof(buffer), &read));
        body.append(buffer, read);
    } while (read != 0);
    EXPECT_EQ(body, "hello");
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, ShortBodyFailsTheRead) {
    // The server closes after 9 of the 50 announced bytes. Those 9 are still delivered before the
    // read fails, so a caller can tell a broken download from a finished one only by the result.
    LoopbackHttpServer server({response("200 OK", "Content-Length: 50\r\n", "only this")});
    HINTERNET request = open(server.url("/"));
    ASSERT_NE(request, nullptr);
    std::string body;
    EXPECT_FALSE(readAll(request, 50, &body));
    EXPECT_EQ(body, "only this");
    EXPECT_EQ(lastError(), ERROR_INTERNET_INCOMPLETE);
    InternetCloseHandle(request);
}

// The receive time-out runs on the process clock: a manual clock that stands still lets the open
// and the first read take their time; it moves only while a call is meant to time out.
TEST_F(WinInetTest, StalledServerTimesOut) {
    ManualClock clock;
    setReceiveTimeout(200);
    // The third value is stallBefore: the request is read but nothing is ever sent, so the
    // time-out strikes during the open.
    LoopbackHttpServer silent({"", false, true});
    {
        // The inner block ends the driver before the next server is used, so the clock stands
        // still again for the open and the first read.
        ClockDriver driver(clock, 20);
        EXPECT_EQ(open(silent.url("/")), nullptr);
    }
    EXPECT_EQ(lastError(), ERROR_INTERNET_TIMEOUT);

    LoopbackHttpServer stalling({response("200 OK", "Content-Length: 100\r\n", "ten bytes!"), true});
    HINTERNET request = open(stalling.url("/"));
    ASSERT_NE(request, nullptr);
    char buffer[1024];
    DWORD read = 0;
    ASSERT_TRUE(InternetReadFile(request, buffer, sizeof(buffer), &read));
    EXPECT_EQ(std::string(buffer, read), "ten bytes!");
    // Nothing is waiting yet, so a count of 1 in the condition below can only come from the read
    // that is about to start.
    EXPECT_EQ(inetReadsWaiting(), 0);
    BOOL readMore = TRUE;
    const uint64_t waitedMs = callPastTimeOut(
        clock, 200, [] { return inetReadsWaiting() == 1; },
        [&] { readMore = InternetReadFile(request, buffer, sizeof(buffer), &read); });
    EXPECT_FALSE(readMore);
    EXPECT_LE(waitedMs, 200u) << "the read waited past its time-out";
    // The count was 10 after the first read, so a failed read has to set it back to 0.
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(lastError(), ERROR_INTERNET_TIMEOUT);
    EXPECT_EQ(inetReadsWaiting(), 0);
    InternetCloseHandle(request);
}

// A download thread polling a stop event after each read, as the update download does, against a
// server that stalls after part of the body: the first read returns what has come, the stop is seen
// after it, and closing does not wait for the server.
TEST_F(WinInetTest, StopInTheMiddleEndsTheDownload) {
    LoopbackHttpServer server(
        {response("200 OK", "Content-Length: 100000\r\n", std::string(3000, 'x')), true});
    // The second argument makes these events reset themselves: a successful wait uses up the
    // signal.
    HANDLE stop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE firstRead = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE proceed = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stopped{false};
    std::atomic<size_t> total{0};
    HINTERNET session = m_session;
    std::string url = server.url("/update/info.txt");
    std::thread download([&] {
        HINTERNET request = InternetOpenUrlA(session, url.c_str(), nullptr, 0, kOpenFlags, 0);
        ASSERT_NE(request, nullptr);
        char buffer[1024];
        DWORD read = 0;
        while (InternetReadFile(request, buffer, sizeof(buffer), &read) && read > 0) {
            total += read;
            SetEvent(firstRead);
            // The long limit only keeps a broken run from hanging; normally the test's thread
            // signals at once.
            WaitForSingleObject(proceed, 10000);
            if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) {
                stopped = true;
                break;
            }
        }
        InternetCloseHandle(request);
    });
    ASSERT_EQ(WaitForSingleObject(firstRead, 10000), WAIT_OBJECT_0);
    // The stop is set before the thread is let go, so it is certain to be seen after the first
    // read. In the other order the thread could find no stop yet and read again.
    SetEvent(stop);
    SetEvent(proceed);
    // The thread uses local variables by reference, so it has to end before they are checked or go
    // out of scope.
    download.join();
    EXPECT_TRUE(stopped);
    EXPECT_GE(total.load(), 1u);
    // At most one buffer's worth shows that the loop ended after its first round, although the
    // server had sent 3,000 bytes.
    EXPECT_LE(total.load(), 1024u);
    CloseHandle(stop);
    CloseHandle(firstRead);
    CloseHandle(proceed);
}

TEST_F(WinInetTest, UnreachableAndForeignUrlsFail) {
    // A port with nothing listening: the listener is closed before the request.
    uint16_t port = 0;
    {
        LoopbackHttpServer closed({""});
        port = closed.port();
    }
    EXPECT_EQ(open("http://127.0.0.1:" + std::to_string(port) + "/"), nullptr);
    EXPECT_EQ(lastError(), ERROR_INTERNET_CANNOT_CONNECT);
    // The https address is refused for its scheme too, not for a failed connection to its port.
    for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/passwd", "https://127.0.0.1:1/"}) {
        EXPECT_EQ(open(url), nullptr) << url;
        EXPECT_EQ(lastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME) << url;
    }
    EXPECT_EQ(open("not a url"), nullptr);
    EXPECT_EQ(InternetOpenUrlA(nullptr, "http://127.0.0.1/", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(lastError(), ERROR_INVALID_HANDLE);
    // Direct access and a proxy name contradict each other, so no session is given.
    EXPECT_EQ(InternetOpenA("x", INTERNET_OPEN_TYPE_DIRECT, "proxy:8080", nullptr, 0), nullptr);
}

TEST(WinInetUrl, CanonicalisingEscapesAndReportsTheSizeNeeded) {
    char buffer[260];
    DWORD length = sizeof(buffer);
    ASSERT_TRUE(InternetCanonicalizeUrlA("http://example.test/update/a b.txt", buffer, &length, 0));
    EXPECT_STREQ(buffer, "http://example.test/update/a%20b.txt");
    // On success the length counts the characters without the terminator.
    EXPECT_EQ(length, std::string(buffer).size());
    char small[8];
    length = sizeof(small);
    EXPECT_FALSE(InternetCanonicalizeUrlA("http://example.test/update/info.txt", small, &length, 0));
    // When the buffer is too small the length includes the terminator, so it is the size to
    // allocate: 35 characters need 36 bytes.
    EXPECT_EQ(length, std::string("http://example.test/update/info.txt").size() + 1);
    length = sizeof(buffer);
    // The bracket opens an IPv6 host that is never closed, so the address cannot be parsed,
    // however large the buffer.
    EXPECT_FALSE(InternetCanonicalizeUrlA("http://[broken/", buffer, &length, 0));
}

} // namespace
