#pragma once

#include "automation/page/PageContract.h"

#include <QString>
#include <QStringList>

// Where a page-contract.json is looked for, in order: the operator's data folder, then the
// program's own folder.
QStringList pageContractFolders();

// The built-in page contract, with the elements that the first page-contract.json found in
// `folders` names replaced. When that file cannot be used, `problem` says why, for the operator
// (file, line, reason), and the built-in contract is returned.
page::Contract loadPageContract(const QStringList &folders, QString *problem);
