#include "DriverIndexStandIn.h"

#include "ZipBytes.h"

#include <QFile>
#include <QProcess>

#include <httplib.h>

#include <chrono>
#include <map>
#include <stdexcept>

namespace {

void openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString()
                                 + " failed: " + process.readAllStandardError().toStdString());
}

// A throwaway authority, and a certificate for 127.0.0.1 signed by it.
void makeAuthority(const QString &folder, const QString &name)
{
    openssl(folder,
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=Quenvara test " + name});
}

void makeServerCertificate(const QString &folder)
{
    openssl(folder,
            {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "server.key",
             "-out", "server.csr", "-subj", "/CN=127.0.0.1"});
    QFile extensions(folder + "/server.ext");
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    openssl(folder,
            {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
             "server.pem", "-days", "2", "-extfile", "server.ext"});
}

QByteArray zipHolding(const QString &entry, const QByteArray &program)
{
    return zipOf({{entry, program}, {entry.section('/', 0, 0) + "/LICENSE.chromedriver", "license text\n"}});
}

QByteArray contentsOf(const QString &program)
{
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + program.toStdString());
    return file.readAll();
}

// The zip of a program, made once per test program: deflating a real driver takes seconds, and
// most tests start a stand-in of their own.
QByteArray zipOfProgram(const QString &entry, const QString &program)
{
    static std::map<std::pair<QString, QString>, QByteArray> made;
    QByteArray &zip = made[{entry, program}];
    if (zip.isEmpty())
        zip = zipHolding(entry, contentsOf(program));
    return zip;
}

} // namespace

DriverIndexStandIn::DriverIndexStandIn(const QString &driver, const QString &version)
    : version_(version)
{
    makeAuthority(folder_.path(), "ca");
    makeAuthority(folder_.path(), "other-ca");
    makeServerCertificate(folder_.path());
    linuxZip_ = zipOfProgram("chromedriver-linux64/chromedriver", driver);
    windowsZip_ = zipOfProgram("chromedriver-win64/chromedriver.exe", driver);
    // A driver of another build behind the listed version's address (a mix-up on the host).
    wrongVersionZip_ = zipHolding("chromedriver-linux64/chromedriver",
                                  "#!/bin/sh\necho 'ChromeDriver 1.0.0.1 (not the listed one)'\n");

    server_ = std::make_unique<httplib::SSLServer>(folder_.filePath("server.pem").toLocal8Bit().constData(),
                                                   folder_.filePath("server.key").toLocal8Bit().constData());
    server_->set_logger([this](const httplib::Request &, const httplib::Response &) { ++requests_; });
    server_->Get("/latest-patch-versions-per-build-with-downloads.json",
                 [this](const httplib::Request &, httplib::Response &response) {
                     response.set_content(index(true).toStdString(), "application/json");
                 });
    server_->Get("/latest-versions-per-milestone-with-downloads.json",
                 [this](const httplib::Request &, httplib::Response &response) {
                     response.set_content(index(false).toStdString(), "application/json");
                 });
    server_->Get(
        R"(/download/[^/]+/(linux64|win64)/chromedriver-[a-z0-9]+\.zip)",
        [this](const httplib::Request &request, httplib::Response &response) {
            const QByteArray zip = request.matches[1] == "linux64" ? linuxZip_ : windowsZip_;
            switch (serve_.load()) {
            case Serve::HtmlPage:
                response.set_content("<!DOCTYPE html><html><body>Sign in to continue</body></html>", "text/html");
                return;
            case Serve::WrongVersionZip:
                response.set_content(wrongVersionZip_.toStdString(), "application/zip");
                return;
            case Serve::OversizedZip:
                // Zeros: some 64 kB to send, 65 MB to unpack.
                response.set_content(
                    zipHolding("chromedriver-linux64/chromedriver", QByteArray(65 * 1024 * 1024, '\0')).toStdString(),
                    "application/zip");
                return;
            case Serve::CutOffZip:
                response.set_content(zip.left(zip.size() / 2).toStdString(), "application/zip");
                return;
            case Serve::SlowZip:
                response.set_content_provider(static_cast<size_t>(zip.size()), "application/zip",
                                              [zip](size_t offset, size_t, httplib::DataSink &sink) {
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                  const size_t length = std::min<size_t>(256 * 1024,
                                                                                         zip.size() - offset);
                                                  return sink.write(zip.constData() + offset, length);
                                              });
                return;
            default: response.set_content(zip.toStdString(), "application/zip");
            }
        });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("the index stand-in cannot listen");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() before the server runs would be lost, and its thread would never end.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

DriverIndexStandIn::~DriverIndexStandIn()
{
    stop();
}

void DriverIndexStandIn::stop()
{
    if (!thread_.joinable())
        return;
    server_->stop();
    thread_.join();
}

QString DriverIndexStandIn::address() const
{
    return QStringLiteral("https://127.0.0.1:%1/").arg(port_);
}

QString DriverIndexStandIn::caFile() const
{
    return folder_.filePath("ca.pem");
}

QString DriverIndexStandIn::otherCaFile() const
{
    return folder_.filePath("other-ca.pem");
}

QByteArray DriverIndexStandIn::index(bool byBuild) const
{
    const QString host = serve_ == Serve::ForeignAddress ? QStringLiteral("https://downloads.example.invalid/")
                                                         : address();
    const QString download = host + "download/" + version_ + "/%1/chromedriver-%1.zip";
    const QString entry = QStringLiteral(R"({"version":"%1","revision":"1","downloads":{"chrome":[],)"
                                         R"("chromedriver":[{"platform":"linux64","url":"%2"},)"
                                         R"({"platform":"win64","url":"%3"}]}})")
                              .arg(version_, download.arg("linux64"), download.arg("win64"));
    const QStringList parts = version_.split('.');
    if (serve_ == Serve::NumbersForTexts) {
        const QString numbers = QStringLiteral(R"({"version":120,"downloads":{"chromedriver":[{"platform":"linux64",)"
                                               R"("url":7},{"platform":"win64","url":7}]}})");
        return QStringLiteral(R"({"builds":{"%1":%2},"milestones":{"%3":%2}})")
            .arg(parts.mid(0, 3).join('.'), numbers, parts.at(0))
            .toUtf8();
    }
    if (byBuild) {
        const QString build = serve_ == Serve::MilestoneOnly ? QStringLiteral("1.2.3") : parts.mid(0, 3).join('.');
        return QStringLiteral(R"({"timestamp":"2026-12-01T00:00:00Z","builds":{"%1":%2}})").arg(build, entry).toUtf8();
    }
    return QStringLiteral(R"({"timestamp":"2026-12-01T00:00:00Z","milestones":{"%1":%2}})")
        .arg(parts.at(0), entry)
        .toUtf8();
}
