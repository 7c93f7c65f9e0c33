#pragma once

// Turns on Qt's high-DPI scaling, at the screen's own factor (125% and 150% included), and
// high-DPI pixmaps for the icon. Must run before the QApplication exists.
void enableHighDpi();
