#include "app/window/WindowFont.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

int textRoom(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        // What of QPushButton's own style option decides where its label goes.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    if (const auto *check = qobject_cast<const QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check).width();
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->contentsRect().width() - 2 * label->margin();
    return widget->contentsRect().width();
}

QFont fitTextsToWidgets(QWidget *window, const QVector<WidgetText> &otherTexts)
{
    QVector<WidgetText> texts = otherTexts;
    QVector<QWidget *> widgets;
    for (QPushButton *button : window->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        widgets << button;
        texts.append({button, button->text()});
    }
    for (QLabel *label : window->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        widgets << label;
        texts.append({label, label->text()});
    }
    for (QCheckBox *check : window->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly)) {
        widgets << check;
        texts.append({check, check->text()});
    }
    const auto fits = [&texts](const QFont &font) {
        const QFontMetrics metrics(font);
        return std::all_of(texts.cbegin(), texts.cend(), [&metrics](const WidgetText &text) {
            return metrics.horizontalAdvance(text.text) <= textRoom(text.widget);
        });
    };

    // Down in whole pixels, as the sizes between draw the same; not below half the desktop's
    // size, where no text would read anyway.
    QFont font = window->font();
    const int desktopPixels = QFontInfo(font).pixelSize();
    for (int pixels = desktopPixels - 1; pixels >= (desktopPixels + 1) / 2 && !fits(font); --pixels)
        font.setPixelSize(pixels);
    for (QWidget *widget : widgets)
        widget->setFont(font);
    return font;
}
