// The update-text download against the test server's HTTP responder: every scripted answer read
// through the three public functions and the debug lines, a stop during a stalled body on the
// replaceable clock, and the harmless stops and exit handler.

#include "net/UpdateInfoDownload.h"
#include "platform/inet/WinInet.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/ClockDriver.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/HttpResponder.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using testserver::HttpReply;
using testserver::HttpResponder;

namespace {

constexpr int kLoopbackBlock = loopback::blockOf("test_net_update");
static_assert(kLoopbackBlock != 0);

// Each responder takes the next address of the program's block.
std::string nextAddress() {
    static int last = 0;
    return loopback::address(kLoopbackBlock, ++last);
}

// Polls until the condition holds or the real-time limit passes (the download runs on real sockets).
template <typename Condition> bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Calls stop, which waits for a worker stalled in a read, while the clock jumps by the read's
// time-out once stop waits. The caller makes sure that the worker waits in its read before (see
// inetReadsWaiting), so that the read's time-out runs from the clock's reading now. Answers the
// milliseconds of the clock that passed.
template <typename Stop> uint64_t stopOnTheClock(ManualClock& clock, Stop stop) {
    return callPastTimeOut(
        clock, INTERNET_DEFAULT_TIMEOUT, [] { return sysEventWaitsInProgress() == 1; }, stop);
}

// Counts the body bytes taken, for the test to look at while the worker runs.
class WatchedDownload : public CUpdateInfoDownload {
public:
    ~WatchedDownload() override { Stop(); }
    bool OnData(const uint8_t* bytes, int count) override {
        const bool taken = CUpdateInfoDownload::OnData(bytes, count);
        m_taken += count;
        return taken;
    }
    int taken() const { return m_taken.load(); }

private:
    std::atomic<int> m_taken{0};
};

// What the public functions and the debug output showed of one download.
struct Outcome {
    int state = -1;
    std::optional<std::string> text;
    std::string log;
};

class UpdateInfoDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(m_savedDirectory, sizeof(m_savedDirectory)));
        ASSERT_EQ(chdir(m_scratch.root().c_str()), 0);
    }
    void TearDown() override {
        destroyUpdateInfoDownload();
        EXPECT_EQ(chdir(m_savedDirectory), 0);
    }

    // The installation's "connection.ini" names the update host.
    void useUpdateHost(const std::string& host) {
        writeBytes("connection.ini", bytesOf("GameServer= 127.0.0.1\nUpdateHost= " + host + "\n"));
    }

    // Starts the download as start-up does and waits for its end; the downloader is then destroyed,
    // which joins its thread, so that every debug line is in.
    Outcome download() {
        Outcome outcome;
        testing::internal::CaptureStderr();
        startUpdateInfoDownload();
        EXPECT_TRUE(eventually([] { return getUpdateInfoState() != 0; }));
        outcome.state = getUpdateInfoState();
        if (const char* text = getUpdateInfoText()) {
            outcome.text = text;
        }
        destroyUpdateInfoDownload();
        outcome.log = testing::internal::GetCapturedStderr();
        return outcome;
    }

    ScratchDir m_scratch{"update_info"};
    char m_savedDirectory[4096] = {};
};

// True when the lines appear in the log in this order.
testing::AssertionResult inOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = log.find(line, at);
        if (at == std::string::npos) {
            return testing::AssertionFailure() << "missing or out of order: " << line << "\nlog:\n" << log;
        }
        at += line.size();
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST(HttpErrorName, NamesTheFiveCodesAndNothingElse) {
    EXPECT_STREQ(httpErrorName(0), "Operation completed succesfully");
    EXPECT_STREQ(httpErrorName(1), "Cannot initialize internet services");
    EXPECT_STREQ(httpErrorName(2), "URL not found");
    EXPECT_STREQ(httpErrorName(3), "URL file data size cannot be queried");
    EXPECT_STREQ(httpErrorName(4), "Cannot read data");
    EXPECT_STREQ(httpErrorName(5), "Unknown error value");
    EXPECT_STREQ(httpErrorName(-1), "Unknown error value");
}

