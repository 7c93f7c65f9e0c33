#include "app/window/SettingsDialog.h"

#include "app/recipients/PhoneNumber.h"
#include "app/window/FormText.h"
#include "app/window/RunTitle.h"
#include "app/workers/TimeLeft.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A field with its one line on what it does under it.
void addRow(QFormLayout *form, const QString &name, QWidget *field, const QString &what)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(field);
    auto *line = new QLabel(what);
    line->setEnabled(false); // the style's quieter colour
    column->addWidget(line);
    form->addRow(name, column);
}

QDoubleSpinBox *secondsBox(QWidget *parent, double minimum, double maximum, int decimals, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}

QSpinBox *countBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, 1000000);
    box->setSpecialValueText(formText("none"));
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(const Values &values, int entries, bool withFile, double settleSeconds, QWidget *parent)
    : QDialog(parent)
    , country_(values.country)
    , entries_(entries)
    , withFile_(withFile)
    , settleSeconds_(settleSeconds)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(formText("Settings"));
    pauseMin = secondsBox(this, Pacing::kShortestPauseSeconds, 3600, 2, formText(" s"));
    pauseMax = secondsBox(this, Pacing::kShortestPauseSeconds, 3600, 2, formText(" s"));
    breakAfter = countBox(this);
    breakMinutes = secondsBox(this, 0, 24 * 60, 1, formText(" min"));
    dailyLimit = countBox(this);
    estimate = new QLabel(this);
    estimate->setWordWrap(true);
    countryCode = new QLineEdit(values.country, this);
    countryCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), countryCode));

    auto *form = new QFormLayout;
    addRow(form, formText("Shortest pause"), pauseMin,
           formText("before every click on a send control; never below %1 s").arg(Pacing::kShortestPauseSeconds));
    addRow(form, formText("Longest pause"), pauseMax, formText("each pause is drawn between the shortest and this"));
    addRow(form, formText("Break after"), breakAfter,
           formText("messages sent between two breaks (skipped numbers do not count)"));
    addRow(form, formText("Break length"), breakMinutes, formText("a break lasts between this and 1.5 times this"));
    addRow(form, formText("Daily limit"), dailyLimit,
           formText("messages a day, counted since midnight; the run stops there, unless it goes on"));
    goOnNextDay = new QCheckBox(formText("Go on the next day"), this);
    addRow(form, QString(), goOnNextDay, formText("at the limit, the run waits for the next day's sending hours"));
    sendingHours = new QLineEdit(values.hours.isAnyTime() ? QString() : values.hours.text(), this);
    sendingHours->setPlaceholderText(formText("any time"));
    addRow(form, formText("Sending hours"), sendingHours,
           formText("when a run may send, in this computer's time, such as 08:00-17:00 Mon-Sat"));
    hoursProblem = new QLabel(this);
    hoursProblem->setWordWrap(true);
    hoursProblem->hide();
    form->addRow(QString(), hoursProblem);
    picturesAsMedia = new QCheckBox(formText("Send pictures and videos as media"), this);
    addRow(form, formText("Files"), picturesAsMedia,
           formText("shown in the chat, as WhatsApp takes them; other files go as documents"));
    addRow(form, formText("Country"), countryCode,
           formText("of local numbers such as 0812…, a code such as ID, GB or US"));
    countryProblem = new QLabel(this);
    countryProblem->setWordWrap(true);
    countryProblem->hide();
    form->addRow(QString(), countryProblem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(estimate);
    layout->addWidget(new QLabel(formText("No setting guarantees that WhatsApp will not ban the account."), this));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const Pacing &pacing = values.pacing;
    pauseMin->setValue(pacing.pauseMinSeconds);
    pauseMax->setValue(pacing.pauseMaxSeconds);
    breakAfter->setValue(pacing.breakAfter);
    breakMinutes->setValue(pacing.breakMinutes);
    dailyLimit->setValue(pacing.dailyLimit);
    goOnNextDay->setChecked(values.goOnNextDay);
    picturesAsMedia->setChecked(values.picturesAsMedia);
    // The longest pause is never shorter than the shortest.
    pauseMax->setMinimum(pauseMin->value());
    connect(pauseMin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), pauseMax, &QDoubleSpinBox::setMinimum);
    for (QDoubleSpinBox *box : {pauseMin, pauseMax, breakMinutes})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &SettingsDialog::showEstimate);
    for (QSpinBox *box : {breakAfter, dailyLimit})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &SettingsDialog::showEstimate);
    showEstimate();
}

Pacing SettingsDialog::pacing() const
{
    Pacing pacing;
    pacing.pauseMinSeconds = pauseMin->value();
    pacing.pauseMaxSeconds = pauseMax->value();
    pacing.breakAfter = breakAfter->value();
    pacing.breakMinutes = breakMinutes->value();
    pacing.dailyLimit = dailyLimit->value();
    return pacing;
}

SettingsDialog::Values SettingsDialog::values() const
{
    QString why;
    return {pacing(), country(), typedHours(&why).value_or(SendingHours()), goOnNextDay->isChecked(),
            picturesAsMedia->isChecked()};
}

std::optional<SendingHours> SettingsDialog::typedHours(QString *why) const
{
    const QString text = sendingHours->text().trimmed();
    return text.isEmpty() ? std::optional<SendingHours>(SendingHours()) : SendingHours::fromText(text, why);
}

QString SettingsDialog::country() const
{
    const QString code = countryCode->text().trimmed().toUpper();
    return code.isEmpty() ? country_ : code;
}

void SettingsDialog::accept()
{
    QString why;
    if (!typedHours(&why)) {
        hoursProblem->setText(formText("The sending hours %1, so nothing was kept.").arg(why));
        hoursProblem->show();
        sendingHours->setFocus();
        return;
    }
    hoursProblem->hide();
    const QString code = country();
    if (code.isEmpty() || isKnownCountry(code)) {
        QDialog::accept();
        return;
    }
    // The United Kingdom's own abbreviation is not its ISO code.
    const QString hint = code == QLatin1String("UK") ? formText(" The United Kingdom's is GB.") : QString();
    countryProblem->setText(
        formText("%1 is no country code the phone number data knows, so nothing was kept.%2").arg(code, hint));
    countryProblem->show();
    countryCode->setFocus();
}

void SettingsDialog::showEstimate()
{
    const Pacing chosen = pacing();
    RunStanding standing;
    standing.entriesLeft = entries_;
    standing.withFile = withFile_;
    if (chosen.dailyLimit > 0)
        standing.dailyAllowance = chosen.dailyLimit;
    QString text = formText("With these settings a run of the current list (%1 numbers) takes %2.")
                       .arg(entries_)
                       .arg(durationText(secondsLeft(chosen, standing, settleSeconds_)));
    if (chosen.dailyLimit > 0 && chosen.dailyLimit < entries_)
        text += QLatin1Char(' ') + formText("The daily limit stops it after %1 messages.").arg(chosen.dailyLimit);
    estimate->setText(text);
}
