#include "app/recipients/PhoneNumber.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <string>

#include <phonenumbers/phonenumberutil.h>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PhoneNumber", text);
}

// The entry's digits in ASCII, "+" for an international start, or nothing when a character
// is neither a digit nor formatting.
bool plainDigits(const QString &entry, std::string &digits, bool &international)
{
    digits.clear();
    digits.reserve(size_t(entry.size()));
    international = false;
    for (const QChar c : entry) {
        if (c.isDigit()) {
            digits += char('0' + c.digitValue()); // fullwidth and other scripts' digits too
        } else if (c == QLatin1Char('+') && digits.empty() && !international) {
            international = true;
        } else if (!(c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')
                     || c == QLatin1Char('(') || c == QLatin1Char(')'))) {
            return false;
        }
    }
    if (!international && digits.rfind("00", 0) == 0) {
        digits.erase(0, 2);
        international = true;
    }
    return true;
}

struct Reading {
    bool parsed = false;
    bool possible = false;
    bool valid = false;
    std::string e164; // without the "+"
    PhoneNumberUtil::ValidationResult why = PhoneNumberUtil::INVALID_LENGTH;
};

// What the library says of a number it has read.
Reading judge(const PhoneNumber &number)
{
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    Reading reading;
    reading.parsed = true;
    reading.why = util.IsPossibleNumberWithReason(number);
    reading.possible = reading.why == PhoneNumberUtil::IS_POSSIBLE;
    if (!reading.possible)
        return reading;
    reading.valid = util.IsValidNumber(number);
    util.Format(number, PhoneNumberUtil::E164, &reading.e164);
    reading.e164.erase(0, 1);
    return reading;
}

// `digits` read as a national number of `region`.
Reading readNational(const std::string &digits, const std::string &region)
{
    PhoneNumber number;
    if (PhoneNumberUtil::GetInstance()->Parse(digits, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return {};
    return judge(number);
}

// `digits` read as country code and national number. Built from its parts as the library's
// parser builds it (country codes are prefix-free, of one to three digits): parsing a string
// that has nothing left to parse would be a third of a list's load time.
Reading readInternational(const std::string &digits)
{
    // The longest national number there is has 17 digits.
    constexpr size_t kLongestNational = 17;
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    if (digits.empty() || digits[0] == '0')
        return {}; // no country code starts with 0
    for (size_t length = 1; length <= 3 && length < digits.size(); ++length) {
        const int code = std::stoi(digits.substr(0, length));
        std::string region;
        util.GetRegionCodeForCountryCode(code, &region);
        if (region == "ZZ")
            continue;
        const std::string national = digits.substr(length);
        if (national.size() > kLongestNational)
            return {};
        PhoneNumber number;
        number.set_country_code(code);
        number.set_national_number(std::stoull(national));
        const size_t zeros = std::min(national.find_first_not_of('0'), national.size() - 1);
        if (zeros > 0) {
            number.set_italian_leading_zero(true);
            if (zeros > 1)
                number.set_number_of_leading_zeros(int(zeros));
        }
        return judge(number);
    }
    return {};
}

QString plus(const std::string &digits)
{
    return QLatin1Char('+') + QString::fromStdString(digits);
}

QString unknownWarning()
{
    return tr("the phone number data does not know this number; it is sent as it is");
}

QString refusalFor(const Reading &reading)
{
    switch (reading.why) {
    case PhoneNumberUtil::TOO_SHORT: return tr("too short for a phone number");
    case PhoneNumberUtil::TOO_LONG: return tr("too long for a phone number");
    case PhoneNumberUtil::INVALID_COUNTRY_CODE: return tr("no country code, and no default country it fits");
    default: return tr("not a possible phone number");
    }
}

} // namespace

PhoneReading readPhoneNumber(const QString &entry, const QString &country)
{
    PhoneReading result;
    std::string digits;
    bool international = false;
    if (!plainDigits(entry, digits, international) || digits.empty()) {
        result.refusal = tr("not a phone number");
        return result;
    }
    const Reading abroad = readInternational(digits);
    if (international) {
        if (!abroad.possible) {
            result.refusal = refusalFor(abroad);
            return result;
        }
        result.digits = QString::fromStdString(abroad.e164);
        if (!abroad.valid)
            result.warning = unknownWarning();
        return result;
    }
    const std::string region = country.toUpper().toStdString();
    const Reading home = region.empty() ? Reading() : readNational(digits, region);
    const bool twoReadings = home.possible && abroad.possible && home.e164 != abroad.e164;
    const QString bothWays = twoReadings
        ? tr("this can also be read as %1 in %2; it is sent as %3").arg(plus(home.e164), country, plus(abroad.e164))
        : QString();
    // The international reading first: lists written with country codes keep working as they did.
    if (abroad.valid) {
        result.digits = QString::fromStdString(abroad.e164);
        if (twoReadings && home.valid)
            result.warning = bothWays;
    } else if (home.valid) {
        result.digits = QString::fromStdString(home.e164);
    } else if (abroad.possible) {
        result.digits = QString::fromStdString(abroad.e164);
        result.warning = twoReadings ? bothWays + QStringLiteral("; ") + unknownWarning() : unknownWarning();
    } else if (home.possible) {
        result.digits = QString::fromStdString(home.e164);
        result.warning = unknownWarning();
    } else if (!home.parsed && !abroad.parsed) {
        result.refusal = country.isEmpty() ? tr("no country code, and no default country is set in the settings")
                                           : tr("not a possible phone number");
    } else {
        result.refusal = refusalFor(home.parsed ? home : abroad);
    }
    return result;
}

QString numberAsSent(const QString &kept, const QString &country)
{
    const bool asSent = !kept.isEmpty() && kept[0] != QLatin1Char('0')
        && std::all_of(kept.begin(), kept.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (asSent)
        return kept;
    const PhoneReading reading = readPhoneNumber(kept, country);
    return reading.refused() ? kept : reading.digits;
}

QString localeCountry()
{
    // "id_ID" → "ID"; the C locale names no country.
    const QString name = QLocale::system().name();
    const int underscore = name.indexOf(QLatin1Char('_'));
    const QString code = underscore < 0 ? QString() : name.mid(underscore + 1, 2);
    return isKnownCountry(code) ? code : QString();
}

bool isKnownCountry(const QString &code)
{
    return code.size() == 2
        && PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(code.toUpper().toStdString()) != 0;
}
