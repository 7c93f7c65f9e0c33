#include "FolderAccess.h"

#include <QDir>
#include <QStringList>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>

namespace folderaccess {

namespace {

std::unique_ptr<char[]> currentUser()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<char[]> user(new char[size]);
    GetTokenInformation(token, TokenUser, user.get(), size, &size);
    CloseHandle(token);
    return user;
}

QString sidText(PSID sid)
{
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return QStringLiteral("?");
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

} // namespace

QString othersWithAccess(const QString &folder)
{
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor)
        != ERROR_SUCCESS)
        return QStringLiteral("cannot read its access list");
    std::unique_ptr<void, decltype(&LocalFree)> freeDescriptor(descriptor, LocalFree);
    if (!dacl)
        return QStringLiteral("everyone (no access list)");

    const std::unique_ptr<char[]> user = currentUser();
    const PSID userSid = reinterpret_cast<TOKEN_USER *>(user.get())->User.Sid;
    // Every entry counts, inherited ones included. (Whether the list is marked protected from
    // inheritance is not checked: Wine does not keep that mark.)
    QStringList others;
    bool userHasFullAccess = false;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void *entry = nullptr;
        if (!GetAce(dacl, index, &entry))
            continue;
        const auto *ace = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID sid = const_cast<DWORD *>(&ace->SidStart);
        if (EqualSid(sid, userSid))
            userHasFullAccess = userHasFullAccess || (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
        else if (!IsWellKnownSid(sid, WinLocalSystemSid) && !IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
            others << sidText(sid);
    }
    if (!userHasFullAccess)
        others << QStringLiteral("(the user lacks full access)");
    return others.join(QStringLiteral(", "));
}

bool createOpenFolder(const QString &folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const bool created = CreateDirectoryW(QDir::toNativeSeparators(folder).toStdWString().c_str(), &attributes)
        != FALSE;
    LocalFree(descriptor);
    return created;
}

QString giveToAnotherUser(const QString &folder)
{
    // LocalService, an account every Windows has. Windows lets a program set an owner other than
    // its user only with the restore privilege, which it must first enable.
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES privileges{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
        if (LookupPrivilegeValueW(nullptr, L"SeRestorePrivilege", &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        CloseHandle(token);
    }
    BYTE other[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof other;
    if (!CreateWellKnownSid(WinLocalServiceSid, nullptr, other, &size))
        return QStringLiteral("cannot name LocalService");
    std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    const DWORD status = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, other, nullptr,
                                               nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return QStringLiteral("cannot set another owner here (error %1)").arg(status);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor)
        != ERROR_SUCCESS)
        return QStringLiteral("cannot read the owner back");
    const bool changed = EqualSid(owner, other);
    LocalFree(descriptor);
    // Wine reports the prefix's user as every file's owner, whatever was set.
    return changed ? QString()
                   : QStringLiteral("the owner did not change (Wine takes a file's owner from its Unix owner)");
}

QString linkToFolder(const QString &target, const QString &link)
{
    // Without the privilege to make links, Windows 10 and later allow them in developer mode.
    if (!CreateSymbolicLinkW(QDir::toNativeSeparators(link).toStdWString().c_str(),
                             QDir::toNativeSeparators(target).toStdWString().c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return QStringLiteral("cannot make a symbolic link here (error %1)").arg(GetLastError());
    // Wine's CreateSymbolicLinkW says it made the link, and makes nothing.
    const DWORD attributes = GetFileAttributesW(QDir::toNativeSeparators(link).toStdWString().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return QStringLiteral("the symbolic link was not made (Wine's CreateSymbolicLinkW makes none)");
    return {};
}

} // namespace folderaccess
