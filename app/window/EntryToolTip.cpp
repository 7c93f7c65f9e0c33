#include "app/window/EntryToolTip.h"

#include "app/window/FormText.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

namespace {

// A long message is shown in part: a tooltip is no reading pane.
constexpr int kShownMessage = 300;

} // namespace

EntryToolTip::EntryToolTip(QListWidget *list, const ListEntries &entries, MessageFor messageFor)
    : QObject(list)
    , list_(list)
    , entries_(entries)
    , messageFor_(std::move(messageFor))
{
    setObjectName(QStringLiteral("entryToolTip"));
    list->viewport()->installEventFilter(this);
}

QString EntryToolTip::textAt(int row) const
{
    if (row < 0 || row >= entries_.size())
        return QString();
    const ListEntry &entry = entries_.at(row);
    const PhoneReading &phone = entry.person.phone;
    QStringList lines;
    lines << formText("As written: %1").arg(entry.person.written);
    if (phone.refused()) {
        lines << formText("Refused, never sent: %1").arg(phone.refusal);
        return lines.join(QLatin1Char('\n'));
    }
    if (phone.unsettled())
        lines << formText("Reads two ways: +%1 (%2) or +%3 (%4); Send Message asks which")
                     .arg(phone.abroad, countryName(phone.abroadRegion), phone.home, countryName(phone.homeRegion));
    else if (!phone.region.isEmpty())
        lines << formText("Sent to: +%1 (%2)").arg(phone.digits, countryName(phone.region));
    else
        lines << formText("Sent to: +%1").arg(phone.digits);
    if (!phone.warning.isEmpty())
        lines << formText("Warning: %1").arg(phone.warning);
    if (const QListWidgetItem *item = list_->item(row); item && !item->toolTip().isEmpty())
        lines << item->toolTip(); // the mark the last run left
    switch (entry.delivery) {
    case MessageStatus::Unknown: break;
    case MessageStatus::Pending: lines << formText("WhatsApp: not taken yet (its clock)"); break;
    case MessageStatus::Sent: lines << formText("WhatsApp: one tick, taken but not yet delivered"); break;
    case MessageStatus::Delivered: lines << formText("WhatsApp: two ticks, delivered"); break;
    case MessageStatus::Read: lines << formText("WhatsApp: two blue ticks, read"); break;
    }
    QString message = messageFor_(entry.person);
    if (message.size() > kShownMessage)
        message = message.left(kShownMessage) + QChar(0x2026);
    if (!message.isEmpty())
        lines << formText("Message: %1").arg(message);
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
