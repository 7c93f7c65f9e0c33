#pragma once

#include <chrono>
#include <string>

class CommandAbandon;
typedef void CURL;
typedef void CURLM;
struct curl_slist;

// One keep-alive HTTP/1.1 connection to a local server, through a single reused libcurl handle.
// Not thread-safe; the program talks to its driver from one thread.
class HttpConnection {
public:
    struct Response {
        long status = 0;
        std::string body;
    };

    // `abandon`, when given, lets another thread give up on its requests (see setAbandon).
    explicit HttpConnection(CommandAbandon *abandon = nullptr);
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // Sends a request; a body, if any, is sent as JSON. Throws ConnectionError when the server
    // cannot be reached or does not answer within the time-out, or the request was abandoned.
    Response request(const std::string &method, const std::string &url, const std::string &body,
                     std::chrono::milliseconds timeout);

    // Requests from now on may be abandoned through `abandon` (from any thread); nullptr: never.
    void setAbandon(CommandAbandon *abandon) { abandon_ = abandon; }
    // Whether the last request failed because it was abandoned.
    bool abandoned() const { return abandoned_; }

private:
    // Runs the transfer set up on the handle; returns its CURLcode.
    int perform();

    CURL *handle_;
    CURLM *multi_;
    curl_slist *headers_;
    CommandAbandon *abandon_ = nullptr;
    bool abandoned_ = false;
};
