/*
 * Fetches one URL on a worker thread and hands the body to virtual listener calls on that same
 * thread. Start resets the state, creates two events and launches ThreadProc, which runs Connect,
 * then ReadBody if that succeeded, then EndThread. The stop event carries a request from Stop to
 * the worker, and the done event carries the worker's end back. Owner and worker share the handles
 * and counters without a lock, so Start and Stop change them only while no worker runs.
 */
#include "net/HttpDownload.h"

#include "engine/Log.h"
#include "platform/sys/SysEvent.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <system_error>

namespace {

// What Start's thread writes to the debugger output: the thread's handle and id, as numbers.
unsigned threadNumber(std::thread& thread) {
    return static_cast<unsigned>(static_cast<uint64_t>(thread.native_handle()));
}

unsigned threadId(const std::thread& thread) {
    return static_cast<unsigned>(std::hash<std::thread::id>()(thread.get_id()));
}

// The calling thread's last Internet error and the server's text, to the debugger output.
void logInternetError() {
    DWORD error = 0;
    char text[256] = {};
    DWORD length = sizeof(text);
    if (InternetGetLastResponseInfoA(&error, text, &length)) {
        logDebug("HTTP: system error %u\n", static_cast<unsigned>(error));
        logDebug("HTTP: %s\n", text);
    }
}

void closeEvent(HANDLE& event) {
    if (event) {
        CloseHandle(event);
        event = nullptr;
    }
}

} // namespace

const char* httpErrorName(int code) {
    switch (code) {
    case HTTP_OK:
        return "Operation completed succesfully";
    case HTTP_ERROR_INIT:
        return "Cannot initialize internet services";
    case HTTP_ERROR_URL:
        return "URL not found";
    case HTTP_ERROR_SIZE:
        return "URL file data size cannot be queried";
    case HTTP_ERROR_READ:
        return "Cannot read data";
    // HTTP_ERROR_REFUSED and HTTP_ERROR_THREAD have no case, so 5 and 6 also end here.
    default:
        return "Unknown error value";
    }
}

CHttpDownload::~CHttpDownload() {
    Stop();
}

int CHttpDownload::Start(const char* url) {
    Stop();
    m_pListener = this;
    std::snprintf(m_szUrl, sizeof(m_szUrl), "%s", url ? url : "");
    m_hInternet = nullptr;
    m_hRequest = nullptr;
    m_iContentLength = 0;
    m_iBytesRead = 0;
    m_bFinished.store(0, std::memory_order_release);
    m_bRunning.store(1, std::memory_order_release);
    // Both events are auto-reset and start unsignalled, so one successful wait uses the signal up.
    // Each Start makes a new pair, so no signal is left over from an earlier run.
    m_hStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hDoneEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // Set before the thread exists, because a short download may reach EndThread first and its
    // false must not be overwritten.
    m_bThreadActive = true;
    try {
        m_Thread = std::thread(&CHttpDownload::ThreadProc, this);
    } catch (const std::system_error&) {
        // Nothing will run: the download reports that it is not running.
        m_bThreadActive = false;
        m_bRunning.store(0, std::memory_order_release);
        return HTTP_ERROR_THREAD;
    }
    logDebug("Thread %x with ID %x started !\n", threadNumber(m_Thread), threadId(m_Thread));
    return 0;
}

void CHttpDownload::Stop() {
    if (m_bThreadActive.load()) {
        if (!SetEvent(m_hStopEvent)) {
            logDebug("http: Failed to SetEvent !\n");
        }
        // A worker always ends (every Internet call has its time-out): after the wait it is joined,
        // never terminated.
        const DWORD waited = WaitForSingleObject(m_hDoneEvent, kStopWaitMs);
        if (waited == WAIT_OBJECT_0) {
            logDebug("\n\n\nWAITING FOR THREAD SUCCEEDED \n\n\n");
        } else if (waited == WAIT_FAILED) {
            logDebug("\n\n\nWAITING FOR THREAD FAILED !!!\n\n\n");
        }
    }
    // The join runs even when the wait timed out or the worker had already cleared its active
    // flag. Only after it may the events be closed, since the worker's last act is to signal the
    // done event.
    if (m_Thread.joinable()) {
        m_Thread.join();
        m_bRunning.store(0, std::memory_order_release);
    }
    m_bThreadActive = false;
    closeEvent(m_hStopEvent);
    closeEvent(m_hDoneEvent);
    CloseInternetHandles();
}

