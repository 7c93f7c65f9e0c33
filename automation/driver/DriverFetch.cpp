/*
 * Supplies a driver, downloading one when nothing on the machine fits. provideDriver() tries the
 * local choice first and otherwise calls fetchDriver(), which takes the cache lock, looks in the
 * cache again, asks the index for an address, downloads the zip, takes the program out and has the
 * cache install it. The lock spans all these steps, so a process that waited finds the finished
 * driver. A WebDriverError from any of them is reworded for the user in one place, at the end of
 * fetchDriver().
 */
#include "automation/driver/DriverFetch.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/ChromeForTesting.h"
#include "automation/driver/DriverCache.h"
#include "automation/driver/InstalledBrowser.h"
#include "automation/webdriver/DriverProcess.h"

#include "automation/system/ZipArchive.h"

namespace {

// ChromeDriver is some 20 MB unpacked; an entry that unpacks to far more is not one, and
// unpacking it would take that much memory.
constexpr std::size_t kMaxDriverBytes = 64 * 1024 * 1024;

// The driver program inside a Chrome for Testing zip ("chromedriver-linux64/chromedriver"). Only
// its bytes are taken: the names in the zip never become paths here.
std::string driverInZip(std::string zip)
{
    // rfind() from position 0 tests the start of the data only and does not search through
    // megabytes.
    if (zip.rfind("PK\x03\x04", 0) != 0)
        throw WebDriverError(
            "",
            "the download is not a zip file"
                + std::string(zip.find("<html") != std::string::npos || zip.find("<!DOCTYPE") != std::string::npos
                                  ? " (an HTML page came instead)"
                                  : ""));
    const std::string name = DriverProcess::executableName();
    try {
        const ZipArchive archive(std::move(zip));
        for (const std::string &entry : archive.fileNames()) {
            // In "chromedriver-linux64/chromedriver" the part after the slash is compared. Without
            // a slash, npos + 1 wraps to 0 and the whole name is compared.
            if (entry.substr(entry.rfind('/') + 1) != name)
                continue;
            // The limit goes into the read itself, so an oversized entry need not be unpacked in
            // full to be refused. In the message, 64 * 1024 * 1024 bytes become 64 MB.
            std::optional<std::string> program = archive.read(entry, kMaxDriverBytes);
            if (!program)
                throw WebDriverError("",
                                     "the " + name + " in the downloaded zip unpacks to more than "
                                         + std::to_string(kMaxDriverBytes / (1024 * 1024))
                                         + " MB, larger than any ChromeDriver");
            // `*program` is not a plain local variable, so without std::move the whole program
            // would be copied.
            return std::move(*program);
        }
        throw WebDriverError("",
                             "the downloaded zip holds no " + name
                                 + (archive.fileNames().empty() ? std::string(" (it is incomplete or damaged)") : ""));
    } catch (const ZipError &error) {
        throw WebDriverError("", std::string("the downloaded zip is incomplete or damaged: ") + error.what());
    }
}

// A driver of the browser's major version in the cache, or empty.
std::string cachedFit(const DriverCache &cache, const ChromeVersion &browser)
{
    // entries() lists the newest first, so the first match is the newest driver of that major
    // version.
    for (const DriverCache::Entry &entry : cache.entries()) {
        if (entry.version.major == browser.major)
            return entry.program;
    }
    return {};
}

} // namespace

std::string fetchDriver(const DriverChoice &choice, const BrowserSettings &settings, DownloadOptions options)
{
    const DriverCache cache(settings);
    options.caFile = settings.driverIndexCaFile;
    // Lock needs a flag to watch; this one stays false for callers that gave none.
    static const std::atomic<bool> never{false};
    try {
        // Taken inside the try block, so that cancelling during the wait gets the same wording as
        // cancelling the download.
        const DriverCache::Lock lock(cache, options.cancelled ? *options.cancelled : never);
        // Another Quenvara may have installed it while this one waited.
        std::string cached = cachedFit(cache, choice.browserVersion);
        if (!cached.empty())
            return cached;
        // The index gets a copy of the options and drops the progress callback for its lists, so
        // the caller sees progress for the driver's zip alone.
        const ChromeForTesting index(settings.driverIndexAddress, options);
        const ChromeForTesting::Driver driver = index.find(choice.browserVersion, installedbrowser::driverPlatform());
        // Installs under the version the index named, which may differ from the browser's in build
        // or patch; install() checks the program against that same version.
        return cache.install(driver.version, driverInZip(download(driver.url, options)));
    } catch (const WebDriverError &error) {
        // The code is kept, so callers can tell a cancelled start from a failed one.
        if (error.code() == "cancelled")
            throw WebDriverError(error.code(),
                                 "The ChromeDriver download was cancelled, so Quenvara cannot start. Start it again "
                                 "to download ChromeDriver "
                                     + choice.browserVersion.text()
                                     + ", or put one beside Quenvara or in a folder on PATH.");
        // The cause, whether from the lock, the index, the download, the zip or the install,
        // becomes the `why` of the full message.
        throw WebDriverError("", noFittingDriverMessage(choice, settings, error.what()));
    }
}

std::string provideDriver(const BrowserSettings &settings, const DownloadOptions &options)
{
    const DriverChoice choice = chooseDriver(settings);
    if (!choice.driver.empty())
        return choice.driver;
    // Neither a driver nor a browser version is known here, so there is nothing to look up in the
    // index.
    if (!choice.needsFetch())
        throw WebDriverError("", noFittingDriverMessage(choice, settings, ""));
    return fetchDriver(choice, settings, options);
}
