#pragma once

#include "automation/page/Pacing.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The operator's settings: the pauses, breaks and daily limit, each with a line on what it
// does, and what a run of the current list would take with them. Shows what it is given;
// whoever opened it keeps the values once it is accepted.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `entries`: the list's length, and `withFile` whether a file goes with each message, for
    // the estimate.
    // `country`: the default country of local numbers, an ISO 3166 code.
    SettingsDialog(const Pacing &pacing, const QString &country, int entries, bool withFile, double settleSeconds,
                   QWidget *parent);

    Pacing pacing() const;
    // The country chosen: the code typed, or the one given when the field was left empty.
    QString country() const;

    // Closes the dialog with OK, unless the country typed is none the phone number data knows:
    // then it stays open and says so.
    void accept() override;

    QDoubleSpinBox *pauseMin = nullptr;
    QDoubleSpinBox *pauseMax = nullptr;
    QSpinBox *breakAfter = nullptr;
    QDoubleSpinBox *breakMinutes = nullptr;
    QSpinBox *dailyLimit = nullptr;
    QLabel *estimate = nullptr;
    QLineEdit *countryCode = nullptr;
    QLabel *countryProblem = nullptr; // why the code typed cannot be used; hidden while it can

private:
    void showEstimate();

    QString country_;
    int entries_;
    bool withFile_;
    double settleSeconds_;
};
