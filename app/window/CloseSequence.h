#pragma once

#include "app/workers/Browser.h"
#include "app/workers/RunController.h"

#include <QObject>

#include <thread>

class QWidget;

// How the program ends: Close Application, or a close of the window through the window system
// (Alt+F4, the taskbar's Close, a logout). What runs is stopped at its next safe point first;
// then the browser is closed, off the window's thread, and the program quits once it is gone.
class CloseSequence : public QObject {
    Q_OBJECT

public:
    CloseSequence(RunController &controller, Browser &browser);
    // Waits for the browser's end, if a close began it.
    ~CloseSequence() override;
    CloseSequence(const CloseSequence &) = delete;
    CloseSequence &operator=(const CloseSequence &) = delete;

    // A close of `window` through the window system goes the way close() goes.
    void guard(QWidget *window);
    // Whether a close waits for the work under way to end.
    bool isClosing() const { return closing_; }

public slots:
    void close();

signals:
    // A close began: it waits for the work under way, then for the browser's end.
    void closing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeBrowserAndQuit();

    RunController &controller_;
    Browser &browser_;
    bool closing_ = false;
    std::thread ending_; // ends the browser and its driver, which can take seconds
};
