/*
 * Offers a small part of the WinINet interface on top of libcurl. InternetOpenA makes a session,
 * InternetOpenUrlA uses it to make a request whose response head has already arrived, and the
 * query and read functions work on that request. Handles are pointers to objects with a common
 * base, and dynamic_cast tells sessions from requests. Failures leave a code and text for the
 * calling thread, and each handle is owned by the caller until InternetCloseHandle deletes it.
 */
#include "platform/inet/WinInet.h"

#include "platform/inet/CurlLibrary.h"
#include "platform/inet/HttpRequest.h"

#include <cstring>

namespace {

// Kept per thread, so a failure in one thread does not replace the error another is about to read.
// A successful call leaves the old values in place.
thread_local DWORD t_lastError = 0;
thread_local std::string t_lastText;

BOOL failWith(DWORD error, const char* text) {
    inetSetLastError(error, text);
    return FALSE;
}

// Copies text with its zero when it fits; length in: buffer size, out: characters or size needed.
BOOL copyText(const std::string& text, char* buffer, DWORD* length) {
    if (!length) {
        return failWith(ERROR_INVALID_PARAMETER, "no length");
    }
    // For "200" a buffer of 4 is needed. A smaller or null one sets *length to 4 and fails;
    // success sets it to 3, without the zero.
    if (!buffer || *length < text.size() + 1) {
        *length = static_cast<DWORD>(text.size() + 1);
        return failWith(ERROR_INSUFFICIENT_BUFFER, "buffer too small");
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    return TRUE;
}

} // namespace

void inetSetLastError(DWORD error, const std::string& text) {
    t_lastError = error;
    t_lastText = text;
}

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char*, DWORD) {
    if (accessType != INTERNET_OPEN_TYPE_DIRECT && accessType != INTERNET_OPEN_TYPE_PRECONFIG) {
        failWith(ERROR_INVALID_PARAMETER, "only direct access is offered");
        return nullptr;
    }
    if (proxy && *proxy) {
        failWith(ERROR_INVALID_PARAMETER, "proxies are not offered");
        return nullptr;
    }
    // Loads libcurl with the first session, so a missing library shows here and not only when a
    // URL is opened.
    if (!curlLibrary()) {
        failWith(ERROR_INTERNET_OUT_OF_HANDLES, "the transfer library cannot start");
        return nullptr;
    }
    auto* session = new InternetSession;
    session->agent = agent ? agent : "";
    return session;
}

BOOL InternetCanonicalizeUrlA(const char* url, char* buffer, DWORD* length, DWORD) {
    if (!url) {
        return failWith(ERROR_INVALID_PARAMETER, "no URL");
    }
    const CurlLibrary* curl = curlLibrary();
    if (!curl) {
        return failWith(ERROR_INTERNET_OUT_OF_HANDLES, "the transfer library cannot start");
    }
    CURLU* parsed = curl->url();
    char* canonical = nullptr;
    // The URL is parsed and put together again by libcurl, which encodes characters such as spaces
    // on the way. Any failing step leaves ok false.
    bool ok = parsed && curl->url_set(parsed, CURLUPART_URL, url, CURLU_URLENCODE) == CURLUE_OK &&
              curl->url_get(parsed, CURLUPART_URL, &canonical, 0) == CURLUE_OK;
    // Copied before libcurl's string is freed. Both release calls below accept null, so they serve
    // the failure paths too.
    std::string text = ok ? canonical : "";
    curl->free(canonical);
    curl->url_cleanup(parsed);
    if (!ok) {
        return failWith(ERROR_INTERNET_INVALID_URL, "malformed URL");
    }
    return copyText(text, buffer, length);
}

HINTERNET InternetOpenUrlA(HINTERNET session, const char* url, const char* headers, DWORD, DWORD, uintptr_t) {
    // Gives null for a null handle as well as for a request passed by mistake.
    auto* owner = dynamic_cast<InternetSession*>(session);
    if (!owner) {
        failWith(ERROR_INVALID_HANDLE, "not a session handle");
        return nullptr;
    }
    if (!url || headers) {
        failWith(ERROR_INVALID_PARAMETER, "no URL, or extra headers");
        return nullptr;
    }
    auto* request = new HttpRequest(*owner);
    // Blocks until the response head is there or the attempt fails. open() has recorded the error
    // by then, and deleting the request does not change it.
    if (!request->open(url)) {
        delete request;
        return nullptr;
    }
    return request;
}

