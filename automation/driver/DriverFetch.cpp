#include "automation/driver/DriverFetch.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/ChromeForTesting.h"
#include "automation/driver/DriverCache.h"
#include "automation/driver/InstalledBrowser.h"
#include "automation/webdriver/DriverProcess.h"

#include <QBuffer>
#include <QtGui/private/qzipreader_p.h>

namespace {

// ChromeDriver is some 20 MB unpacked; an entry that says it is far larger is not one, and
// unpacking it would take that much memory.
constexpr qint64 kMaxDriverBytes = 64 * 1024 * 1024;

// The driver program inside a Chrome for Testing zip ("chromedriver-linux64/chromedriver"). Only
// its bytes are taken: the names in the zip never become paths here.
std::string driverInZip(const std::string &zip)
{
    if (zip.rfind("PK\x03\x04", 0) != 0)
        throw WebDriverError(
            "",
            "the download is not a zip file"
                + std::string(zip.find("<html") != std::string::npos || zip.find("<!DOCTYPE") != std::string::npos
                                  ? " (an HTML page came instead)"
                                  : ""));
    QByteArray bytes = QByteArray::fromStdString(zip);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QZipReader reader(&buffer);
    if (reader.status() != QZipReader::NoError || !reader.isReadable())
        throw WebDriverError("", "the downloaded zip is incomplete or damaged");
    const QString name = QLatin1String(DriverProcess::executableName());
    for (const QZipReader::FileInfo &entry : reader.fileInfoList()) {
        if (!entry.isFile || entry.filePath.section(QLatin1Char('/'), -1) != name)
            continue;
        if (entry.size > kMaxDriverBytes)
            throw WebDriverError("",
                                 "the " + name.toStdString() + " in the downloaded zip is "
                                     + std::to_string(entry.size / (1024 * 1024))
                                     + " MB, larger than any ChromeDriver");
        const QByteArray program = reader.fileData(entry.filePath);
        if (program.size() != entry.size || reader.status() != QZipReader::NoError)
            throw WebDriverError("", "the downloaded zip is incomplete or damaged");
        return program.toStdString();
    }
    throw WebDriverError("",
                         "the downloaded zip holds no " + name.toStdString()
                             + (reader.count() == 0 ? std::string(" (it is incomplete or damaged)") : ""));
}

// A driver of the browser's major version in the cache, or empty.
std::string cachedFit(const DriverCache &cache, const ChromeVersion &browser)
{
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
    static const std::atomic<bool> never{false};
    try {
        const DriverCache::Lock lock(cache, options.cancelled ? *options.cancelled : never);
        // Another Quenvara may have installed it while this one waited.
        std::string cached = cachedFit(cache, choice.browserVersion);
        if (!cached.empty())
            return cached;
        const ChromeForTesting index(settings.driverIndexAddress, options);
        const ChromeForTesting::Driver driver = index.find(choice.browserVersion, installedbrowser::driverPlatform());
        return cache.install(driver.version, driverInZip(download(driver.url, options)));
    } catch (const WebDriverError &error) {
        if (error.code() == "cancelled")
            throw WebDriverError(error.code(),
                                 "The ChromeDriver download was cancelled, so Quenvara cannot start. Start it again "
                                 "to download ChromeDriver "
                                     + choice.browserVersion.text()
                                     + ", or put one beside Quenvara or in a folder on PATH.");
        throw WebDriverError("", noFittingDriverMessage(choice, settings, error.what()));
    }
}

std::string provideDriver(const BrowserSettings &settings, const DownloadOptions &options)
{
    const DriverChoice choice = chooseDriver(settings);
    if (!choice.driver.empty())
        return choice.driver;
    if (!choice.needsFetch())
        throw WebDriverError("", noFittingDriverMessage(choice, settings, ""));
    return fetchDriver(choice, settings, options);
}
