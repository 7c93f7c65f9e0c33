#pragma once

// A TCP port on 127.0.0.1 that was free a moment ago, for a server about to be started on it.
// Throws WebDriverError when the system gives none.
int freeLoopbackPort();