void CHttpDownload::CloseInternetHandles() {
    // The request is closed before the session it was opened from.
    for (HINTERNET* handle : {&m_hRequest, &m_hInternet}) {
        if (*handle) {
            InternetCloseHandle(*handle);
            *handle = nullptr;
        }
    }
}

void CHttpDownload::ThreadProc() {
    m_pListener->OnStart();
    if (!Connect()) {
        EndThread(false);
        return;
    }
    EndThread(ReadBody());
}

bool CHttpDownload::Connect() {
    m_hInternet = InternetOpenA("HTTP Agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!m_hInternet) {
        m_bRunning.store(0, std::memory_order_release);
        m_pListener->OnError(HTTP_ERROR_INIT);
        return false;
    }
    char url[260];
    DWORD length = sizeof(url);
    // The canonical form must fit 260 bytes; if it does not, no request is opened and the null
    // m_hRequest leads to HTTP_ERROR_URL.
    if (InternetCanonicalizeUrlA(m_szUrl, url, &length, 0)) {
        m_hRequest = InternetOpenUrlA(
            m_hInternet, url, nullptr, 0,
            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RESYNCHRONIZE, 0);
    }
    if (!m_hRequest) {
        FailRequest(HTTP_ERROR_URL);
        return false;
    }
    m_iBytesRead = 0;
    m_iContentLength = 0;
    m_pListener->OnConnected();
    DWORD announced = 0;
    DWORD size = sizeof(announced);
    if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &size,
                        nullptr)) {
        FailRequest(HTTP_ERROR_URL);
        return false;
    }
    // The Internet layer refuses lengths above 2147483647.
    m_iContentLength = static_cast<int32_t>(announced);
    if (!m_pListener->OnSize(m_iContentLength)) {
        FailRequest(HTTP_ERROR_REFUSED);
        return false;
    }
    return true;
}

void CHttpDownload::FailRequest(int code) {
    m_bRunning.store(0, std::memory_order_release);
    if (code != HTTP_ERROR_REFUSED) {
        // The error text is read before the handles are closed, as closing is another call that
        // may replace it.
        logInternetError();
    }
    CloseInternetHandles();
    m_pListener->OnError(code);
}

bool CHttpDownload::ReadBody() {
    if (m_iContentLength == 0) {
        m_pListener->OnComplete();
        return true;
    }
    uint8_t portion[kPortion];
    bool stopped = false;
    // A length of 2500 is read in requests of 1024, 1024 and 452 bytes when each one is filled.
    while (m_iBytesRead < m_iContentLength) {
        // Never more than the bytes still announced.
        const auto wanted = static_cast<DWORD>(std::min(kPortion, m_iContentLength - m_iBytesRead));
        DWORD count = 0;
        if (!InternetReadFile(m_hRequest, portion, wanted, &count)) {
            logInternetError();
            m_pListener->OnError(HTTP_ERROR_READ);
            stopped = true;
            break;
        }
        // Checked after the read, so bytes that arrived together with a stop request are dropped
        // without OnData.
        if (WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0) {
            stopped = true;
            break;
        }
        // A successful read of zero bytes marks the end of the body, so one shorter than announced
        // also ends with OnComplete and counts as finished.
        if (count == 0) {
            m_pListener->OnComplete();
            break;
        }
        m_iBytesRead += static_cast<int32_t>(count);
        if (!m_pListener->OnData(portion, static_cast<int>(count))) {
            stopped = true;
            break;
        }
        if (m_iBytesRead >= m_iContentLength) {
            m_pListener->OnComplete();
            break;
        }
    }
    // A failed read has already called OnError, so the listener gets both calls; a stop request or
    // a refusal by OnData gives OnStopped alone.
    if (stopped) {
        m_pListener->OnStopped();
    }
    return !stopped;
}

void CHttpDownload::EndThread(bool finished) {
    CloseInternetHandles();
    m_bThreadActive = false;
    // Finished goes first, so that a reader never sees the end without it.
    m_bFinished.store(finished ? 1 : 0, std::memory_order_release);
    m_bRunning.store(0, std::memory_order_release);
    SetEvent(m_hDoneEvent);
}
