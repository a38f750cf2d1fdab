/*
 * Fetches the update text over HTTP into memory and keeps one process-wide downloader for it.
 * OnSize reserves the buffer, OnData fills it and OnComplete closes it with a zero; each outcome
 * is published through the atomic state. The free functions create, query and destroy the
 * downloader, and work when there is none.
 */
#include "net/UpdateInfoDownload.h"

#include "engine/Log.h"
#include "net/ConnectionSettings.h"
#include "platform/sys/SysThread.h"

#include <cstdlib>
#include <string>

namespace {

// The process-wide update-text holder: null until start-up creates the downloader.
constinit CUpdateInfoDownload* g_pUpdateInfoDownload = nullptr;

} // namespace

// Stopping comes before the members are destroyed, since the callbacks write to m_Text.
CUpdateInfoDownload::~CUpdateInfoDownload() {
    Stop();
}

bool CUpdateInfoDownload::OnSize(int contentLength) {
    logDebug("HTTP: downloading file of size %d ...\n", contentLength);
    // The server's number is not trusted with an allocation: a text longer than the cap is refused.
    // Each refusal names its reason: the download then ends with no text and no further error line.
    if (contentLength < 0) {
        logDebug("HTTP: news of %d bytes refused: no such length\n", contentLength);
        return false;
    }
    if (contentLength > kMaxText) {
        logDebug("HTTP: news of %d bytes refused: more than the limit\n", contentLength);
        return false;
    }
    // The extra byte holds the zero that OnComplete appends: a text of 500 bytes reserves 501.
    if (!m_Text.Reserve(contentLength + 1)) {
        logDebug("HTTP: news of %d bytes refused: no memory for it\n", contentLength);
        return false;
    }
    m_iState.store(UPDATE_INFO_DOWNLOADING, std::memory_order_release);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    return true;
}

bool CUpdateInfoDownload::OnData(const uint8_t* bytes, int count) {
    logDebug("HTTP: next data portion %d bytes !\n", count);
    // A missing buffer or a short write gives false, so a cut portion does not count as stored.
    return m_Text.GetData() && m_Text.Write(bytes, count) == count;
}

void CUpdateInfoDownload::OnComplete() {
    // The zero must go in before the state is stored: GetText hands out the buffer as a C string
    // once it sees the complete state.
    m_Text.PutChar(0);
    m_iState.store(UPDATE_INFO_COMPLETE, std::memory_order_release);
    logDebug("HTTP: download complete !\n");
}

void CUpdateInfoDownload::OnStopped() {
    m_iState.store(UPDATE_INFO_STOPPED, std::memory_order_release);
    logDebug("HTTP: download stopped !\n");
}

void CUpdateInfoDownload::OnError(int code) {
    m_iState.store(UPDATE_INFO_ERROR, std::memory_order_release);
    // A refused size was logged with its reason by OnSize.
    if (code != HTTP_ERROR_REFUSED) {
        logDebug("HTTP: error %s !\n", httpErrorName(code));
    }
}

// The text stays owned by the downloader, so the pointer ends with destroyUpdateInfoDownload or
// the next start.
const char* CUpdateInfoDownload::GetText() const {
    return GetState() == UPDATE_INFO_COMPLETE ? reinterpret_cast<const char*>(m_Text.GetData()) : nullptr;
}

void startUpdateInfoDownload() {
    // The static is initialised once, so repeated starts register the exit handler a single time.
    static const bool exitHandlerSet = std::atexit(destroyUpdateInfoDownload) == 0;
    (void)exitHandlerSet;
    destroyUpdateInfoDownload();
    const std::string url = "http://" + readConnectionSettings().updateHost + "/update/info.txt";
    g_pUpdateInfoDownload = new CUpdateInfoDownload;
    logDebug("HTTP: startDownload ...\n");
    g_pUpdateInfoDownload->Start(url.c_str());
}

// Gives 2 when finished with at least one byte, 0 while running, and 1 otherwise, also when no
// downloader exists.
int getUpdateInfoState() {
    CUpdateInfoDownload* download = g_pUpdateInfoDownload;
    if (!download) {
        return 1;
    }
    if (download->IsFinished() && download->TextBytes() >= 1) {
        return 2;
    }
    return download->IsRunning() ? 0 : 1;
}

const char* getUpdateInfoText() {
    return g_pUpdateInfoDownload ? g_pUpdateInfoDownload->GetText() : nullptr;
}

// Clearing the pointer makes a second call harmless, as when the exit handler runs after an
// explicit destroy.
void destroyUpdateInfoDownload() {
    if (!g_pUpdateInfoDownload) {
        return;
    }
    if (g_pUpdateInfoDownload->IsRunning()) {
        g_pUpdateInfoDownload->Stop();
    }
    delete g_pUpdateInfoDownload;
    g_pUpdateInfoDownload = nullptr;
}
