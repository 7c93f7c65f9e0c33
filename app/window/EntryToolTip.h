#pragma once

#include "app/list/ListEntries.h"
#include "app/recipients/Recipient.h"

#include <QObject>

#include <functional>

class QListWidget;

// A row's tooltip says who it is: the number as written and as sent, any warning or why it is
// refused, its mark, what WhatsApp showed of the message it was sent, and the message this
// person will get. Made as it is shown, so that it follows the message being written.
class EntryToolTip : public QObject {
public:
    using MessageFor = std::function<QString(const Recipient &)>;

    // `list` shows `entries`.
    EntryToolTip(QListWidget *list, const ListEntries &entries, MessageFor messageFor);

    // The tooltip of a row.
    QString textAt(int row) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *list_;
    const ListEntries &entries_;
    MessageFor messageFor_;
};
