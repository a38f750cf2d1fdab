#pragma once
// One HTTP GET driven through libcurl's multi interface, so that the caller decides how long each
// step may wait: opening waits for the status and headers, each read for the next bytes of the
// body. Received bytes wait in a bounded buffer; the transfer pauses while it is full.

#include "platform/inet/CurlLibrary.h"
#include "platform/inet/HttpResponseHead.h"
#include "platform/inet/InternetHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class HttpRequest : public InternetHandleObject {
public:
    HttpRequest(const InternetSession& session);
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Sends the GET and waits for a 2xx status with its headers; false with the error recorded.
    bool open(const char* url);
    long status() const { return m_head.status(); }
    // The announced length, or -1 when the response has none.
    int64_t contentLength() const { return m_head.contentLength(); }
    // Up to capacity bytes into buffer (count in *read, 0 at the end); false with the error recorded.
    bool read(char* buffer, DWORD capacity, DWORD* read);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    size_t takeHeader(const char* data, size_t length);
    size_t takeBody(const char* data, size_t length);

    bool configure(const char* url);
    // Lets the transfer progress, waiting at most until deadline (process-clock microseconds) for
    // something to happen on its connection.
    bool drive(uint64_t deadline);
    bool fail(DWORD error, const std::string& text);
    bool failFromTransfer();
    size_t buffered() const { return m_pending.size() - m_pendingStart; }
    // Bytes of the body still to hand out; -1 without an announced length.
    int64_t remaining() const;

    std::string m_agent;
    const CurlLibrary* m_curl;
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    curl_slist* m_headers = nullptr;
    char m_errorText[CURL_ERROR_SIZE] = {};

    HttpResponseHead m_head;
    bool m_finished = false;
    CURLcode m_result = CURLE_OK;
    bool m_paused = false;
    bool m_reachedLength = false;
    int64_t m_delivered = 0;
    int64_t m_received = 0;
    std::vector<char> m_pending;
    size_t m_pendingStart = 0;
};