BOOL HttpQueryInfoA(HINTERNET handle, DWORD infoLevel, void* buffer, DWORD* length, DWORD*) {
    auto* request = dynamic_cast<HttpRequest*>(handle);
    if (!request) {
        return failWith(ERROR_INVALID_HANDLE, "not a request handle");
    }
    int64_t value = 0;
    // The flag says only how the answer is returned, so it is masked out to find what is asked
    // for.
    switch (infoLevel & ~HTTP_QUERY_FLAG_NUMBER) {
    case HTTP_QUERY_STATUS_CODE:
        value = request->status();
        break;
    case HTTP_QUERY_CONTENT_LENGTH:
        value = request->contentLength();
        if (value < 0) {
            return failWith(ERROR_HTTP_HEADER_NOT_FOUND, "no Content-Length");
        }
        // Limits the answer to 2147483647, which also fits callers that keep the number in a
        // signed 32-bit variable.
        if (value > 0x7FFFFFFF) {
            return failWith(ERROR_HTTP_INVALID_HEADER, "Content-Length too large");
        }
        break;
    default:
        return failWith(ERROR_INVALID_PARAMETER, "unknown query");
    }
    // Without the flag the number is returned as decimal text, and length follows copyText()'s
    // rules.
    if (!(infoLevel & HTTP_QUERY_FLAG_NUMBER)) {
        return copyText(std::to_string(value), static_cast<char*>(buffer), length);
    }
    if (!length || !buffer || *length < sizeof(DWORD)) {
        if (length) {
            *length = sizeof(DWORD);
        }
        return failWith(ERROR_INSUFFICIENT_BUFFER, "buffer too small");
    }
    auto number = static_cast<DWORD>(value);
    std::memcpy(buffer, &number, sizeof(number));
    *length = sizeof(DWORD);
    return TRUE;
}

BOOL InternetReadFile(HINTERNET handle, void* buffer, DWORD toRead, DWORD* read) {
    auto* request = dynamic_cast<HttpRequest*>(handle);
    // A null buffer is accepted for a read of zero bytes. *read is set to 0 on failure too, so the
    // caller does not see an old count.
    if (!request || !read || (!buffer && toRead > 0)) {
        if (read) {
            *read = 0;
        }
        return failWith(request ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, "bad read");
    }
    return request->read(static_cast<char*>(buffer), toRead, read) ? TRUE : FALSE;
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, const void* buffer, DWORD length) {
    if (!handle) {
        return failWith(ERROR_INVALID_HANDLE, "no handle");
    }
    if (!buffer || length < sizeof(DWORD)) {
        return failWith(ERROR_INVALID_PARAMETER, "bad option value");
    }
    DWORD value = 0;
    // Copied bytewise because the caller's untyped buffer need not be aligned for a DWORD.
    std::memcpy(&value, buffer, sizeof(value));
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        // On a session this affects requests opened later, since each copies the value when it is
        // made. A request from InternetOpenUrlA has already connected, so for it only the receive
        // time-out still matters, from its next read on.
        handle->connectTimeout = value;
        return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        handle->receiveTimeout = value;
        return TRUE;
    default:
        return failWith(ERROR_INVALID_PARAMETER, "unknown option");
    }
}

BOOL InternetCloseHandle(HINTERNET handle) {
    if (!handle) {
        return failWith(ERROR_INVALID_HANDLE, "no handle");
    }
    // The base's virtual destructor lets this release a session or a request alike. A session may
    // be closed before its requests, as they hold their own copies of its settings.
    delete handle;
    return TRUE;
}

BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* length) {
    if (error) {
        *error = t_lastError;
    }
    std::string text = t_lastText;
    return copyText(text, buffer, length);
}
