#pragma once

#include "automation/page/Pacing.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// The operator's settings: the pauses, breaks and daily limit, each with a line on what it
// does, and what a run of the current list would take with them. Shows what it is given;
// whoever opened it keeps the values once it is accepted.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `entries`: the list's length, and `withFile` whether a file goes with each message, for
    // the estimate.
    SettingsDialog(const Pacing &pacing, int entries, bool withFile, double settleSeconds, QWidget *parent);

    Pacing pacing() const;

    QDoubleSpinBox *pauseMin = nullptr;
    QDoubleSpinBox *pauseMax = nullptr;
    QSpinBox *breakAfter = nullptr;
    QDoubleSpinBox *breakMinutes = nullptr;
    QSpinBox *dailyLimit = nullptr;
    QLabel *estimate = nullptr;

private:
    void showEstimate();

    int entries_;
    bool withFile_;
    double settleSeconds_;
};
