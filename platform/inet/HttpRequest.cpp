/*
 * Runs one HTTP GET on the calling thread, with libcurl calling back into the object whenever it
 * is driven. open() sets the transfer up and drives it until the response head is complete; read()
 * then hands out buffered body bytes and drives the transfer further only when the buffer is
 * empty. Both measure their deadlines on the process clock and record failures through
 * inetSetLastError(). A full buffer pauses the transfer, and the next read that finds the buffer
 * empty resumes it.
 */
#include "platform/inet/HttpRequest.h"

#include "platform/sys/SysClock.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Body bytes held for the reader before the transfer pauses.
constexpr size_t kBufferLimit = 64 * 1024;
// Waits are cut into slices so that a replaced process clock is looked at while waiting.
constexpr uint64_t kSliceMicroseconds = 50000;

// Atomic because inetReadsWaiting() may be called from another thread than the one that reads.
std::atomic<int> g_readsWaiting{0};

// Counts a read as waiting for as long as it lives.
struct ReadWaiting {
    ReadWaiting() { ++g_readsWaiting; }
    ~ReadWaiting() { --g_readsWaiting; }
    ReadWaiting(const ReadWaiting&) = delete;
    ReadWaiting& operator=(const ReadWaiting&) = delete;
};

// Translates libcurl's result into the WinINet error the caller knows. Results without a
// counterpart here, such as a write error, count as an invalid server response.
DWORD errorOfTransfer(CURLcode result) {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_INCOMPLETE;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    default:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    }
}

} // namespace

// The agent and both time-outs are copied, so later changes to the session do not reach this
// request, and it does not need the session afterwards.
HttpRequest::HttpRequest(const InternetSession& session) : m_agent(session.agent), m_curl(curlLibrary()) {
    connectTimeout = session.connectTimeout;
    receiveTimeout = session.receiveTimeout;
}

// Also cleans up after a configure() that stopped halfway, hence the tests for null. The easy
// handle leaves the multi handle before either is freed, and the header list goes last because
// libcurl keeps only a pointer to it.
HttpRequest::~HttpRequest() {
    if (!m_curl) {
        return;
    }
    if (m_multi && m_easy) {
        m_curl->multi_remove_handle(m_multi, m_easy);
    }
    if (m_easy) {
        m_curl->easy_cleanup(m_easy);
    }
    if (m_multi) {
        m_curl->multi_cleanup(m_multi);
    }
    m_curl->slist_free_all(m_headers);
}

bool HttpRequest::fail(DWORD error, const std::string& text) {
    inetSetLastError(error, text);
    return false;
}

bool HttpRequest::failFromTransfer() {
    // libcurl fills m_errorText with details of this transfer when it has some; otherwise the
    // general text for the result code serves.
    std::string text = m_errorText[0] ? m_errorText : m_curl->easy_strerror(m_result);
    return fail(errorOfTransfer(m_result), text);
}

bool HttpRequest::configure(const char* url) {
    if (!m_curl) {
        return fail(ERROR_INTERNET_OUT_OF_HANDLES, "the transfer library cannot start");
    }
    // Whatever gets created stays in the members even on failure, and the destructor releases it.
    m_easy = m_curl->easy_init();
    m_multi = m_curl->multi_init();
    if (!m_easy || !m_multi) {
        return fail(ERROR_INTERNET_OUT_OF_HANDLES, "no transfer handle");
    }
    for (const char* header : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        // On failure slist_append returns null and leaves the old list intact. Assigning the
        // result straight to m_headers would lose that list.
        curl_slist* list = m_curl->slist_append(m_headers, header);
        if (!list) {
            return fail(ERROR_INTERNET_OUT_OF_HANDLES, "no memory for the request headers");
        }
        m_headers = list;
    }
    // One GET of exactly this URL: plain HTTP, no proxy from the environment, no redirect, a fresh
    // connection that is not kept.
    bool configured =
        m_curl->easy_setopt(m_easy, CURLOPT_URL, url) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_PROXY, "") == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_NOPROXY, "*") == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED)) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) ==
            CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_USERAGENT, m_agent.c_str()) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout)) ==
            CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &HttpRequest::onHeader) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_HEADERDATA, this) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HttpRequest::onBody) == CURLE_OK &&
        m_curl->easy_setopt(m_easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
    // The chain stops at the first option libcurl refuses. libcurl copies the URL and agent
    // strings but keeps the addresses of m_headers, m_errorText and this object, so the object
    // must stay where it is while the transfer exists.
    if (!configured) {
        return fail(ERROR_INTERNET_INVALID_URL, "the request cannot be set up");
    }
    if (m_curl->multi_add_handle(m_multi, m_easy) != CURLM_OK) {
        return fail(ERROR_INTERNET_OUT_OF_HANDLES, "the request cannot be started");
    }
    return true;
}

