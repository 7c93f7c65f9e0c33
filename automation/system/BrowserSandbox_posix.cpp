/*
 * Decides by the effective user ID, so setuid root counts too.
 */
#include "automation/system/BrowserSandbox.h"

#include <unistd.h>

bool browserSandboxUnavailable()
{
    return geteuid() == 0;
}
