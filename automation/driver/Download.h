#pragma once

#include <atomic>
#include <functional>
#include <string>

// One HTTPS download from the internet, on a libcurl handle of its own: certificates are
// checked against the system's trusted authorities (or only `caFile`, where tests set one),
// no proxy is bypassed, and the whole body is kept in memory (a driver's zip is some MB).
struct DownloadOptions {
    std::string caFile; // empty: the system's trust store
    // Called as bytes arrive, from the downloading thread; total is 0 while unknown.
    std::function<void(long long done, long long total)> progress;
    const std::atomic<bool> *cancelled = nullptr;
};

// The body of a 200 answer to a GET of `url`. Throws WebDriverError with the cause (cannot
// connect, certificate refused, HTTP status, cut off) or with code "cancelled".
std::string download(const std::string &url, const DownloadOptions &options);
