#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
}

// A local HTTPS stand-in for Google's Chrome for Testing index and download host, on
// 127.0.0.1 with a certificate of a throwaway authority made for it. It lists one driver
// version for linux64 and win64, both served from here, and counts the requests it gets.
class DriverIndexStandIn {
public:
    enum class Serve {
        Zip, // the zip of the driver
        HtmlPage, // an HTML page with status 200 instead of the zip
        CutOffZip, // the first half of the zip
        SlowZip, // the zip, a little at a time (to cancel while it arrives)
        MilestoneOnly, // the per-build list lacks the build: found by major version
        ForeignAddress, // the index names a download on a host that is not ours
        WrongVersionZip, // a well-formed zip whose driver reports another version
        NumbersForTexts, // an index whose versions and addresses are numbers, not texts
        OversizedZip, // a zip whose driver entry unpacks to 65 MB
    };

    // `driver` is the program put into the zip; its --version must name `version`.
    DriverIndexStandIn(const QString &driver, const QString &version);
    ~DriverIndexStandIn();
    DriverIndexStandIn(const DriverIndexStandIn &) = delete;
    DriverIndexStandIn &operator=(const DriverIndexStandIn &) = delete;

    // "https://127.0.0.1:<port>/", the index's base address.
    QString address() const;
    // The authority that signed the server's certificate, and one that did not.
    QString caFile() const;
    QString otherCaFile() const;

    void serve(Serve what) { serve_ = what; }
    int requests() const { return requests_; }
    // Stops answering: connections are refused, as offline.
    void stop();

private:
    QByteArray index(bool byBuild) const;

    QTemporaryDir folder_;
    QString version_;
    QByteArray linuxZip_;
    QByteArray windowsZip_;
    QByteArray wrongVersionZip_;
    int port_ = 0;
    std::atomic<Serve> serve_{Serve::Zip};
    std::atomic<int> requests_{0};
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
};
