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

// Gives a folder to another user, as one made by someone else is. Empty when done; otherwise
// why it cannot be done here (the test is then skipped).
QString giveToAnotherUser(const QString &folder);

// Makes `link` a symbolic link to the folder `target`. Empty when done; otherwise why it cannot
// be done here.
QString linkToFolder(const QString &target, const QString &link);

} // namespace folderaccess
