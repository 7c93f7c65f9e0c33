#pragma once

#include <QString>

class QWidget;

// The question before a run about some of its entries: leave them out (the default and the
// answer to Enter), do the other thing `otherAnswer` names, or cancel (Escape).
enum class LeaveOutAnswer { LeaveOut, Other, Cancel };
LeaveOutAnswer askLeaveOutOr(QWidget *parent, const QString &text, const QString &otherAnswer);
