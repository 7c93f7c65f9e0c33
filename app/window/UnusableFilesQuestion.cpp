#include "app/window/UnusableFilesQuestion.h"

#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

#include <QDir>

namespace {

// The question names so many people, then counts the rest.
constexpr int kNamed = 10;

} // namespace

QString UnusableFilesQuestion::text(const QVector<UnusableFile> &files)
{
    QString text = formText("The files of %1 people of this run cannot be sent, and nothing goes to them without "
                            "their file:")
                       .arg(files.size());
    for (const UnusableFile &file : files.mid(0, kNamed))
        text += QLatin1Char('\n')
            + formText("%1: %2 (%3)").arg(file.entry, QDir::toNativeSeparators(file.file), file.why);
    if (files.size() > kNamed)
        text += QLatin1Char('\n') + formText("… and %1 more").arg(files.size() - kNamed);
    return text;
}

UnusableFilesQuestion::Answer UnusableFilesQuestion::ask(QWidget *parent, const QVector<UnusableFile> &files)
{
    QuestionBox box(kName, text(files));
    box.addAnswer(formText("Leave them out"), int(Answer::LeaveOut));
    box.addAnswer(QMessageBox::Cancel, int(Answer::Cancel));
    box.setDefault(int(Answer::LeaveOut));
    box.setEscape(int(Answer::Cancel));
    return Answer(box.ask(parent));
}
