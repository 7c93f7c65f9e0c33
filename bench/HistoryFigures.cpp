#include "HistoryFigures.h"

#include "Figures.h"

#include "app/run/SendHistory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

HistoryFigures measureHistory()
{
    HistoryFigures figures;
    figures.messages = 100000;
    QTemporaryDir runs;
    const QByteArray fingerprint = SendHistory::fingerprint(QStringLiteral("Halo, promo hari ini"), QByteArray());
    {
        QFile file(runs.filePath(QStringLiteral("history.tsv")));
        file.open(QIODevice::WriteOnly);
        const QByteArray time = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODate).toLatin1();
        for (int n = 0; n < figures.messages; ++n)
            file.write(time + "\t628" + QByteArray::number(1200000000 + n) + '\t' + fingerprint + '\n');
    }
    QElapsedTimer timer;
    timer.start();
    SendHistory history(runs.path(), QStringLiteral("ID"));
    figures.openMs = double(timer.nsecsElapsed()) / 1e6;

    // What Send Message does: the fingerprint, then one look for each number of the list.
    timer.restart();
    const QByteArray again = SendHistory::fingerprint(QStringLiteral("Halo, promo hari ini"), QByteArray());
    int known = 0;
    for (int n = 0; n < figures.messages; ++n)
        known += history.lastSent(QStringLiteral("628%1").arg(1200000000 + n), again).has_value();
    figures.checkMs = double(timer.nsecsElapsed()) / 1e6;
    if (known != figures.messages)
        figures.checkMs = -1;

    Samples records;
    for (int n = 0; n < 20; ++n) {
        timer.restart();
        history.record(QStringLiteral("62899%1").arg(n), fingerprint, QDateTime::currentDateTime(),
                       SendHistory::State::Sent);
        records.add(double(timer.nsecsElapsed()) / 1e6);
    }
    figures.recordMs = records.median();
    return figures;
}
