#include "app/window/FileDialog.h"

#include <QFileDialog>

std::optional<QString> FileDialog::nextAnswer_;
FileDialog::Request FileDialog::lastRequest_;

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter)
{
    lastRequest_ = {parent, caption, directory, filter};
    if (nextAnswer_) {
        QString answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer;
    }
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList FileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter)
{
    lastRequest_ = {parent, caption, directory, filter};
    if (nextAnswer_) {
        const QString answer = *nextAnswer_;
        nextAnswer_.reset();
        return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

void FileDialog::setNextAnswer(const QString &path)
{
    nextAnswer_ = path;
}

void FileDialog::setNextAnswer(const QStringList &paths)
{
    nextAnswer_ = paths.join(QLatin1Char('\n'));
}

const FileDialog::Request &FileDialog::lastRequest()
{
    return lastRequest_;
}
