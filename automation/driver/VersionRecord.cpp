#include "automation/driver/VersionRecord.h"

#include "automation/driver/ChromeVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

json load(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return json::object();
    json record = json::parse(input.readAll().toStdString(), nullptr, false);
    return record.is_object() ? record : json::object();
}

} // namespace

VersionRecord::VersionRecord(std::string file)
    : file_(std::move(file))
{
}

std::string VersionRecord::versionOf(const std::string &program,
                                     const std::function<std::string(const std::string &)> &read)
{
    const QFileInfo info(QString::fromStdString(program));
    const std::string key = info.canonicalFilePath().toStdString();
    const long long size = info.size();
    const long long time = info.lastModified().toMSecsSinceEpoch();
    const QString file = QString::fromStdString(file_);
    json record = load(file);
    const json &known = record.contains(key) ? record.at(key) : json();
    if (known.is_object() && known.value("size", -1LL) == size && known.value("modified", -1LL) == time
        && !known.value("version", std::string()).empty())
        return known.at("version").get<std::string>();

    const ChromeVersion version = ChromeVersion::parse(read(program));
    if (version.empty())
        return {};
    record[key] = {{"size", size}, {"modified", time}, {"version", version.text()}};
    // A record that cannot be written only costs the next start the same question again.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile output(file);
    if (output.open(QIODevice::WriteOnly)) {
        output.write(QByteArray::fromStdString(record.dump(2)));
        output.commit();
    }
    return version.text();
}
