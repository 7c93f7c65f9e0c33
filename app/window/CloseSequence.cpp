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

void CloseSequence::guard(QWidget *window)
{
    window->installEventFilter(this);
}

void CloseSequence::close()
{
    if (!controller_.isBusy()) {
        closeBrowserAndQuit();
        return;
    }
    // Close once the run has come to its safe end (or the import to its end).
    if (closing_)
        return;
    closing_ = true;
    emit closing();
    controller_.stop();
}

void CloseSequence::closeBrowserAndQuit()
{
    browser_.close();
    QCoreApplication::quit();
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
