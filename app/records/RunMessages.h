#pragma once

#include <QString>
#include <QVector>

#include <optional>

// One entry of a send run as Check delivery looks for its message again: the number, its list
// row then, the text it was sent (blank: the files alone), whether the send history had known the
// number before the run, and its last file: its name, and whether it went as a picture or video.
struct RunMessage {
    QString number;
    int row = -1;
    QString text;
    bool newContact = false;
    QString lastFile;
    bool lastFileAsMedia = false;
};

// What the last send run sent, in the run's order (the order of its report's rows): kept in the
// runs folder as last-run.json from the run's start, so that Check delivery finds the messages
// again after a restart too. The outcomes, times and states stay in the run's report.
struct RunMessages {
    QString reportPath;
    QString fileName; // the file's name in runs of one file for everyone; entries name their own
    bool messageAsCaption = false; // the text went as the last file's caption
    QVector<RunMessage> entries;
};

// Writes `messages` as the last run's, in place of any other. Returns an empty string, or why
// not; then no last run is kept, rather than an older one.
QString writeRunMessages(const QString &folder, const RunMessages &messages);

// The last run's messages; nullopt when there are none, or the file is not one Quenvara wrote.
// Its report path is held to isRunReportIn: the file is on disk, and the report is written over.
std::optional<RunMessages> readRunMessages(const QString &folder);
