#include "app/window/ErrorBox.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString shortened(const QString &line)
{
    if (line.size() <= ErrorBox::kLongestLine)
        return line;
    // Cut at a word, not inside one.
    int cut = line.lastIndexOf(QLatin1Char(' '), ErrorBox::kLongestLine - 1);
    if (cut < ErrorBox::kLongestLine / 2)
        cut = ErrorBox::kLongestLine - 1;
    return line.left(cut) + QStringLiteral(" …");
}

} // namespace

ErrorBox::ErrorBox()
{
    setWindowTitle(QStringLiteral("Information"));
    setIcon(QMessageBox::Information);
    setTextFormat(Qt::PlainText); // entries and paths are the operator's data, never markup
    setStandardButtons(QMessageBox::Ok);
    setModal(false);
    setWindowModality(Qt::NonModal);
    connect(this, &QMessageBox::finished, this, &ErrorBox::showNext, Qt::QueuedConnection);
}

void ErrorBox::showText(const QString &text)
{
    showText(text, QString(), {});
}

void ErrorBox::showText(const QString &text, const QString &action, std::function<void()> onAction)
{
    Message message{text, action, std::move(onAction)};
    if (isVisible()) {
        waiting_ << std::move(message);
        return;
    }
    showNow(message);
}

void ErrorBox::clear()
{
    waiting_.clear();
    hide();
}

QString ErrorBox::summaryOf(const QString &text)
{
    // "(tried css span[data-icon=send], xpath …)": what the program looked for, for whoever mends it.
    static const QRegularExpression tried(QStringLiteral(" ?\\(tried [^)]*\\)"));
    QString plain = text;
    plain.remove(tried);
    QStringList lines = plain.split(QLatin1Char('\n'));
    const int more = int(lines.size()) - kMostLines;
    if (more > 0) {
        lines = lines.mid(0, kMostLines);
        lines << (more == 1 ? tr("… and 1 more line") : tr("… and %1 more lines").arg(more));
    }
    for (QString &line : lines)
        line = shortened(line);
    return lines.join(QLatin1Char('\n'));
}

void ErrorBox::showNow(const Message &message)
{
    const QString &text = message.text;
    if (actionButton_) {
        removeButton(actionButton_);
        actionButton_->deleteLater();
        actionButton_ = nullptr;
    }
    if (!message.action.isEmpty()) {
        actionButton_ = addButton(message.action, QMessageBox::ActionRole);
        // Connected after the box's own handler: the box has closed when the action starts, so
        // whatever it tells shows at once.
        connect(actionButton_, &QPushButton::clicked, this, message.onAction);
    }
    fullText_ = text;
    const QString summary = summaryOf(text);
    setText(summary);
    // Show Details appears only when there is more to see.
    setDetailedText(summary == text ? QString() : text);
    adjustSize();
    show();
    raise();
}

void ErrorBox::showNext()
{
    // A message the last one's action told may be showing already; the waiting one comes next.
    if (!waiting_.isEmpty() && !isVisible())
        showNow(waiting_.takeFirst());
}
