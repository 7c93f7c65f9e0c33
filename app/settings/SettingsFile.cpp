#include "app/settings/SettingsFile.h"

#include <QPair>
#include <QSettings>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Organisation and application named here, not taken from the program file's name.
std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quenvara"),
                                       QStringLiteral("quenvara"));
}

// The value as written: an INI value with a comma in it reads as a list ("3,5").
QString textOf(const QVariant &value)
{
    return value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

// A value as the start-up message names it.
QString shown(double value)
{
    return QStringLiteral("%1").arg(value);
}

QString shown(int value)
{
    return QString::number(value);
}

QString shown(const SendingHours &hours)
{
    return hours.text();
}

QString shown(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Reads one key of a group (pacing, unless said) into `target` when it holds a usable value;
// names it in `problems` otherwise. `read` returns the value, or nullopt with `why` set.
template <typename T, typename Read>
void readKey(const QSettings &file, const char *key, T &target, QStringList *problems, Read read,
             const char *group = "pacing")
{
    const QString name = QLatin1String(group) + QLatin1Char('/') + QLatin1String(key);
    if (!file.contains(name))
        return;
    const QString text = textOf(file.value(name)).trimmed();
    QString why;
    if (const std::optional<T> value = read(text, &why))
        target = *value;
    else
        problems->append(QStringLiteral("%1 = \"%2\" %3; %4 is used.").arg(name, text, why, shown(target)));
}

// A number no smaller than `least`; `tooSmall` says what a smaller one is.
std::optional<double> number(const QString &text, QString *why, double least, const QString &tooSmall)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        *why = QStringLiteral("is not a number");
    else if (value < least)
        *why = tooSmall;
    else
        return value;
    return std::nullopt;
}

std::optional<bool> yesOrNo(const QString &text, QString *why)
{
    for (const char *yes : {"true", "yes", "1"})
        if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char *no : {"false", "no", "0"})
        if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    *why = QStringLiteral("is neither true nor false");
    return std::nullopt;
}

// Writes `values` into a group (pacing, unless said); returns an empty string, or why the file
// could not be written.
QString writeKeys(const QList<QPair<QString, QVariant>> &values, const char *group = "pacing")
{
    const std::unique_ptr<QSettings> file = open();
    file->beginGroup(QLatin1String(group));
    for (const auto &value : values)
        file->setValue(value.first, value.second);
    file->endGroup();
    file->sync();
    if (file->status() != QSettings::NoError)
        return QStringLiteral("%1 could not be written.").arg(file->fileName());
    return QString();
}

std::optional<int> count(const QString &text, QString *why)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        *why = QStringLiteral("is not a whole number");
    else if (value < 0)
        *why = QStringLiteral("is negative");
    else
        return value;
    return std::nullopt;
}

} // namespace

namespace settingsfile {

QString path()
{
    return open()->fileName();
}

Pacing readPacing(QStringList *problems)
{
    const std::unique_ptr<QSettings> file = open();
    Pacing pacing;
    const auto pause = [](const QString &text, QString *why) {
        return number(text, why, Pacing::kShortestPauseSeconds,
                      QStringLiteral("is shorter than the shortest pause, %1 s").arg(Pacing::kShortestPauseSeconds));
    };
    const auto minutes = [](const QString &text, QString *why) {
        return number(text, why, 0, QStringLiteral("is negative"));
    };
    readKey(*file, "pauseMinSeconds", pacing.pauseMinSeconds, problems, pause);
    readKey(*file, "pauseMaxSeconds", pacing.pauseMaxSeconds, problems, pause);
    if (pacing.pauseMinSeconds > pacing.pauseMaxSeconds) {
        const Pacing defaults;
        problems->append(QStringLiteral("pacing/pauseMinSeconds (%1) is above pacing/pauseMaxSeconds (%2); %3 and %4 "
                                        "are used.")
                             .arg(pacing.pauseMinSeconds)
                             .arg(pacing.pauseMaxSeconds)
                             .arg(defaults.pauseMinSeconds)
                             .arg(defaults.pauseMaxSeconds));
        pacing.pauseMinSeconds = defaults.pauseMinSeconds;
        pacing.pauseMaxSeconds = defaults.pauseMaxSeconds;
    }
    readKey(*file, "breakAfter", pacing.breakAfter, problems, count);
    readKey(*file, "breakMinutes", pacing.breakMinutes, problems, minutes);
    readKey(*file, "dailyLimit", pacing.dailyLimit, problems, count);
    return pacing;
}

QString writePacing(const Pacing &pacing)
{
    return writeKeys({{QStringLiteral("pauseMinSeconds"), pacing.pauseMinSeconds},
                      {QStringLiteral("pauseMaxSeconds"), pacing.pauseMaxSeconds},
                      {QStringLiteral("breakAfter"), pacing.breakAfter},
                      {QStringLiteral("breakMinutes"), pacing.breakMinutes},
                      {QStringLiteral("dailyLimit"), pacing.dailyLimit}});
}

SendingHours readSendingHours(QStringList *problems)
{
    SendingHours hours;
    readKey(*open(), "sendingHours", hours, problems, &SendingHours::fromText);
    return hours;
}

QString writeSendingHours(const SendingHours &hours)
{
    return writeKeys({{QStringLiteral("sendingHours"), hours.text()}});
}

bool readGoOnNextDay(QStringList *problems)
{
    bool goOn = false;
    readKey(*open(), "goOnNextDay", goOn, problems, yesOrNo);
    return goOn;
}

QString writeGoOnNextDay(bool goOn)
{
    return writeKeys({{QStringLiteral("goOnNextDay"), goOn}});
}

FileChoices readFileChoices(QStringList *problems)
{
    const std::unique_ptr<QSettings> file = open();
    FileChoices choices;
    readKey(*file, "messageAsCaption", choices.messageAsCaption, problems, yesOrNo, "files");
    readKey(*file, "picturesAsMedia", choices.picturesAsMedia, problems, yesOrNo, "files");
    return choices;
}

QString writeFileChoices(const FileChoices &choices)
{
    return writeKeys({{QStringLiteral("messageAsCaption"), choices.messageAsCaption},
                      {QStringLiteral("picturesAsMedia"), choices.picturesAsMedia}},
                     "files");
}

QString readCountry()
{
    return open()->value(QStringLiteral("numbers/country")).toString().trimmed().toUpper();
}

QString writeCountry(const QString &country)
{
    const std::unique_ptr<QSettings> file = open();
    file->setValue(QStringLiteral("numbers/country"), country);
    file->sync();
    if (file->status() != QSettings::NoError)
        return QStringLiteral("%1 could not be written.").arg(file->fileName());
    return QString();
}

QString problemsText(const QStringList &problems)
{
    return QStringLiteral("Some values in the settings file %1 cannot be used, so their defaults are used:\n%2")
        .arg(path(), problems.join(QLatin1Char('\n')));
}

} // namespace settingsfile
