#pragma once

#include <QString>

// Who besides the current user may open a folder, read the platform's way. Windows' own
// profile folders also admit SYSTEM and Administrators, so those do not count.
namespace folderaccess {

// Empty when only the current user may open the folder; otherwise who else may, or why the
// user may not.
QString othersWithAccess(const QString &folder);

// Creates a folder that everyone may open, as one made by hand or by another program can be.
bool createOpenFolder(const QString &folder);

} // namespace folderaccess
