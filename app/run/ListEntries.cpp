#include "app/run/ListEntries.h"

#include <QCoreApplication>
#include <QListWidget>

namespace {

constexpr int kRecipientRole = Qt::UserRole + 10;

} // namespace

namespace listentries {

QString shownText(const Recipient &entry)
{
    if (entry.phone.refused())
        return QCoreApplication::translate("Form", "%1 (refused)").arg(entry.written);
    return entry.name.isEmpty() ? entry.phone.digits : entry.phone.digits + QStringLiteral("  ") + entry.name;
}

void append(QListWidget *list, const QVector<Recipient> &entries)
{
    const QColor refusedColor = list->palette().color(QPalette::Disabled, QPalette::Text);
    QFont refusedFont = list->font();
    refusedFont.setStrikeOut(true);
    // Items are whole before they enter the list: one insertion each, no change signals after.
    for (const Recipient &entry : entries) {
        auto *item = new QListWidgetItem(shownText(entry));
        item->setData(kRecipientRole, QVariant::fromValue(entry));
        if (entry.phone.refused()) {
            item->setForeground(refusedColor);
            item->setFont(refusedFont);
        }
        list->addItem(item);
    }
}

Recipient at(const QListWidget *list, int row)
{
    const QListWidgetItem *item = list->item(row);
    if (!item)
        return {};
    const QVariant stored = item->data(kRecipientRole);
    if (stored.isValid())
        return stored.value<Recipient>();
    Recipient plain;
    plain.written = item->text();
    plain.phone.digits = item->text();
    return plain;
}

QVector<Recipient> all(const QListWidget *list)
{
    QVector<Recipient> entries;
    entries.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        entries << at(list, row);
    return entries;
}

QString numberAt(const QListWidget *list, int row)
{
    return at(list, row).phone.digits;
}

} // namespace listentries
