#include "app/Application.h"
#include "app/ApplicationAttributes.h"
#include "app/PageContractFile.h"
#include "app/settings/SettingsFile.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    // The per-user folders are named after the program, not after its file's name.
    QCoreApplication::setApplicationName(QStringLiteral("quenvara"));
    QApplication application(argc, argv);
    // A page-contract.json follows a changed page without a new release.
    Settings settings;
    QStringList notices;
    QString problem;
    settings.contract = loadPageContract(pageContractFolders(), &problem);
    if (!problem.isEmpty())
        notices << problem;
    QStringList settingsProblems;
    settings.pacing = settingsfile::readPacing(&settingsProblems);
    if (!settingsProblems.isEmpty())
        notices << settingsfile::problemsText(settingsProblems);
    return runQuenvara(settings, notices.join(QStringLiteral("\n\n")));
}
