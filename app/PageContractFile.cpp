#include "app/PageContractFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const char *const kFileName = "page-contract.json";

} // namespace

QStringList pageContractFolders()
{
    QStringList folders;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!data.isEmpty())
        folders << data;
    folders << QCoreApplication::applicationDirPath();
    return folders;
}

page::Contract loadPageContract(const QStringList &folders, QString *problem)
{
    page::Contract contract = page::builtInContract();
    QStringList places;
    for (const QString &folder : folders)
        places << QDir::toNativeSeparators(folder);
    contract.overrideHint = QStringLiteral("put it in %1").arg(places.join(QStringLiteral(" or "))).toStdString();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(kFileName));
        QFile file(path);
        if (!file.exists())
            continue;
        const QString shown = QDir::toNativeSeparators(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("%1 cannot be read (%2), so Quenvara uses its built-in page contract.")
                           .arg(shown, file.errorString());
            return contract;
        }
        try {
            page::Contract changed = page::withOverride(contract, file.readAll().toStdString(), shown.toStdString());
            changed.overrideHint = contract.overrideHint;
            return changed;
        } catch (const page::ContractFileError &error) {
            *problem = QStringLiteral("The page contract %1 cannot be used, so Quenvara uses its built-in one.")
                           .arg(QString::fromStdString(error.message()));
            return contract;
        }
    }
    return contract;
}
