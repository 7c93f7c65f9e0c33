#pragma once

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVector>

#include <functional>

// Where the window tells the operator what went wrong, or what a load found: a box of its own,
// not modal, sized to its text. A long text shows a summary, with the whole of it behind Show
// Details (the locators tried, long lists, paths). A message that comes while one is shown
// waits its turn, so nothing told is lost.
class ErrorBox : public QMessageBox {
    Q_OBJECT

public:
    ErrorBox();

    // Shows `text` (plain text, line breaks kept), or queues it behind the one shown.
    void showText(const QString &text);
    // The same with a button beside OK, labelled `action`, that closes the box and calls
    // `onAction`: what the message offers to do next.
    void showText(const QString &text, const QString &action, std::function<void()> onAction);
    // The offer's button while a message with one is shown; null otherwise.
    QPushButton *actionButton() const { return actionButton_; }
    // Hides the box and forgets what waited behind it.
    void clear();
    // The text shown, whole.
    QString fullText() const { return fullText_; }

    // What the box shows of `text` before Show Details: each line at most kLongestLine
    // characters, parenthesized lists of what was tried left out, at most kMostLines lines.
    // The text itself when it is short.
    static QString summaryOf(const QString &text);

    static constexpr int kLongestLine = 240;
    static constexpr int kMostLines = 12;

private:
    struct Message {
        QString text;
        QString action;
        std::function<void()> onAction;
    };

    void showNow(const Message &message);
    void showNext();

    QString fullText_;
    QVector<Message> waiting_;
    QPushButton *actionButton_ = nullptr;
};
