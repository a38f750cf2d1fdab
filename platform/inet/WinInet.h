#pragma once
// The WinINet subset the update download uses, over libcurl: one plain HTTP GET of a URL, with its
// status and content length, read in portions. The request is exactly one GET of the given host
// and path: no proxy, no redirect followed, no cache, no other scheme than "http".
//
// Differences from the original library that callers rely on:
// - InternetOpenUrlA fails for any status outside 200 to 299 (the status line is kept for
//   InternetGetLastResponseInfoA).
// - InternetReadFile stops at the announced content length even when the server sends more.
// - Connecting and every read have a time-out (INTERNET_OPTION_CONNECT_TIMEOUT and
//   INTERNET_OPTION_RECEIVE_TIMEOUT, 5000 ms each by default), so a stalled server fails the call
//   and a caller polling a stop request between reads always gets to look at it. The receive
//   time-out runs on the process clock (platform/sys/SysClock.h).
//
// Handles are used by one thread at a time. Failed calls record an error for
// InternetGetLastResponseInfoA on the calling thread.

#include "platform/sys/WinTypes.h"

struct InternetHandleObject;
using HINTERNET = InternetHandleObject*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x01;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x02;
constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x04;

constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 1;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 2;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x10000;

constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 1;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 2;

constexpr DWORD INTERNET_DEFAULT_TIMEOUT = 5000;

// Error numbers (ours) of the failed calls.
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INTERNET_OUT_OF_HANDLES = 12001;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12003;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12004;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12005;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12006;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12007;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12008;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12009;
constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12010;
constexpr DWORD ERROR_HTTP_STATUS = 12011;
constexpr DWORD ERROR_INTERNET_INCOMPLETE = 12012;

// A session: the agent name sent with each request and the default time-outs. Only direct access
// is offered (the preconfigured type is taken as direct); a proxy name is refused.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy, const char* proxyBypass,
                        DWORD flags);

// Escapes what a URL may not hold as written (spaces and other unsafe bytes) and normalises it.
// length: in, the buffer's size; out, the characters written without the zero, or the size needed
// with ERROR_INSUFFICIENT_BUFFER.
BOOL InternetCanonicalizeUrlA(const char* url, char* buffer, DWORD* length, DWORD flags);

// Connects, sends one GET and waits for the response's status and headers. Null on failure,
// including a status outside 200 to 299 and any URL whose scheme is not "http". Extra headers are
// not offered (headers must be null).
HINTERNET InternetOpenUrlA(HINTERNET session, const char* url, const char* headers, DWORD headersLength,
                           DWORD flags, uintptr_t context);

// HTTP_QUERY_CONTENT_LENGTH or HTTP_QUERY_STATUS_CODE, as a DWORD with HTTP_QUERY_FLAG_NUMBER (length
// at least 4) or as decimal text. A missing content length, as in a chunked response, gives
// ERROR_HTTP_HEADER_NOT_FOUND; one above 2147483647 ERROR_HTTP_INVALID_HEADER.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* length, DWORD* index);

// Up to toRead bytes of the body, waiting at most the receive time-out for the first of them.
// TRUE with 0 bytes at the end of the body (the announced length or the end of the connection).
BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);

// Time-outs in milliseconds (a DWORD); a request takes its session's values when it is opened.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, const void* buffer, DWORD length);

BOOL InternetCloseHandle(HINTERNET handle);

// The calling thread's last error number, and the response's status line or the transfer's own
// error text; length as for InternetCanonicalizeUrlA.
BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* length);

// Test seam: how many InternetReadFile calls are waiting for the server now, past reading the clock
// for their time-out. A test moves a manual clock only once the read it means to time out is counted
// here, so that the read's time-out runs from the clock's reading before the move.
int inetReadsWaiting();