// Returns once the head is complete; body bytes that arrived along with it are already in
// m_pending for the first read(). A failed request is of no further use and is to be deleted.
bool HttpRequest::open(const char* url) {
    if (!configure(url)) {
        return false;
    }
    // Connecting has its own time-out inside the transfer; the response then has the receive
    // time-out from the moment the request has gone out.
    uint64_t deadline =
        sysClockMicroseconds() + (static_cast<uint64_t>(connectTimeout) + receiveTimeout) * 1000;
    // With 10 s to connect and 30 s to receive, the first deadline lies 40 s ahead. When the
    // request goes out after 2 s, it moves to 30 s from then, which is 32 s after the start.
    bool sent = false;
    // m_finished ends the wait as well, since a transfer that failed or was cut off brings no more
    // header lines.
    while (!m_head.complete() && !m_finished) {
        if (!drive(deadline)) {
            return fail(ERROR_INTERNET_TIMEOUT, "no response from the server in time");
        }
        curl_off_t sentAfter = 0;
        // The pre-transfer time stays zero until the connection is ready for the request. It is
        // acted on once only: renewing the deadline on each pass would keep it from expiring.
        if (!sent && m_curl->easy_getinfo(m_easy, CURLINFO_PRETRANSFER_TIME_T, &sentAfter) == CURLE_OK &&
            sentAfter > 0) {
            sent = true;
            deadline = sysClockMicroseconds() + static_cast<uint64_t>(receiveTimeout) * 1000;
        }
    }
    if (!m_head.complete()) {
        // A refused Content-Length reaches libcurl as a write error, so the head is asked first to
        // give the more exact reason.
        return m_head.badLength() ? fail(ERROR_HTTP_INVALID_HEADER, "malformed Content-Length")
                                  : failFromTransfer();
    }
    // Redirects are not followed, so a 301 ends here too, with its status line as the error text.
    if (m_head.status() < 200 || m_head.status() > 299) {
        return fail(ERROR_HTTP_STATUS, m_head.statusLine());
    }
    return true;
}

// Does one round: wait for activity, let libcurl work, collect its result. onHeader() and onBody()
// run inside multi_perform, so the members they change can be different after each call. False
// means only that the deadline has passed; a failed transfer shows in m_finished and m_result.
bool HttpRequest::drive(uint64_t deadline) {
    uint64_t now = sysClockMicroseconds();
    if (now >= deadline) {
        return false;
    }
    // With 120000 microseconds left the wait is 50000, so the clock is read again after about 50
    // ms. The subtraction cannot wrap, as now is below deadline here.
    uint64_t wait = std::min(deadline - now, kSliceMicroseconds);
    // Rounded up to whole milliseconds: 1 microsecond left becomes (1 + 999) / 1000 = 1 ms, where
    // rounding down would give 0 and a busy loop.
    m_curl->multi_poll(m_multi, nullptr, 0, static_cast<int>((wait + 999) / 1000), nullptr);
    int running = 0;
    m_curl->multi_perform(m_multi, &running);
    int left = 0;
    while (CURLMsg* message = m_curl->multi_info_read(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            m_finished = true;
            m_result = message->data.result;
        }
    }
    return true;
}

