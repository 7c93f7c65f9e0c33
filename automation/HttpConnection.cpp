#include "automation/HttpConnection.h"

#include "automation/AutomationErrors.h"

#include <curl/curl.h>

namespace {

size_t appendToString(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

} // namespace

HttpConnection::HttpConnection()
{
    static CurlGlobal global;
    handle_ = curl_easy_init();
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
}

HttpConnection::~HttpConnection()
{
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

    const CURLcode result = curl_easy_perform(handle_);
    if (result != CURLE_OK)
        throw ConnectionError(curl_easy_strerror(result), method + " " + url);
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}
