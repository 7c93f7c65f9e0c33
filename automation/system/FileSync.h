#pragma once

class QFileDevice;

// Writes what the system still holds of an open file to the disk, so that it outlives a
// power cut. Returns false when the system could not.
bool syncToDisk(QFileDevice &file);
