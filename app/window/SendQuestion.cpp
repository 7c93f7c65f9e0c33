#include "app/window/SendQuestion.h"

#include "app/window/FormText.h"
#include "app/window/QuestionBox.h"

#include <QLocale>

QString SendQuestion::text(const RunSummary &summary)
{
    QStringList lines{formText("Send to %1 numbers?").arg(QLocale().toString(summary.people))};
    if (summary.ownFiles > 0)
        lines << formText("%1 of them get a file of their own first.").arg(QLocale().toString(summary.ownFiles));
    if (!summary.files.isEmpty())
        lines << formText("Files for everyone, in this order: %1").arg(summary.files.join(QStringLiteral(", ")));
    if (summary.mediaFiles > 0)
        lines << formText("Pictures and videos go as media, shown in the chat.");
    const bool withFiles = summary.ownFiles > 0 || !summary.files.isEmpty();
    if (summary.hasText && withFiles)
        lines << (summary.messageAsCaption ? formText("The message goes as the caption of the last file.")
                                           : formText("The message goes after the files."));
    if (summary.texts > 1)
        lines << formText("%1 different texts go out.").arg(QLocale().toString(summary.texts));
    return lines.join(QLatin1Char('\n'));
}

SendQuestion::Answer SendQuestion::ask(QWidget *parent, const RunSummary &summary)
{
    QuestionBox box(kName, text(summary));
    box.addAnswer(formText("Send"), int(Answer::Send));
    box.addAnswer(formText("Start later…"), int(Answer::Later));
    box.addAnswer(QMessageBox::Cancel, int(Answer::Cancel));
    box.setDefault(int(Answer::Send));
    box.setEscape(int(Answer::Cancel));
    return Answer(box.ask(parent));
}
