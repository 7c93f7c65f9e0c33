#include "app/window/EntryListView.h"

#include "app/list/ListEntries.h"

#include <QListWidget>

namespace {

// A row that reads what it shows from its entry, through the view.
class EntryItem : public QListWidgetItem {
public:
    explicit EntryItem(const EntryListView &view)
        : view_(view)
    {
    }

    QVariant data(int role) const override
    {
        const QListWidget *list = listWidget();
        const QVariant shown = list ? view_.dataOf(list->row(this), role) : QVariant();
        return shown.isValid() ? shown : QListWidgetItem::data(role);
    }

private:
    const EntryListView &view_;
};

// The role a changed row is told through, so that the widget repaints it.
constexpr int kChangedRole = Qt::UserRole + 1;

} // namespace

EntryListView::EntryListView(const ListEntries &entries, QListWidget *view)
    : QObject(view)
    , entries_(entries)
    , view_(view)
    , look_(view)
    , struck_(view->font())
    , refused_(view->palette().color(QPalette::Disabled, QPalette::Text))
{
    struck_.setStrikeOut(true);
    connect(&entries, &ListEntries::reset, this, &EntryListView::showAll);
    connect(&entries, &ListEntries::appended, this, &EntryListView::showAppended);
    connect(&entries, &ListEntries::removed, this, [this](int row) { delete view_->takeItem(row); });
    connect(&entries, &ListEntries::changed, this, &EntryListView::showRow);
    connect(&entries, &ListEntries::textsChanged, this, &EntryListView::showTexts);
    showAll();
}

QVariant EntryListView::dataOf(int row, int role) const
{
    if (row < 0 || row >= entries_.size())
        return QVariant();
    const ListEntry &entry = entries_.at(row);
    switch (role) {
    case Qt::DisplayRole: return entries_.shownText(row);
    case Qt::ToolTipRole: return entry.mark == EntryMark::None ? QVariant() : EntryMarks::tip(entry.mark, entry.reason);
    case Qt::DecorationRole: return entry.mark == EntryMark::None ? QVariant() : look_.icon(entry.mark);
    case Qt::FontRole: return entry.person.phone.refused() ? QVariant(struck_) : QVariant();
    case Qt::ForegroundRole: return entry.person.phone.refused() ? QVariant(refused_) : QVariant();
    default: return QVariant();
    }
}

void EntryListView::showAll()
{
    view_->clear();
    showAppended(0, entries_.size());
}

void EntryListView::showAppended(int first, int count)
{
    for (int row = first; row < first + count; ++row)
        view_->addItem(new EntryItem(*this));
}

void EntryListView::showRow(int row)
{
    if (QListWidgetItem *item = view_->item(row))
        item->setData(kChangedRole, ++changes_);
}

void EntryListView::showTexts()
{
    // Every row repainted: the view asks each shown row again.
    view_->viewport()->update();
}
