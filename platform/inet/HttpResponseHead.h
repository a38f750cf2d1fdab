#pragma once
// The status line and headers of an HTTP response, taken a line at a time as they arrive: the
// status, whether the headers are complete, and the announced body length.

#include <cstdint>
#include <string>
#include <string_view>

class HttpResponseHead {
public:
    // One header line, with or without its line end. False when the line carries a malformed or
    // contradicting Content-Length: the response must not be read then.
    bool takeLine(std::string_view line);

    long status() const { return m_status; }
    const std::string& statusLine() const { return m_statusLine; }
    // True after the empty line that ends a final (not 1xx) response's headers.
    bool complete() const { return m_complete; }
    bool badLength() const { return m_badLength; }
    // The announced length, or -1 when there is none. A length beside a transfer coding does not
    // count: the body then ends with the coding.
    int64_t contentLength() const { return m_chunked ? -1 : m_contentLength; }

private:
    std::string m_statusLine;
    long m_status = 0;
    bool m_complete = false;
    bool m_chunked = false;
    bool m_badLength = false;
    int64_t m_contentLength = -1;
};
