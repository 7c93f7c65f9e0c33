#pragma once

#include "automation/page/Pacing.h"

#include <QString>
#include <QStringList>

// The operator's settings file: quenvara.ini in the per-user config folder
// ($XDG_CONFIG_HOME/quenvara on Linux, %APPDATA%\quenvara on Windows). Only the settings dialog
// writes it; the program reads it at start-up and never rewrites it on its own.
namespace settingsfile {

// Where the file is (or would be).
QString path();

// What the file says of the pacing (group "pacing"). A value that cannot be used (not a number,
// negative, a pause below the shortest, the shortest pause above the longest) leaves its
// default in place and is named in `problems`, one line each.
Pacing readPacing(QStringList *problems);

// Writes every pacing key; returns an empty string, or why the file could not be written.
QString writePacing(const Pacing &pacing);

// The default country of local numbers (key numbers/country), as written, upper case; empty
// when the file names none. Whether the phone number data knows it is the reader's to check.
QString readCountry();
// Writes it; returns an empty string, or why the file could not be written.
QString writeCountry(const QString &country);

// The message that names the file's unusable values, for the operator at start-up.
QString problemsText(const QStringList &problems);

} // namespace settingsfile
