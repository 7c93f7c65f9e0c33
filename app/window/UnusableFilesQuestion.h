#pragma once

#include "app/decision/SendQuestions.h"

#include <QString>
#include <QVector>

class QWidget;

// Before a run, when people's own files cannot be sent (missing, unreadable, too large): each is
// named with its file and why; leave those people out (the default: nothing goes to a person
// without their file), or send nothing.
class UnusableFilesQuestion {
public:
    static constexpr const char *kName = "unusable files";
    enum class Answer { LeaveOut, Cancel };

    static Answer ask(QWidget *parent, const QVector<UnusableFile> &files);
    static QString text(const QVector<UnusableFile> &files);
};
