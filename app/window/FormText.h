#pragma once

#include <QCoreApplication>
#include <QString>

// A text of the window, translated in the window's context ("Form"), as Ui_Form's own are.
inline QString formText(const char *text)
{
    return QCoreApplication::translate("Form", text);
}
