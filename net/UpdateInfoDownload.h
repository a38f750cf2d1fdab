#pragma once
// The update text: downloaded at start-up from the update host's "update/info.txt" into memory, and
// polled by the log-in screen's states. The text comes over plain HTTP: it is only shown, as plain
// text, never stored or run, and at most 64 KiB long.

#include "engine/MemFile.h"
#include "net/HttpDownload.h"

#include <atomic>

// States of the update text's download.
constexpr int UPDATE_INFO_UNKNOWN = 0;
constexpr int UPDATE_INFO_DOWNLOADING = 3;
constexpr int UPDATE_INFO_COMPLETE = 4;
constexpr int UPDATE_INFO_STOPPED = 5;
constexpr int UPDATE_INFO_ERROR = 6;

class CUpdateInfoDownload : public CHttpDownload {
public:
    // The longest text taken; a longer announced length is refused.
    static constexpr int kMaxText = 64 * 1024;

    CUpdateInfoDownload() = default;
    // Stops the worker before the text goes.
    ~CUpdateInfoDownload() override;

    bool OnSize(int contentLength) override;
    bool OnData(const uint8_t* bytes, int count) override;
    void OnComplete() override;
    void OnStopped() override;
    void OnError(int code) override;

    // The state (acquire: once it is complete, the text is).
    int GetState() const { return m_iState.load(std::memory_order_acquire); }
    // Bytes of the text so far, with its closing zero once complete (read only after the worker ended).
    int TextBytes() const { return m_Text.GetPosition(); }
    // The zero-terminated text when complete, else null.
    const char* GetText() const;

private:
    std::atomic<int32_t> m_iState{UPDATE_INFO_UNKNOWN};
    CMemFile m_Text;
};

// Creates the process-wide downloader and starts it on "http://" + the "UpdateHost" of
// "connection.ini" + "/update/info.txt".
void startUpdateInfoDownload();
// 2 when the download finished with a text; otherwise 0 while it runs and 1 when it does not.
int getUpdateInfoState();
// The text once the download is complete, else null.
const char* getUpdateInfoText();
// The exit handler: stops a running download and deletes the downloader; harmless without one.
void destroyUpdateInfoDownload();
