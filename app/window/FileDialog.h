#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The open-file dialog, behind a seam: tests queue the answer the next dialog gives (a path,
// or an empty string for a cancelled dialog) and read what it was asked, so that no test
// ever blocks on a modal dialog.
class FileDialog {
public:
    struct Request {
        QWidget *parent = nullptr;
        QString caption;
        QString directory;
        QString filter;
    };

    // QFileDialog::getOpenFileName, unless a test has queued an answer.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter = QString());

    // QFileDialog::getOpenFileNames, unless a test has queued an answer (the paths, one a line).
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                        const QString &filter = QString());

    static void setNextAnswer(const QString &path);
    static void setNextAnswer(const QStringList &paths);
    static const Request &lastRequest();

private:
    static std::optional<QString> nextAnswer_;
    static Request lastRequest_;
};
