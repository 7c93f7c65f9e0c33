#include "app/window/CloseSequence.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

CloseSequence::CloseSequence(RunController &controller, Browser &browser)
    : controller_(controller)
    , browser_(browser)
{
    connect(&controller_, &RunController::workChanged, this, [this](RunController::Work work) {
        if (closing_ && work == RunController::Work::None)
            closeBrowserAndQuit();
    });
}

CloseSequence::~CloseSequence()
{
    if (ending_.joinable())
        ending_.join();
}

void CloseSequence::guard(QWidget *window)
{
    window->installEventFilter(this);
}

void CloseSequence::close()
{
    if (closing_)
        return;
    closing_ = true;
    emit closing();
    if (!controller_.isBusy()) {
        closeBrowserAndQuit();
        return;
    }
    // Close once the run has come to its safe end (or the import to its end).
    controller_.stopForClose();
}

void CloseSequence::closeBrowserAndQuit()
{
    if (ending_.joinable())
        return;
    // A driver that hangs, or processes that ignore the polite signal, hold the end for
    // seconds: the window goes on painting meanwhile, and the program quits once they are gone.
    ending_ = std::thread([this] {
        browser_.close();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
    });
}

bool CloseSequence::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        // The window stays until the run is safely over.
        event->ignore();
        close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
