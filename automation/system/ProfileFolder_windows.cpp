#include "automation/system/ProfileFolder.h"

#include "automation/AutomationErrors.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace {

std::string systemMessage(DWORD code)
{
    return std::system_category().message(int(code));
}

[[noreturn]] void fail(const std::string &folder, const std::string &what, DWORD code)
{
    throw WebDriverError("",
                         "cannot create the private folder " + folder + ": " + (what.empty() ? "" : what + ": ")
                             + systemMessage(code));
}

// The current user, as this program's token names it: a TOKEN_USER.
std::unique_ptr<char[]> tokenUser(const std::string &folder)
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
    return buffer;
}

PSID sidOf(const std::unique_ptr<char[]> &tokenUser)
{
    return reinterpret_cast<TOKEN_USER *>(tokenUser.get())->User.Sid;
}

// A SID in string form ("S-1-5-21-..."), empty if it cannot be written.
std::wstring sidText(PSID sid)
{
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return {};
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size_t(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

// "DOMAIN\name", or "name" for an account without a domain (Everyone); the SID's string form
// when the account is unknown here.
std::string accountName(PSID sid)
{
    wchar_t name[256] = {};
    wchar_t domain[256] = {};
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return utf8(*domain ? std::wstring(domain) + L"\\" + name : std::wstring(name));
    return utf8(sidText(sid));
}

// Whether this program runs as an administrator now (elevated): only then is a folder that
// Administrators own, as Windows makes the owner of what an elevated program creates, its own.
bool runsAsAdministrator()
{
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    BOOL member = FALSE;
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)
        && CheckTokenMembership(nullptr, administrators, &member) && member;
}

// Whom, besides the user, SYSTEM and Administrators, the access list admits, by name; empty
// when no one. Entries that only pass on to what is made inside count too: they admit others to
// the files there.
std::string othersAdmitted(PACL dacl, PSID user)
{
    if (!dacl)
        return "everyone: it has no access list";
    std::vector<std::string> others;
    const auto add = [&others](const std::string &name) {
        if (std::find(others.begin(), others.end(), name) == others.end())
            others.push_back(name);
    };
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void *entry = nullptr;
        if (!GetAce(dacl, index, &entry)) {
            add("an entry that cannot be read");
            continue;
        }
        switch (static_cast<ACE_HEADER *>(entry)->AceType) {
        case ACCESS_DENIED_ACE_TYPE:
        case ACCESS_DENIED_OBJECT_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_ACE_TYPE:
        case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: break; // takes access away, gives none
        case ACCESS_ALLOWED_ACE_TYPE: {
            const auto *ace = static_cast<ACCESS_ALLOWED_ACE *>(entry);
            const PSID sid = const_cast<DWORD *>(&ace->SidStart);
            if (ace->Mask != 0 && !EqualSid(sid, user) && !IsWellKnownSid(sid, WinLocalSystemSid)
                && !IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
                add(accountName(sid));
            break;
        }
        default: add("an entry of a kind that is not checked"); // conditional or object entries
        }
    }
    std::string names;
    for (const std::string &name : others)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Throws PrivateFolderError unless `folder` is a folder (not a link) that the user owns and that
// no one else may open.
void requireOwnFolder(const std::string &folder, const std::filesystem::path &path, PSID user)
{
    const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw WebDriverError("", "cannot read the private folder " + folder + ": " + systemMessage(GetLastError()));
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw PrivateFolderError(folder + " is a link (a symbolic link or a junction), not a folder of your own, so "
                                 + "what it leads to may be open to others. Remove the link; Quenvara then creates "
                                 + "the folder anew, for you alone.");
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw PrivateFolderError(folder + " is a file, not a folder. Move it away; Quenvara then creates the folder, "
                                 + "for you alone.");

    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetNamedSecurityInfoW(path.wstring().c_str(), SE_FILE_OBJECT,
                                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                               &dacl, nullptr, &descriptor);
    if (status != ERROR_SUCCESS)
        throw WebDriverError("",
                             "cannot read who may open the private folder " + folder + ": " + systemMessage(status));
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, LocalFree);
    const bool ownedByUser = owner && EqualSid(owner, user);
    const bool ownedByAdministrators = owner && IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    if (!ownedByUser && !(ownedByAdministrators && runsAsAdministrator()))
        throw PrivateFolderError(folder + " belongs to another user (" + (owner ? accountName(owner) : "no one")
                                 + "), who can read what Quenvara keeps there. Remove it, or make it yours alone.");
    const std::string others = othersAdmitted(dacl, user);
    if (!others.empty())
        throw PrivateFolderError(folder + " can be opened by other users (" + others
                                 + "), so they may read what Quenvara keeps there. Make it yours alone (its "
                                 + "Properties, Security: no one but you, SYSTEM and Administrators), or remove it.");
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
    const std::unique_ptr<char[]> user = tokenUser(folder);
    const std::wstring userText = sidText(sidOf(user));
    if (userText.empty())
        fail(folder, "cannot read this program's user", GetLastError());
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + userText + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        fail(folder, "cannot build its access list", GetLastError());
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, LocalFree);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    if (!CreateDirectoryW(path.wstring().c_str(), &attributes) && GetLastError() != ERROR_ALREADY_EXISTS)
        fail(folder, "", GetLastError());
    requireOwnFolder(folder, path, sidOf(user));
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
