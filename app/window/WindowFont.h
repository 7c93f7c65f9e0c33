#pragma once

#include <QFont>
#include <QString>
#include <QVector>

class QWidget;

// A text a widget shows at some other time than now, such as a button's label during a run.
struct WidgetText {
    QWidget *widget;
    QString text;
};

// The width a push button or label has for its text: the style's contents rect of a button
// (without icon or menu), the contents rect of a label less its margins.
int textRoom(const QWidget *widget);

// The window's positions and sizes are fixed, so the font gives way: the window's push buttons
// and labels get the desktop's font at the largest size, no larger than the desktop's, at
// which each of their texts, and each of `otherTexts`, fits its widget's text room. Returns
// that font. The other widgets keep the desktop's font.
QFont fitTextsToWidgets(QWidget *window, const QVector<WidgetText> &otherTexts = {});
