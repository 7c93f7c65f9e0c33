#include "automation/system/FileSync.h"

#include <QFileDevice>

#include <unistd.h>

bool syncToDisk(QFileDevice &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}
