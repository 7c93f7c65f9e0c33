#pragma once

#include <chrono>
#include <string>

typedef void CURL;
struct curl_slist;

// One keep-alive HTTP/1.1 connection to a local server, through a single reused libcurl handle.
// Not thread-safe; the program talks to its driver from one thread.
class HttpConnection {
public:
    struct Response {
        long status = 0;
        std::string body;
    };

    HttpConnection();
    ~HttpConnection();
    HttpConnection(const HttpConnection &) = delete;
    HttpConnection &operator=(const HttpConnection &) = delete;

    // Sends a request; a body, if any, is sent as JSON. Throws ConnectionError when the server
    // cannot be reached or does not answer within the time-out.
    Response request(const std::string &method, const std::string &url, const std::string &body,
                     std::chrono::milliseconds timeout);

private:
    CURL *handle_;
    curl_slist *headers_;
};
