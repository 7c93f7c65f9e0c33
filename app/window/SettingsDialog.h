#pragma once

#include "app/settings/SendingHours.h"
#include "automation/page/Pacing.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The operator's settings: the pauses, breaks and daily limit, the hours a run may send, the
// country of local numbers and how pictures go, each with a line on what it does, and what a run
// of the current list would take with them. Shows what it is given; whoever opened it keeps the
// values once it is accepted.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // What the dialog sets. `country`: the default country of local numbers, an ISO 3166 code.
    struct Values {
        Pacing pacing;
        QString country;
        SendingHours hours;
        bool goOnNextDay = false;
        bool picturesAsMedia = true;
    };
    // `entries`: the list's length, and `withFile` whether a file goes with each message, for
    // the estimate.
    SettingsDialog(const Values &values, int entries, bool withFile, double settleSeconds, QWidget *parent);

    Values values() const;
    Pacing pacing() const;
    // The country chosen: the code typed, or the one given when the field was left empty.
    QString country() const;

    // Closes the dialog with OK, unless the country typed is none the phone number data knows,
    // or the hours cannot be read: then it stays open and says so.
    void accept() override;

    QDoubleSpinBox *pauseMin = nullptr;
    QDoubleSpinBox *pauseMax = nullptr;
    QSpinBox *breakAfter = nullptr;
    QDoubleSpinBox *breakMinutes = nullptr;
    QSpinBox *dailyLimit = nullptr;
    QLabel *estimate = nullptr;
    QLineEdit *countryCode = nullptr;
    QLabel *countryProblem = nullptr; // why the code typed cannot be used; hidden while it can
    QLineEdit *sendingHours = nullptr; // empty: any time
    QLabel *hoursProblem = nullptr;
    QCheckBox *goOnNextDay = nullptr;
    QCheckBox *picturesAsMedia = nullptr;

private:
    void showEstimate();

    QString country_;
    std::optional<SendingHours> typedHours(QString *why) const;
    int entries_;
    bool withFile_;
    double settleSeconds_;
};
