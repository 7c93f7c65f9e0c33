#pragma once

// What Qt must know before the QApplication exists: high-DPI scaling at the screen's own factor
// (125% and 150% included), high-DPI pixmaps for the icon, and plain raster windows.
void setApplicationAttributes();
