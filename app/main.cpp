#include "app/Application.h"
#include "app/ApplicationAttributes.h"
#include "app/PageContractFile.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication application(argc, argv);
    // A page-contract.json follows a changed page without a new release.
    Settings settings;
    QString problem;
    settings.contract = loadPageContract(pageContractFolders(), &problem);
    return runQuenvara(settings, problem);
}
