#include "app/ApplicationAttributes.h"

#include "automation/system/FreedMemory.h"

#include <QGuiApplication>

void setApplicationAttributes()
{
    keepLargeBuffersApart();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    // Qt 5 rounds the factor by default: 125% would draw at 1x (a small window) and 150% at 2x
    // (a large one). Passed through, the window has the same physical size on every screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
    // The window draws nothing with OpenGL. Otherwise its native window is made ready for it,
    // which on X11 loads and starts the GL driver: a seventh of a second of work on the main
    // thread while the browser, starting beside it, needs both cores.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}
