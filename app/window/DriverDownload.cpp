#include "app/window/DriverDownload.h"

#include "automation/AutomationErrors.h"
#include "automation/driver/DriverFetch.h"

#include <QCoreApplication>

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

DriverDownload::DriverDownload(DriverChoice choice, Settings settings)
    : choice_(std::move(choice))
    , settings_(std::move(settings))
{
    dialog_.setWindowTitle(QStringLiteral("Quenvara"));
    dialog_.setLabelText(QCoreApplication::translate("DriverDownload", "Downloading ChromeDriver %1 for the browser…")
                             .arg(QString::fromStdString(choice_.browserVersion.text())));
    dialog_.setCancelButtonText(QCoreApplication::translate("DriverDownload", "Cancel"));
    dialog_.setMinimumDuration(0);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setRange(0, 0);
    connect(this, &DriverDownload::progressed, this, &DriverDownload::showProgress, Qt::QueuedConnection);
    connect(this, &DriverDownload::ended, &dialog_, &QDialog::accept, Qt::QueuedConnection);
    // The download notices the flag at its next progress report: within a fraction of a second.
    connect(&dialog_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
}

DriverDownload::~DriverDownload()
{
    cancelled_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::string DriverDownload::run()
{
    thread_ = std::thread([this] {
        DownloadOptions options;
        options.cancelled = &cancelled_;
        options.progress = [this](long long done, long long total) { emit progressed(done, total); };
        try {
            driver_ = fetchDriver(choice_, settings_, options);
        } catch (const WebDriverError &error) {
            failure_ = error.what();
            failureCode_ = error.code();
        } catch (const std::exception &error) {
            // Whatever else fails in the download is a failed start-up, never the program's end.
            failure_ = std::string("the ChromeDriver download failed: ") + error.what();
        } catch (...) {
            failure_ = "the ChromeDriver download failed";
        }
        emit ended();
    });
    dialog_.exec();
    // Cancel closes the window at once; the thread ends at its next progress report.
    cancelled_ = cancelled_ || dialog_.wasCanceled();
    thread_.join();
    if (!failure_.empty())
        throw WebDriverError(failureCode_, failure_);
    return driver_;
}

void DriverDownload::showProgress(qint64 done, qint64 total)
{
    if (total <= 0 || dialog_.wasCanceled())
        return;
    // QProgressDialog counts in int: kilobytes keep a driver's size well inside it.
    dialog_.setRange(0, static_cast<int>(total / 1024));
    dialog_.setValue(static_cast<int>(done / 1024));
    dialog_.setLabelText(
        QCoreApplication::translate("DriverDownload", "Downloading ChromeDriver %1 for the browser…\n%2 of %3 MB")
            .arg(QString::fromStdString(choice_.browserVersion.text()), megabytes(done), megabytes(total)));
}

void ensureDriver(const Settings &settings)
{
    DriverChoice choice = chooseDriver(settings);
    if (!choice.needsFetch())
        return;
    DriverDownload(std::move(choice), settings).run();
}
