#pragma once

// What must be set before the QApplication exists: high-DPI scaling at the screen's own factor
// (125% and 150% included), high-DPI pixmaps for the icon, plain raster windows, and how the
// program takes memory (keepLargeBuffersApart).
void setApplicationAttributes();
