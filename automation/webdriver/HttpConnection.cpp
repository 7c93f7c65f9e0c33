#include "automation/webdriver/HttpConnection.h"

#include "automation/AutomationErrors.h"
#include "automation/webdriver/CommandAbandon.h"
#include "automation/webdriver/CurlHandle.h"

#include <curl/curl.h>

namespace {

size_t appendToString(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// How often a transfer looks whether it has been abandoned while it waits for the server.
constexpr int kAbandonCheckMs = 50;

} // namespace

HttpConnection::HttpConnection(CommandAbandon *abandon)
    : abandon_(abandon)
{
    handle_ = newCurlHandle();
    if (!handle_)
        throw WebDriverError("", "cannot initialise libcurl");
    // An empty "Expect:" stops curl from waiting for "100 Continue" before larger bodies.
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    headers_ = curl_slist_append(headers_, "Expect:");
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(handle_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, appendToString);
    // Driven through a multi handle, so that a transfer can be given up between two looks; the
    // multi handle keeps the connection alive from one request to the next.
    multi_ = curl_multi_init();
    if (!multi_) {
        curl_easy_cleanup(handle_);
        curl_slist_free_all(headers_);
        throw WebDriverError("", "cannot initialise libcurl");
    }
}

HttpConnection::~HttpConnection()
{
    curl_multi_cleanup(multi_);
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
}

HttpConnection::Response HttpConnection::request(const std::string &method, const std::string &url,
                                                 const std::string &body, std::chrono::milliseconds timeout)
{
    Response response;
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &response.body);
    if (method == "GET") {
        curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
    } else {
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    }
    // CURLOPT_POSTFIELDS switches the method to POST; CUSTOMREQUEST above keeps DELETE a DELETE.
    curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, method.c_str());

    if (abandon_ && abandon_->givenUp()) {
        abandoned_ = true;
        throw ConnectionError("abandoned, the driver did not answer before", method + " " + url);
    }
    const auto result = static_cast<CURLcode>(perform());
    if (abandoned_)
        throw ConnectionError("abandoned after the driver did not answer", method + " " + url);
    if (result != CURLE_OK)
        throw ConnectionError(curl_easy_strerror(result), method + " " + url);
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

int HttpConnection::perform()
{
    abandoned_ = false;
    const auto start = std::chrono::steady_clock::now();
    curl_multi_add_handle(multi_, handle_);
    CURLcode result = CURLE_OK;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
            break;
        if (abandon_ && abandon_->due(start)) {
            // The connection goes with the transfer; the next request opens a new one.
            abandon_->giveUp();
            abandoned_ = true;
            break;
        }
        curl_multi_poll(multi_, nullptr, 0, kAbandonCheckMs, nullptr);
    }
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi_, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle_)
            result = message->data.result;
    curl_multi_remove_handle(multi_, handle_);
    return result;
}
