#pragma once

// Whether the browser's sandbox, its guard against the pages it shows, cannot work here, so that
// the browser starts only without it: as root on Linux (Chromium refuses it there), and under
// Wine on Windows' side (Wine cannot give Chrome one, and Linux's Chromium behind it may run as
// root). Everywhere else the sandbox stays on.
bool browserSandboxUnavailable();
