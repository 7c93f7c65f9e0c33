/*
 * Looks up a ChromeDriver download address in two JSON lists, the one keyed by build first and the
 * one keyed by milestone when the first gives no address. find() downloads and parses a list and
 * picks one entry, and the helpers reduce that entry to a version and an address for the platform.
 * An empty address stands for "nothing found" throughout and is what moves the search on. The
 * result has to pass a version check and an address check before the caller gets it.
 */
#include "automation/driver/ChromeForTesting.h"

#include "automation/AutomationErrors.h"

#include <QUrl>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const char *const kByBuild = "latest-patch-versions-per-build-with-downloads.json";
const char *const kByMilestone = "latest-versions-per-milestone-with-downloads.json";
const char *const kStorageHost = "storage.googleapis.com";

// The chromedriver download of `platform` in one entry of either list, or an empty driver.
ChromeForTesting::Driver driverFor(const json &entry, const std::string &platform)
{
    // A key the list lacks arrives here as a JSON null, which becomes an empty driver instead of
    // an exception.
    if (!entry.is_object() || !entry.contains("downloads") || !entry.at("downloads").contains("chromedriver"))
        return {};
    for (const json &download : entry.at("downloads").at("chromedriver")) {
        if (download.is_object() && download.value("platform", std::string()) == platform)
            return {ChromeVersion::parse(entry.value("version", std::string())), download.value("url", std::string())};
    }
    return {};
}

// A 32-bit driver serves a 64-bit Windows as well.
ChromeForTesting::Driver driverIn(const json &entry, const std::string &platform)
{
    ChromeForTesting::Driver driver = driverFor(entry, platform);
    if (driver.url.empty() && platform == "win64")
        driver = driverFor(entry, "win32");
    return driver;
}

// Compares parsed parts, not a text prefix, so a host that merely begins with an accepted name
// does not pass. An address carrying a user name or password is refused as well.
bool trustedAddress(const std::string &address, const QUrl &index)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    // A missing port counts as 443: an index without a port matches addresses with none or with
    // 443, while an index on port 8443 needs 8443 in the address.
    const bool indexHost = url.host() == index.host() && url.port(443) == index.port(443);
    const bool storageHost = url.host() == QLatin1String(kStorageHost) && url.port(443) == 443;
    return indexHost || storageHost;
}

} // namespace

ChromeForTesting::ChromeForTesting(std::string indexAddress, DownloadOptions options)
    : indexAddress_(std::move(indexAddress))
    , options_(std::move(options))
{
}

ChromeForTesting::Driver ChromeForTesting::find(const ChromeVersion &browser, const std::string &platform) const
{
    // The lists are some hundred kB: their progress is not the driver's.
    DownloadOptions quiet = options_;
    quiet.progress = nullptr;
    // Parsing runs with exceptions off, so a body that is not JSON ends in the same error as a
    // missing section. The section is returned by value and so outlives the local `index`.
    const auto list = [&](const char *name, const char *key) {
        const json index = json::parse(download(indexAddress_ + name, quiet), nullptr, false);
        if (index.is_discarded() || !index.is_object() || !index.contains(key) || !index.at(key).is_object())
            throw WebDriverError("", indexAddress_ + name + " is not the Chrome for Testing index");
        return index.at(key);
    };
    Driver driver;
    try {
        // For browser 156.0.8078.149 the key is "156.0.8078" here and "156" in the second list,
        // which is downloaded only if this one gave no address.
        driver = driverIn(list(kByBuild, "builds").value(browser.buildText(), json()), platform);
        if (driver.url.empty())
            driver = driverIn(list(kByMilestone, "milestones").value(std::to_string(browser.major), json()), platform);
    } catch (const json::exception &error) {
        // A field of another type than the index's (a number for a version, say).
        throw WebDriverError("",
                             indexAddress_ + " is not the Chrome for Testing index as it is known: " + error.what());
    }
    // The version comes from the entry itself, not from its key, so an entry filed under the wrong
    // major version is refused.
    if (driver.url.empty() || driver.version.major != browser.major)
        throw WebDriverError("",
                             "the Chrome for Testing index lists no ChromeDriver " + std::to_string(browser.major)
                                 + " for " + platform);
    // The address was read from a download, and DriverCache::install() later runs what it leads
    // to, so it is checked before anything is fetched from it.
    if (!trustedAddress(driver.url, QUrl(QString::fromStdString(indexAddress_))))
        throw WebDriverError("", "the Chrome for Testing index names an untrusted download address: " + driver.url);
    return driver;
}
