#pragma once

#include <curl/curl.h>

// A new libcurl easy handle, or nullptr. libcurl's process-wide set-up is done before the
// first handle, once for every kind of transfer, and undone when the program ends.
inline CURL *newCurlHandle()
{
    static const struct Global {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~Global() { curl_global_cleanup(); }
        Global(const Global &) = delete;
        Global &operator=(const Global &) = delete;
    } global;
    return curl_easy_init();
}
