/*
 * Runs one blocking libcurl GET and gathers the body in memory. download() sets the options, and
 * while curl_easy_perform() runs it calls keep() with pieces of the body and report() with the
 * progress. Both callbacks reach the same Transfer through a void pointer and stop the transfer by
 * their return value. download() then turns libcurl's result or the HTTP status into a
 * WebDriverError.
 */
#include "automation/driver/Download.h"

#include "automation/AutomationErrors.h"
#include "automation/webdriver/CurlHandle.h"

#include <curl/curl.h>

#include <memory>

namespace {

// A driver zip is about 10 MB; a server that sends far more is not the one we asked.
constexpr size_t kMaxBytes = 200 * 1024 * 1024;

// Referring to the caller's options is enough, since the struct does not outlive the download()
// call.
struct Transfer {
    const DownloadOptions &options;
    std::string body;
};

// libcurl treats a count other than the one it passed as a write error, so returning 0 ends the
// transfer. The size is tested before appending, so the body never grows past kMaxBytes.
size_t keep(char *data, size_t size, size_t count, void *target)
{
    auto *transfer = static_cast<Transfer *>(target);
    if (transfer->body.size() + size * count > kMaxBytes)
        return 0;
    transfer->body.append(data, size * count);
    return size * count;
}

// A nonzero result makes curl_easy_perform() return CURLE_ABORTED_BY_CALLBACK. libcurl also calls
// this while no bytes arrive, so cancelling works on a stalled transfer too.
int report(void *target, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    const auto *transfer = static_cast<Transfer *>(target);
    if (transfer->options.cancelled && *transfer->options.cancelled)
        return 1;
    if (transfer->options.progress)
        transfer->options.progress(done, total);
    return 0;
}

} // namespace

std::string download(const std::string &url, const DownloadOptions &options)
{
    const std::unique_ptr<CURL, void (*)(CURL *)> handle(newCurlHandle(), curl_easy_cleanup);
    if (!handle)
        throw WebDriverError("", "cannot initialise libcurl");
    CURL *curl = handle.get();
    Transfer transfer{options, {}};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    // Keeps libcurl from using signals for its timeouts, as they would affect the whole process
    // and not just this thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed but ends as an error at the status check below, so an address
    // accepted by ChromeForTesting::find() cannot lead on to another host.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // A stalled transfer ends after half a minute; a slow but moving one may take its time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl does not call the progress function unless this is 0, and cancelling depends on that
    // function.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, report);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_ABORTED_BY_CALLBACK)
        throw WebDriverError("cancelled", "the ChromeDriver download was cancelled");
    if (result != CURLE_OK)
        throw WebDriverError("", url + ": " + curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl returns CURLE_OK for a 404 as well; without this test the error page would be
    // returned as the body.
    if (status != 200)
        throw WebDriverError("", url + ": the server answered HTTP " + std::to_string(status));
    return std::move(transfer.body);
}
