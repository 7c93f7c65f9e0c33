#include "HistoryFigures.h"

#include "Figures.h"

#include "app/decision/HistoryMarks.h"
#include "app/decision/SendDecision.h"
#include "app/recipients/PhoneNumber.h"
#include "app/records/SendHistory.h"
#include "app/window/EntryListView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

const QString kBill = QStringLiteral("Halo {Nama}, tagihan bulan ini {Jumlah}");
const QStringList kHeaders{"Nama", "No HP", "Jumlah"};

// Customer n of a shop's list, as a workbook gives it.
Recipient customer(int n)
{
    Recipient person;
    person.written = QStringLiteral("0812%1").arg(10000000 + n);
    person.phone = readPhoneNumber(person.written, QStringLiteral("ID"));
    person.name = QStringLiteral("Pelanggan %1").arg(n);
    person.fields = QStringList{person.name, person.written, QStringLiteral("Rp %1").arg(150000 + n)};
    return person;
}

} // namespace

HistoryFigures measureHistory()
{
    HistoryFigures figures;
    figures.messages = 100000;
    QVector<ListEntry> entries;
    entries.reserve(figures.messages);
    for (int n = 0; n < figures.messages; ++n)
        entries.push_back({customer(n)});
    QTemporaryDir runs;
    {
        // Last month's bills went to every one of them.
        const OutgoingMessages bills(kBill, kHeaders, {});
        QFile file(runs.filePath(QStringLiteral("history.tsv")));
        file.open(QIODevice::WriteOnly);
        const QByteArray time = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODate).toLatin1();
        for (const ListEntry &entry : qAsConst(entries))
            file.write(time + '\t' + entry.person.phone.digits.toLatin1() + '\t'
                       + bills.forPerson(entry.person).fingerprint + '\n');
    }
    QElapsedTimer timer;
    timer.start();
    SendHistory history(runs.path(), QStringLiteral("ID"));
    figures.openMs = double(timer.nsecsElapsed()) / 1e6;

    // What Send Message does: each customer's message and fingerprint, then one look each.
    timer.restart();
    SendDecision decision(entries, kHeaders, kBill, QString());
    decision.choose(decision.plan().all());
    const int known = decision.alreadySent(history).size();
    figures.checkMs = known == figures.messages ? double(timer.nsecsElapsed()) / 1e6 : -1;

    // The same list loaded again: every entry marked, as the window shows it.
    QListWidget view;
    view.resize(200, 600);
    view.show();
    ListEntries list;
    const EntryListView shown(list, &view);
    list.replace(entries);
    QCoreApplication::processEvents();
    timer.restart();
    HistoryMarks marks(list);
    marks.follow(SendDecision(list.all(), kHeaders, kBill, QString()), history);
    view.repaint();
    figures.markMs = list.at(figures.messages - 1).mark == EntryMark::Sent ? double(timer.nsecsElapsed()) / 1e6 : -1;

    Samples records;
    const QByteArray fingerprint = OutgoingMessages::fingerprint(QStringLiteral("Halo"), QByteArray());
    for (int n = 0; n < 20; ++n) {
        timer.restart();
        history.record(QStringLiteral("62899%1").arg(n), fingerprint, QDateTime::currentDateTime(),
                       SendHistory::State::Sent);
        records.add(double(timer.nsecsElapsed()) / 1e6);
    }
    figures.recordMs = records.median();
    return figures;
}
