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

void FileDialog::setNextAnswer(const QString &path)
{
    nextAnswer_ = path;
}

const FileDialog::Request &FileDialog::lastRequest()
{
    return lastRequest_;
}
