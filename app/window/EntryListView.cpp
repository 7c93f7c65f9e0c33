#include "app/window/EntryListView.h"

#include "app/list/ListEntries.h"

#include <QListWidget>

EntryListView::EntryListView(const ListEntries &entries, QListWidget *view)
    : QObject(view)
    , entries_(entries)
    , view_(view)
    , look_(view)
{
    connect(&entries, &ListEntries::reset, this, &EntryListView::showAll);
    connect(&entries, &ListEntries::appended, this, &EntryListView::showAppended);
    connect(&entries, &ListEntries::removed, this, [this](int row) { delete view_->takeItem(row); });
    connect(&entries, &ListEntries::changed, this, &EntryListView::showRow);
    connect(&entries, &ListEntries::textsChanged, this, &EntryListView::showTexts);
    showAll();
}

QListWidgetItem *EntryListView::itemFor(int row) const
{
    const ListEntry &entry = entries_.at(row);
    auto *item = new QListWidgetItem(entries_.shownText(row));
    if (entry.person.phone.refused()) {
        item->setForeground(view_->palette().color(QPalette::Disabled, QPalette::Text));
        QFont struck = view_->font();
        struck.setStrikeOut(true);
        item->setFont(struck);
    }
    if (entry.mark != EntryMark::None)
        look_.show(item, entry.mark, entry.reason);
    return item;
}

void EntryListView::showAll()
{
    view_->clear();
    showAppended(0, entries_.size());
}

void EntryListView::showAppended(int first, int count)
{
    // Items are whole before they enter the list: one insertion each, no change signals after.
    for (int row = first; row < first + count; ++row)
        view_->addItem(itemFor(row));
}

void EntryListView::showRow(int row)
{
    QListWidgetItem *item = view_->item(row);
    if (!item)
        return;
    const ListEntry &entry = entries_.at(row);
    item->setText(entries_.shownText(row));
    look_.show(item, entry.mark, entry.reason);
}

void EntryListView::showTexts()
{
    for (int row = 0; row < entries_.size() && row < view_->count(); ++row)
        view_->item(row)->setText(entries_.shownText(row));
}
