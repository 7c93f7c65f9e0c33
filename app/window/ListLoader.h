#pragma once

#include "app/recipients/Recipient.h"

#include <optional>

#include <QString>

class QWidget;

// Load Number's side in the window: the file the operator picks, read on a thread of its own
// while the window goes on painting, with the question whether a list written in another country
// is read as that country's. It opens where the last list came from.
class ListLoader {
public:
    // `parent` parents the dialogs; `folder` is where the first pick opens.
    ListLoader(QWidget *parent, QString folder);

    // A list the operator picked, read with `country` (or the country its numbers name, as the
    // operator says); nullopt when none was picked. `failure` says why the file could not be
    // read; the list is then empty.
    struct Loaded {
        RecipientList list;
        QString failure;
    };
    std::optional<Loaded> pickAndRead(const QString &country);

private:
    RecipientList read(const QString &path, const QString &country, QString &failure);

    QWidget *parent_;
    QString folder_;
};
