#include "automation/driver/InstalledBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <windows.h>

#include <vector>

namespace {

const char *const kFolders[] = {"PROGRAMFILES", "PROGRAMFILES(X86)", "LOCALAPPDATA"};

// The fixed part of the version resource: four 16-bit numbers, no language to pick.
std::string versionResource(const std::wstring &program)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, data.data()))
        return {};
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&info), &length) || !info
        || length < sizeof(VS_FIXEDFILEINFO))
        return {};
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "."
        + std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

// Chrome's own note of the version it last ran as, per user.
std::string beaconVersion()
{
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Google\\Chrome\\BLBeacon", L"version", RRF_RT_REG_SZ, nullptr,
                     value, &size)
        != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(value).toStdString();
}

} // namespace

namespace installedbrowser {

std::string find()
{
    for (const char *variable : kFolders) {
        const QString folder = qEnvironmentVariable(variable);
        if (folder.isEmpty())
            continue;
        const QString program = folder + QStringLiteral("/Google/Chrome/Application/chrome.exe");
        if (QFileInfo(program).isFile())
            return QDir::toNativeSeparators(program).toStdString();
    }
    return {};
}

std::string placesLooked()
{
    return "Google\\Chrome\\Application\\chrome.exe under %PROGRAMFILES%, %PROGRAMFILES(X86)% and %LOCALAPPDATA%";
}

std::string readVersion(const std::string &program)
{
    const std::string version = versionResource(QString::fromStdString(program).toStdWString());
    return version.empty() || version == "0.0.0.0" ? beaconVersion() : version;
}

const char *driverPlatform()
{
    return "win64";
}

std::string driverPackageAdvice()
{
    return {};
}

} // namespace installedbrowser
