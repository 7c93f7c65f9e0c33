#include "automation/system/BrowserSandbox.h"

#include <windows.h>

bool browserSandboxUnavailable()
{
    // Wine's ntdll alone exports wine_get_version.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
