/*
 * Stores driver programs on disk, one subfolder per version, and finds them again by folder name.
 * entries() reads the disk on each call, so it also sees what another process installed. install()
 * fills a temporary folder, runs the program once to check it and then renames the folder to its
 * version. Lock makes processes take turns through a lock file in the same folder; fetchDriver()
 * holds it from its look at entries() until install() is done.
 */
#include "automation/driver/DriverCache.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/InstalledBrowser.h"
#include "automation/system/FileSync.h"
#include "automation/system/ProgramOutput.h"
#include "automation/webdriver/DriverProcess.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

namespace {

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string defaultBase()
{
    return (QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/drivers"))
        .toStdString();
}

// Compares the parts as numbers from left to right: 156.0.8078.149 comes before 156.0.8078.20,
// which a text comparison would reverse.
bool newerFirst(const DriverCache::Entry &a, const DriverCache::Entry &b)
{
    return std::tie(a.version.major, a.version.minor, a.version.build, a.version.patch)
        > std::tie(b.version.major, b.version.minor, b.version.build, b.version.patch);
}

} // namespace

// `folder_` is declared before `base_` and would be initialised first, so it is built in the body,
// once `base_` has its value.
DriverCache::DriverCache(const BrowserSettings &settings)
    : base_(settings.driverCacheFolder.empty() ? defaultBase() : settings.driverCacheFolder)
{
    folder_ = base_ + "/" + installedbrowser::driverPlatform();
}

std::string DriverCache::recordFile() const
{
    return base_ + "/versions.json";
}

std::vector<DriverCache::Entry> DriverCache::entries() const
{
    std::vector<Entry> found;
    const QDir folder(qt(folder_));
    // Unfinished installs have names starting with a dot and are not listed.
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const ChromeVersion version = ChromeVersion::parse(name.toStdString());
        const QString program = folder.filePath(name + QLatin1Char('/')
                                                + QLatin1String(DriverProcess::executableName()));
        // The name must be exactly what text() writes: "156.0.8078.149-old" parses as a version
        // but is left out. A folder without the program is left out too.
        if (!version.empty() && version.text() == name.toStdString() && QFile::exists(program))
            found.push_back({version, QDir::toNativeSeparators(program).toStdString()});
    }
    std::sort(found.begin(), found.end(), newerFirst);
    return found;
}

DriverCache::Lock::Lock(const DriverCache &cache, const std::atomic<bool> &cancelled)
{
    // The lock file lies in this folder, and QLockFile does not create folders.
    QDir().mkpath(qt(cache.folder()));
    file_ = std::make_unique<QLockFile>(qt(cache.folder()) + QStringLiteral("/.install.lock"));
    // Held for as long as its holder lives, however long a slow download takes; QLockFile
    // takes over the lock of a holder that is gone.
    file_->setStaleLockTime(0);
    // Waiting in steps of 200 ms lets `cancelled` be noticed between tries. When another process
    // holds the lock, neither error below applies and the loop goes on.
    while (!file_->tryLock(200)) {
        if (cancelled)
            throw WebDriverError("cancelled", "the ChromeDriver download was cancelled");
        if (file_->error() == QLockFile::PermissionError || file_->error() == QLockFile::UnknownError)
            throw WebDriverError("", "cannot write to Quenvara's driver folder " + cache.folder());
    }
}

// Defined here, where QLockFile is a complete type, because the unique_ptr has to delete it.
// Deleting it releases the lock.
DriverCache::Lock::~Lock() = default;

std::string DriverCache::install(const ChromeVersion &version, const std::string &driver) const
{
    const QString name = QLatin1String(DriverProcess::executableName());
    const QString finalFolder = qt(folder_) + QLatin1Char('/') + qt(version.text());
    // A version already in place is returned as it is, and the bytes in `driver` go unused.
    if (QFile::exists(finalFolder + QLatin1Char('/') + name))
        return QDir::toNativeSeparators(finalFolder + QLatin1Char('/') + name).toStdString();

    // Lies beside the final folder, so the rename stays within one file system. Every throw below
    // removes it through the destructor.
    QTemporaryDir partial(qt(folder_) + QStringLiteral("/.partial-XXXXXX"));
    if (!partial.isValid())
        throw WebDriverError("", "cannot write to Quenvara's driver folder " + folder_);
    QFile program(partial.filePath(name));
    if (!program.open(QIODevice::WriteOnly)
        || program.write(driver.data(), static_cast<qint64>(driver.size())) != static_cast<qint64>(driver.size())
        || !program.flush() || !syncToDisk(program)) // on disk before the rename makes it the cached driver
        throw WebDriverError("", "cannot write the driver to " + folder_);
    // Linux refuses to start a program that is still open for writing, so the file is closed
    // before the check below runs it.
    program.close();
    // A newly written file is not executable on Unix.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                           | QFile::ReadOther | QFile::ExeOther);

    const std::string said = programOutput(program.fileName().toStdString(), {"--version"});
    if (ChromeVersion::parse(said).text() != version.text())
        throw WebDriverError("",
                             "the downloaded driver does not report version " + version.text() + " (it said \""
                                 + said.substr(0, said.find('\n')) + "\")");
    // rmdir() leaves a folder with anything in it alone; the rename then fails instead of
    // replacing its contents.
    QDir().rmdir(finalFolder); // an empty folder left by someone else's failed attempt
    if (!QDir().rename(partial.path(), finalFolder))
        throw WebDriverError("", "cannot move the driver into place in " + folder_);
    // `partial` still holds the old path, where nothing is left for its destructor to remove.
    partial.setAutoRemove(false);
    return QDir::toNativeSeparators(finalFolder + QLatin1Char('/') + name).toStdString();
}
