#include "app/window/EntryToolTip.h"

#include "app/run/DeliveryStates.h"
#include "app/run/ListEntries.h"
#include "app/window/FormText.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

namespace {

// A long message is shown in part: a tooltip is no reading pane.
constexpr int kShownMessage = 300;

} // namespace

EntryToolTip::EntryToolTip(QListWidget *list, MessageFor messageFor)
    : QObject(list)
    , list_(list)
    , messageFor_(std::move(messageFor))
{
    setObjectName(QStringLiteral("entryToolTip"));
    list->viewport()->installEventFilter(this);
}

QString EntryToolTip::textAt(int row) const
{
    const Recipient entry = listentries::at(list_, row);
    QStringList lines;
    lines << formText("As written: %1").arg(entry.written);
    if (entry.phone.refused()) {
        lines << formText("Refused, never sent: %1").arg(entry.phone.refusal);
    } else {
        lines << formText("Sent to: +%1").arg(entry.phone.digits);
        if (!entry.phone.warning.isEmpty())
            lines << formText("Warning: %1").arg(entry.phone.warning);
        if (const QListWidgetItem *item = list_->item(row); item && !item->toolTip().isEmpty())
            lines << item->toolTip(); // the mark the last run left
        switch (deliverystates::at(list_, row)) {
        case MessageStatus::Unknown: break;
        case MessageStatus::Pending: lines << formText("WhatsApp: not taken yet (its clock)"); break;
        case MessageStatus::Sent: lines << formText("WhatsApp: one tick, taken but not yet delivered"); break;
        case MessageStatus::Delivered: lines << formText("WhatsApp: two ticks, delivered"); break;
        case MessageStatus::Read: lines << formText("WhatsApp: two blue ticks, read"); break;
        }
        QString message = messageFor_(entry);
        if (message.size() > kShownMessage)
            message = message.left(kShownMessage) + QChar(0x2026);
        if (!message.isEmpty())
            lines << formText("Message: %1").arg(message);
    }
    return lines.join(QLatin1Char('\n'));
}

bool EntryToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QListWidgetItem *item = list_->itemAt(help->pos());
    if (!item) {
        QToolTip::hideText();
        return true;
    }
    // Plain text: the entries are the operator's data, never markup.
    QToolTip::showText(help->globalPos(),
                       textAt(list_->row(item)).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                       list_->viewport());
    return true;
}
