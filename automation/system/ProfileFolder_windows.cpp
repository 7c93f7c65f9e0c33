#include "automation/system/ProfileFolder.h"

#include "automation/AutomationErrors.h"

#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

[[noreturn]] void fail(const std::string &folder, const std::string &what, DWORD code)
{
    throw WebDriverError("",
                         "cannot create the private folder " + folder + ": " + what + ": "
                             + std::system_category().message(int(code)));
}

// The current user's SID in string form ("S-1-5-21-...").
std::wstring currentUserSid(const std::string &folder)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        fail(folder, "cannot read this program's user", GetLastError());
    std::unique_ptr<void, decltype(&CloseHandle)> closeToken(token, CloseHandle);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<char[]> buffer(new char[size]);
    if (!GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
        fail(folder, "cannot read this program's user", GetLastError());
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.get())->User.Sid, &text))
        fail(folder, "cannot read this program's user", GetLastError());
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

} // namespace

std::string defaultProfileFolder()
{
    return "C:\\tolvarek";
}

void createPrivateFolder(const std::string &folder)
{
    const std::filesystem::path path = std::filesystem::u8path(folder);
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);

    // Protected (P): nothing is inherited from the parent. Full access, passed on to everything
    // inside (OICI), for the user, SYSTEM (SY) and Administrators (BA) only.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + currentUserSid(folder) + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        fail(folder, "cannot build its access list", GetLastError());
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (!CreateDirectoryW(path.wstring().c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
        fail(folder, "", GetLastError());
}

std::string profileHolder(const std::string &folder)
{
    // The browser holds "lockfile" open, shared with no one, while it runs.
    const std::filesystem::path lock = std::filesystem::u8path(folder) / "lockfile";
    const HANDLE file = CreateFileW(lock.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return {};
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? "a running browser" : std::string();
}