// Lengths the text cannot take are refused before anything is reserved, each with its reason (the
// lengths it takes are read in the table below).
TEST(UpdateInfoSize, ARefusedLengthNamesItsReason) {
    const struct {
        int length;
        const char* line;
    } cases[] = {
        {CUpdateInfoDownload::kMaxText + 1, "HTTP: news of 65537 bytes refused: more than the limit\n"},
        {INT32_MAX, "HTTP: news of 2147483647 bytes refused: more than the limit\n"},
        {-1, "HTTP: news of -1 bytes refused: no such length\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CUpdateInfoDownload download;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(download.OnSize(c.length));
        download.OnError(HTTP_ERROR_REFUSED);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(log.find("HTTP: error"), std::string::npos) << log;
        EXPECT_EQ(download.GetState(), UPDATE_INFO_ERROR);
        EXPECT_EQ(download.GetText(), nullptr);
    }
}

TEST_F(UpdateInfoDownloadTest, EveryScriptedAnswerEndsAsThePublicFunctionsTell) {
    const std::string text = "Server news: the bridge is open again.\nSee you in the game.\n";
    const std::string longest(CUpdateInfoDownload::kMaxText, 'n');
    struct Case {
        const char* what;
        HttpReply reply;
        std::string body;
        int state;
        std::optional<std::string> text;
        std::vector<std::string> lines;
    };
    const std::string sizeLine = "HTTP: downloading file of size " + std::to_string(text.size()) + " ...\n";
    const Case cases[] = {
        {"the text with its length",
         HttpReply::Text,
         text,
         2,
         text,
         {"HTTP: startDownload ...\n", sizeLine, "HTTP: next data portion", "HTTP: download complete !\n"}},
        {"length 0",
         HttpReply::Empty,
         text,
         2,
         std::string(),
         {"HTTP: downloading file of size 0 ...\n", "HTTP: download complete !\n"}},
        {"the longest text taken",
         HttpReply::Text,
         longest,
         2,
         longest,
         {"HTTP: next data portion 1024 bytes !\n", "HTTP: download complete !\n"}},
        {"no length: chunks", HttpReply::Chunked, text, 1, std::nullopt, {"HTTP: error URL not found !\n"}},
        {"404", HttpReply::NotFound, text, 1, std::nullopt, {"HTTP: error URL not found !\n"}},
        {"a redirect", HttpReply::Redirect, text, 1, std::nullopt, {"HTTP: error URL not found !\n"}},
        {"a malformed status line",
         HttpReply::MalformedStatus,
         text,
         1,
         std::nullopt,
         {"HTTP: error URL not found !\n"}},
        {"more than announced", HttpReply::MoreThanAnnounced, text, 2, text, {"HTTP: download complete !\n"}},
        {"fewer, then the connection closes",
         HttpReply::FewerThenClose,
         text,
         1,
         std::nullopt,
         {"HTTP: error Cannot read data !\n", "HTTP: download stopped !\n"}},
        {"a length above the cap",
         HttpReply::Text,
         longest + "x",
         1,
         std::nullopt,
         {"HTTP: downloading file of size 65537 ...\n",
          "HTTP: news of 65537 bytes refused: more than the limit\n"}},
        {"Content-Length 2147483647",
         HttpReply::HugeLength,
         text,
         1,
         std::nullopt,
         {"HTTP: downloading file of size 2147483647 ...\n",
          "HTTP: news of 2147483647 bytes refused: more than the limit\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpResponder responder(nextAddress());
        responder.setText(c.body);
        responder.setReply(c.reply);
        ASSERT_TRUE(responder.start());
        useUpdateHost(responder.hostAndPort());
        const Outcome outcome = download();
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_TRUE(inOrder(outcome.log, c.lines));
        EXPECT_EQ(outcome.log.find("download complete") != std::string::npos, c.state == 2) << outcome.log;
        // Every error that ends a download is named, and a refused length is no Internet error.
        EXPECT_EQ(outcome.log.find("Unknown error value"), std::string::npos) << outcome.log;
        EXPECT_EQ(outcome.log.find("HTTP: system error 0\n"), std::string::npos) << outcome.log;
        const std::vector<std::string> requests = responder.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].rfind("GET /update/info.txt HTTP/1.1\r\n", 0), 0u) << requests[0];
        EXPECT_NE(requests[0].find("User-Agent: HTTP Agent\r\n"), std::string::npos) << requests[0];
        EXPECT_NE(requests[0].find("Cache-Control: no-cache\r\n"), std::string::npos) << requests[0];
    }
}

TEST_F(UpdateInfoDownloadTest, NothingListeningIsAnErrorAndNoDownloaderMeansNothingComes) {
    std::string host;
    {
        HttpResponder gone(nextAddress());
        ASSERT_TRUE(gone.start());
        host = gone.hostAndPort();
    }
    useUpdateHost(host);
    const Outcome outcome = download();
    EXPECT_EQ(outcome.state, 1);
    EXPECT_EQ(outcome.text, std::nullopt);
    EXPECT_TRUE(inOrder(outcome.log, {"HTTP: startDownload ...\n", "HTTP: error URL not found !\n"}));

    // Without a downloader (start-up never made one, or the exit handler ran) nothing comes, and the
    // exit handler is harmless.
    destroyUpdateInfoDownload();
    EXPECT_EQ(getUpdateInfoState(), 1);
    EXPECT_EQ(getUpdateInfoText(), nullptr);
}

TEST_F(UpdateInfoDownloadTest, StopDuringAStalledBodyReturnsWithinTheReadTimeOut) {
    const std::string text(3000, 't');
    ManualClock clock;
    // Made before the responder: when an assertion ends the test early, the responder goes first and
    // its closed connection ends the worker's stalled read.
    WatchedDownload download;
    HttpResponder responder(nextAddress());
    responder.setText(text);
    responder.setReply(HttpReply::StallInBody);
    ASSERT_TRUE(responder.start());
    testing::internal::CaptureStderr();
    ASSERT_EQ(download.Start(("http://" + responder.hostAndPort() + "/update/info.txt").c_str()), 0);
    // The responder sends the first half of the text; the worker has taken it and waits in its next read.
    const int half = static_cast<int>(text.size() / 2);
    ASSERT_TRUE(eventually([&] { return download.taken() == half && inetReadsWaiting() == 1; }));
    EXPECT_EQ(download.GetState(), 3);
    const uint64_t waitedMs = stopOnTheClock(clock, [&] { download.Stop(); });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(waitedMs, uint64_t{INTERNET_DEFAULT_TIMEOUT}) << "the stop waited past the read time-out";
    EXPECT_EQ(download.GetState(), 5);
    EXPECT_EQ(download.IsRunning(), 0);
    EXPECT_EQ(download.IsFinished(), 0);
    EXPECT_EQ(download.GetText(), nullptr);
    EXPECT_TRUE(inOrder(log, {"HTTP: next data portion 1024 bytes !\n", "HTTP: download stopped !\n",
                              "\n\n\nWAITING FOR THREAD SUCCEEDED \n\n\n"}));
    EXPECT_EQ(log.find("TERMINATION"), std::string::npos);
    responder.release();

    // Stop again, and Stop on a downloader that never started, change nothing.
    download.Stop();
    EXPECT_EQ(download.GetState(), 5);
    CUpdateInfoDownload idle;
    idle.Stop();
    idle.Stop();
    EXPECT_EQ(idle.IsRunning(), 0);
    EXPECT_EQ(idle.GetState(), 0);
}

TEST_F(UpdateInfoDownloadTest, ExitHandlerStopsARunningDownload) {
    HttpResponder responder(nextAddress());
    responder.setReply(HttpReply::StallAfterHeaders);
    ASSERT_TRUE(responder.start());
    useUpdateHost(responder.hostAndPort());
    ManualClock clock;
    testing::internal::CaptureStderr();
    startUpdateInfoDownload();
    // No body comes: the worker waits in its first read.
    ASSERT_TRUE(eventually([&] { return responder.stalled() == 1 && inetReadsWaiting() == 1; }));
    EXPECT_EQ(getUpdateInfoState(), 0);
    const uint64_t waitedMs = stopOnTheClock(clock, destroyUpdateInfoDownload);
    EXPECT_LE(waitedMs, uint64_t{INTERNET_DEFAULT_TIMEOUT})
        << "the exit handler waited past the read time-out";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(getUpdateInfoState(), 1);
    EXPECT_TRUE(inOrder(log, {"HTTP: error Cannot read data !\n", "HTTP: download stopped !\n"}));
    responder.release();
}
