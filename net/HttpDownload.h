#pragma once
// One HTTP GET on a worker thread, read in portions of 1024 bytes, with listener operations that a
// subclass fills: start, connected, size, data, complete, stopped and error. A stop request is an
// event the worker looks at after every read; every call of the Internet layer has a time-out, so
// the worker always ends and Stop joins it.

#include "platform/inet/WinInet.h"

#include <atomic>
#include <cstdint>
#include <thread>

// Error codes of OnError.
constexpr int HTTP_OK = 0;
constexpr int HTTP_ERROR_INIT = 1;
constexpr int HTTP_ERROR_URL = 2;
constexpr int HTTP_ERROR_SIZE = 3;
constexpr int HTTP_ERROR_READ = 4;
// OnSize refused the announced length: no Internet error, and the listener logs its own reason.
constexpr int HTTP_ERROR_REFUSED = 5;
// Start's result when the thread cannot be made.
constexpr int HTTP_ERROR_THREAD = 6;

// The name of an error code ("Unknown error value" for codes without one).
const char* httpErrorName(int code);

class CHttpDownload {
public:
    static constexpr int kUrlSize = 512;
    static constexpr int kPortion = 1024;
    static constexpr DWORD kStopWaitMs = 60000;

    CHttpDownload() = default;
    virtual ~CHttpDownload();
    CHttpDownload(const CHttpDownload&) = delete;
    CHttpDownload& operator=(const CHttpDownload&) = delete;

    // Starts the worker on the URL (a download still running is stopped first): 0, or
    // HTTP_ERROR_THREAD when the thread cannot be made.
    int Start(const char* url);
    // Asks the worker to stop, waits for it (60 s at the most for its done event, then until it ends)
    // and closes the events and Internet handles. Harmless without a worker and when repeated.
    void Stop();

    // 1 from Start until the worker ends (acquire: what the worker wrote before is visible).
    int IsRunning() const { return m_bRunning.load(std::memory_order_acquire); }
    // 1 when the worker ended without a stop request and without a read error.
    int IsFinished() const { return m_bFinished.load(std::memory_order_acquire); }

    // Listener operations, called on the worker thread; here they do nothing.
    virtual void OnStart() {}
    virtual void OnConnected() {}
    virtual bool OnSize(int /*contentLength*/) { return true; }
    virtual bool OnData(const uint8_t* /*bytes*/, int /*count*/) { return true; }
    virtual void OnComplete() {}
    virtual void OnStopped() {}
    virtual void OnError(int /*code*/) {}

protected:
    void ThreadProc();

private:
    // Opens the connection and the URL and reads the length: false (after the error's listener call)
    // when one of them fails.
    bool Connect();
    // Reads the body up to the announced length; true unless stopped or a read failed.
    bool ReadBody();
    // A failed open, length query or size: running 0, the Internet layer's error texts (not for a
    // refused size, which is no Internet error), the handles closed, OnError.
    void FailRequest(int code);
    void CloseInternetHandles();
    // The worker's last steps on every path.
    void EndThread(bool finished);

    CHttpDownload* m_pListener = nullptr;
    char m_szUrl[kUrlSize] = {};
    HINTERNET m_hInternet = nullptr;
    HINTERNET m_hRequest = nullptr;
    int32_t m_iContentLength = 0;
    int32_t m_iBytesRead = 0;
    std::thread m_Thread;
    // Set while the worker runs its steps (the original's thread handle): Stop waits only then.
    std::atomic<bool> m_bThreadActive{false};
    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hDoneEvent = nullptr;
    std::atomic<int32_t> m_bRunning{0};
    std::atomic<int32_t> m_bFinished{0};
};