// Counts from the bytes handed out, not those received, so bytes still in the buffer keep the
// result above zero.
int64_t HttpRequest::remaining() const {
    int64_t announced = contentLength();
    return announced < 0 ? -1 : announced - m_delivered;
}

bool HttpRequest::read(char* buffer, DWORD capacity, DWORD* read) {
    *read = 0;
    // Without this, a read after the last announced byte could wait for the server to close the
    // connection.
    if (remaining() == 0 || capacity == 0) {
        return true;
    }
    uint64_t deadline = sysClockMicroseconds() + static_cast<uint64_t>(receiveTimeout) * 1000;
    const ReadWaiting waiting;
    for (;;) {
        // The buffer comes before the transfer's result, so bytes that arrived ahead of a failure
        // are still delivered and the error follows on a later read. One call returns what is
        // there, which may be less than capacity.
        if (buffered() > 0) {
            size_t count = std::min(static_cast<size_t>(capacity), buffered());
            std::memcpy(buffer, m_pending.data() + m_pendingStart, count);
            m_pendingStart += count;
            m_delivered += static_cast<int64_t>(count);
            // Delivered bytes stay at the front until the buffer is used up, which saves moving
            // the rest on each read.
            if (m_pendingStart == m_pending.size()) {
                m_pending.clear();
                m_pendingStart = 0;
            }
            *read = static_cast<DWORD>(count);
            return true;
        }
        if (m_finished) {
            // Success with *read at 0 tells the caller that the body has ended. Reaching the
            // announced length counts as success even if libcurl reports an error for the surplus
            // it could not hand over.
            return m_result == CURLE_OK || m_reachedLength ? true : failFromTransfer();
        }
        if (m_paused) {
            // Cleared before resuming, because easy_pause may call onBody() at once and that may
            // pause again. The loop then starts over, as the buffer may have been filled by that
            // call.
            m_paused = false;
            m_curl->easy_pause(m_easy, CURLPAUSE_CONT);
            continue;
        }
        if (!drive(deadline)) {
            return fail(ERROR_INTERNET_TIMEOUT, "no data from the server in time");
        }
    }
}

int inetReadsWaiting() {
    return g_readsWaiting.load();
}

size_t HttpRequest::onHeader(char* data, size_t size, size_t count, void* self) {
    return static_cast<HttpRequest*>(self)->takeHeader(data, size * count);
}

size_t HttpRequest::onBody(char* data, size_t size, size_t count, void* self) {
    return static_cast<HttpRequest*>(self)->takeBody(data, size * count);
}

size_t HttpRequest::takeHeader(const char* data, size_t length) {
    // Returning less than the line's length ends the transfer.
    return m_head.takeLine(std::string_view(data, length)) ? length : 0;
}

size_t HttpRequest::takeBody(const char* data, size_t length) {
    size_t accepted = length;
    int64_t announced = contentLength();
    if (announced >= 0) {
        int64_t room = announced - m_received;
        // With 100 bytes announced, 90 received and 16 offered, room is 10 and 10 are accepted.
        accepted = static_cast<size_t>(std::clamp<int64_t>(room, 0, static_cast<int64_t>(length)));
    }
    // With 60000 bytes held and 16000 offered, 76000 exceeds 65536 and the transfer pauses.
    // libcurl offers the same bytes again later, so nothing is stored or counted now. An empty
    // buffer accepts a block of any size; otherwise a large one could never get through.
    if (buffered() > 0 && buffered() + accepted > kBufferLimit) {
        m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    m_pending.insert(m_pending.end(), data, data + accepted);
    m_received += static_cast<int64_t>(accepted);
    if (announced >= 0 && m_received >= announced) {
        m_reachedLength = true;
    }
    // Taking fewer bytes than offered ends the transfer: the rest lies beyond the announced length.
    return accepted;
}
