/*
 * Feeds header lines one by one to an HttpResponseHead and checks the status, completion, length
 * and acceptance it ends up with.
 */
#include "platform/inet/HttpResponseHead.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A length of -1 means that none is known, and accepted is false if at least one line was refused.
struct Case {
    std::vector<const char*> lines;
    long status;
    bool complete;
    int64_t length;
    bool accepted;
};

TEST(HttpResponseHead, LinesGiveStatusCompletionAndLength) {
    // The blank line after a 100 response does not complete the head; the next status line does
    // the real work. Chunked transfer cancels a length, even one that follows it. A repeated equal
    // length is accepted, while a differing one is refused and the first is kept. A malformed
    // status line is not refused but leaves the status at 0.
    const Case cases[] = {
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 42\r\n", "\r\n"}, 200, true, 42, true},
        {{"HTTP/1.0 404 Not Found\r\n", "\r\n"}, 404, true, -1, true},
        {{"HTTP/1.1 200 OK\r\n", "content-length:7\n"}, 200, false, 7, true},
        {{"HTTP/1.1 100 Continue\r\n", "\r\n"}, 100, false, -1, true},
        {{"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "Content-Length: 3\r\n", "\r\n"},
         200,
         true,
         3,
         true},
        {{"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "Content-Length: 5\r\n", "\r\n"},
         200,
         true,
         -1,
         true},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "Content-Length: 5\r\n"}, 200, false, 5, true},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "Content-Length: 6\r\n"}, 200, false, 5, false},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: -1\r\n"}, 200, false, -1, false},
        {{"HTTP/1.1 200 OK\r\n", "Content-Length: 99999999999999999999\r\n"}, 200, false, -1, false},
        {{"HTTP/1.1 2000 OK\r\n", "\r\n"}, 0, false, -1, true},
        {{"garbage\r\n", "\r\n"}, 0, false, -1, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        HttpResponseHead head;
        bool accepted = true;
        for (const char* line : c.lines) {
            // takeLine comes first so that it runs even after a refusal; the other order would
            // skip the remaining lines.
            accepted = head.takeLine(line) && accepted;
        }
        EXPECT_EQ(head.status(), c.status) << i;
        EXPECT_EQ(head.complete(), c.complete) << i;
        EXPECT_EQ(head.contentLength(), c.length) << i;
        EXPECT_EQ(accepted, c.accepted) << i;
    }
}

} // namespace
