#pragma once
// libcurl, loaded when first wanted instead of with the program: it brings two dozen libraries of
// its own (TLS, Kerberos, LDAP, compression), whose loading would delay every start while the game
// needs HTTP for one download. The entry points are called through this table.

#include <curl/curl.h>
#include <string>

struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_pause) easy_pause = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;
};

// Loads the library of that name and takes every entry point; false with the reason in error when
// the library or one of its entry points is missing (the library is then let go).
bool loadCurlLibrary(const char* name, CurlLibrary& library, std::string& error);

// The process's libcurl ("libcurl.so.4"), loaded and globally initialised by its first user (the
// update download's own thread); null when that failed (said once on standard error). Loading it
// ahead from another thread would hold the loader's lock while the window loads the GL driver.
const CurlLibrary* curlLibrary();
