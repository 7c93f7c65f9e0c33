#pragma once

#include "app/run/Browser.h"
#include "app/run/RunController.h"

#include <QObject>

class QWidget;

// How the program ends: Close Application, or a close of the window through the window system
// (Alt+F4, the taskbar's Close, a logout). What runs is stopped at its next safe point first;
// then the browser is closed and the program quits.
class CloseSequence : public QObject {
    Q_OBJECT

public:
    CloseSequence(RunController &controller, Browser &browser);

    // A close of `window` through the window system goes the way close() goes.
    void guard(QWidget *window);
    // Whether a close waits for the work under way to end.
    bool isClosing() const { return closing_; }

public slots:
    void close();

signals:
    // A close waits for the work under way.
    void closing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeBrowserAndQuit();

    RunController &controller_;
    Browser &browser_;
    bool closing_ = false;
};
