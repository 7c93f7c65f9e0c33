#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// A zip archive made in memory with libzip, each entry deflated, in the order given; for the
// tests' workbooks and driver downloads.
QByteArray zipOf(const QVector<QPair<QString, QByteArray>> &entries);
