#pragma once

#include "app/settings/SendingHours.h"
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

// The hours and days a run may send (pacing/sendingHours, in SendingHours' text form): any time
// when the file names none, or names hours that cannot be used (named in `problems`).
SendingHours readSendingHours(QStringList *problems);
// Writes them; returns an empty string, or why the file could not be written.
QString writeSendingHours(const SendingHours &hours);

// Whether a run that reached the daily limit waits for the next day's sending hours rather than
// ending (pacing/goOnNextDay: true or false); false when the file says neither.
bool readGoOnNextDay(QStringList *problems);
QString writeGoOnNextDay(bool goOn);

// How files go (group "files"): the message as the last file's caption (messageAsCaption, off
// unless the file says so), pictures and videos as media, shown in the chat (picturesAsMedia, on
// unless the file says so).
struct FileChoices {
    bool messageAsCaption = false;
    bool picturesAsMedia = true;
};
FileChoices readFileChoices(QStringList *problems);
QString writeFileChoices(const FileChoices &choices);

// The default country of local numbers (key numbers/country), as written, upper case; empty
// when the file names none. Whether the phone number data knows it is the reader's to check.
QString readCountry();
// Writes it; returns an empty string, or why the file could not be written.
QString writeCountry(const QString &country);

// The message that names the file's unusable values, for the operator at start-up.
QString problemsText(const QStringList &problems);

} // namespace settingsfile
