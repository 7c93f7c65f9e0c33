#include "app/recipients/PhoneNumber.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <string>
#include <unordered_map>

#include <phonenumbers/phonenumberutil.h>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

// The few texts a reading carries (why it was refused, a region's code) are made once per thread
// and shared by every reading: a list of 100,000 entries then holds no 100,000 copies of "ID",
// and its reading leaves no 100,000 of them behind.
QString shared(const char *text, bool translated)
{
    thread_local QHash<const char *, QString> kept;
    const auto found = kept.constFind(text);
    if (found != kept.constEnd())
        return *found;
    QString made = translated ? QCoreApplication::translate("PhoneNumber", text) : QString::fromLatin1(text);
    kept.insert(text, made);
    return made;
}

QString tr(const char *text)
{
    return shared(text, true);
}

QString regionCode(const std::string &region)
{
    thread_local std::unordered_map<std::string, QString> kept;
    if (region.empty())
        return QString();
    const auto found = kept.find(region);
    if (found != kept.end())
        return found->second;
    return kept.emplace(region, QString::fromStdString(region)).first->second;
}

// An entry in ASCII: `text` keeps its formatting for the library's parser, `digits` holds the
// digits alone; `international` says that it starts with "+" or "00" ("00" is then a "+" in
// `text`). False when a character is neither a digit nor formatting.
bool normalized(const QString &entry, std::string &text, std::string &digits, bool &international)
{
    text.clear();
    digits.clear();
    text.reserve(size_t(entry.size()));
    digits.reserve(size_t(entry.size()));
    international = false;
    for (const QChar c : entry) {
        if (c.isDigit()) {
            const char digit = char('0' + c.digitValue()); // fullwidth and other scripts' digits too
            digits += digit;
            text += digit;
        } else if (c == QLatin1Char('+') && digits.empty() && !international) {
            international = true;
            text += '+';
        } else if (c.isSpace()) {
            text += ' ';
        } else if (c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('(')
                   || c == QLatin1Char(')')) {
            text += char(c.unicode());
        } else {
            return false;
        }
    }
    if (!international && digits.rfind("00", 0) == 0) {
        // The two zeros are the first two digits of the text: "+" stands for them.
        const size_t first = text.find('0');
        text.replace(first, text.find('0', first + 1) - first + 1, "+");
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
    std::string region;
    int code = 0;
    PhoneNumberUtil::ValidationResult why = PhoneNumberUtil::INVALID_LENGTH;
};

// What the library says of a number it has read.
Reading judge(const PhoneNumber &number)
{
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    Reading reading;
    reading.parsed = true;
    reading.code = number.country_code();
    reading.why = util.IsPossibleNumberWithReason(number);
    reading.possible = reading.why == PhoneNumberUtil::IS_POSSIBLE;
    if (!reading.possible)
        return reading;
    // IsValidNumber is these two calls; the region is needed too, and finding it runs each of a
    // shared code's regions' patterns (the 25 of +1).
    util.GetRegionCodeForNumber(number, &reading.region);
    reading.valid = util.IsValidNumberForRegion(number, reading.region);
    util.Format(number, PhoneNumberUtil::E164, &reading.e164);
    reading.e164.erase(0, 1);
    if (!reading.valid)
        util.GetRegionCodeForCountryCode(reading.code, &reading.region);
    return reading;
}

// `text` read by the library's parser, as a national number of `region` unless it starts with
// "+" ("ZZ" for none).
Reading parsed(const std::string &text, const std::string &region)
{
    PhoneNumber number;
    if (PhoneNumberUtil::GetInstance()->Parse(text, region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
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

// Whether the library types the number of `e164` (without its "+") as a mobile one: MOBILE, or
// FIXED_LINE_OR_MOBILE where a country's ranges do not tell them apart.
bool isMobile(const std::string &e164)
{
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    PhoneNumber number;
    if (util.Parse("+" + e164, "ZZ", &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return false;
    const PhoneNumberUtil::PhoneNumberType type = util.GetNumberType(number);
    return type == PhoneNumberUtil::MOBILE || type == PhoneNumberUtil::FIXED_LINE_OR_MOBILE;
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

// The entry read as `reading` says, `national` when the default country took part.
PhoneReading takes(const Reading &reading, bool national, bool known)
{
    PhoneReading result;
    result.digits = QString::fromStdString(reading.e164);
    result.region = regionCode(reading.region);
    result.code = reading.code;
    result.national = national;
    if (!known)
        result.warning = unknownWarning();
    return result;
}

// Valid both ways as different numbers: unsettled, until the list decides, else the operator.
PhoneReading twoWays(const Reading &abroad, const Reading &home)
{
    PhoneReading result;
    result.abroad = QString::fromStdString(abroad.e164);
    result.abroadRegion = regionCode(abroad.region);
    result.abroadCode = abroad.code;
    result.home = QString::fromStdString(home.e164);
    result.homeRegion = regionCode(home.region);
    result.homeCode = home.code;
    result.national = true;
    return result;
}

} // namespace

void PhoneReading::settle(bool asAbroad)
{
    if (!unsettled())
        return;
    digits = asAbroad ? abroad : home;
    if (!asAbroad && homeRegion.isEmpty()) {
        // Kept by an older journal without its home country: the number itself names it.
        const Reading reading = parsed("+" + home.toStdString(), "ZZ");
        homeRegion = QString::fromStdString(reading.region);
        homeCode = reading.code;
    }
    region = asAbroad ? abroadRegion : homeRegion;
    code = asAbroad ? abroadCode : homeCode;
    national = !asAbroad;
}

PhoneReading readPhoneNumber(const QString &entry, const QString &country)
{
    PhoneReading result;
    std::string text;
    std::string digits;
    bool international = false;
    if (!normalized(entry, text, digits, international) || digits.empty()) {
        result.refusal = tr("not a phone number");
        return result;
    }
    if (international) {
        const Reading reading = parsed(text, "ZZ");
        if (!reading.possible) {
            result.refusal = reading.parsed ? refusalFor(reading) : tr("not a possible phone number");
            return result;
        }
        return takes(reading, false, reading.valid);
    }
    const std::string region = country.toUpper().toStdString();
    const Reading abroad = readInternational(digits);
    const int homeCode = region.empty() ? 0 : PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region);
    // Digits that begin with the default country's own code and are a valid number that way
    // read nationally as that number too, unless all of them are a valid national number (the
    // library's parser takes the code off, or a national prefix, only where they are not). So
    // the parser is needed only for that one other number, built as readInternational builds.
    if (abroad.valid && abroad.code == homeCode) {
        PhoneNumber whole;
        whole.set_country_code(homeCode);
        whole.set_national_number(std::stoull(digits));
        const Reading asNational = judge(whole);
        if (!asNational.valid)
            return takes(abroad, false, true);
        // Two numbers of the default country, which the list's count of countries cannot tell
        // apart (62812345678: +62 812345678, a mobile, or +62 62812345678, a fixed line). A list
        // for WhatsApp holds mobiles: when only one reading is, that is the number. When both or
        // neither are, the operator says.
        const bool abroadMobile = isMobile(abroad.e164), nationalMobile = isMobile(asNational.e164);
        if (abroadMobile && !nationalMobile)
            return takes(abroad, false, true);
        if (nationalMobile && !abroadMobile)
            return takes(asNational, true, true);
        return twoWays(abroad, asNational);
    }
    const Reading home = region.empty() ? Reading() : parsed(digits, region);
    if (abroad.valid && home.valid) {
        if (abroad.e164 == home.e164)
            return takes(home, true, true);
        return twoWays(abroad, home);
    }
    if (abroad.valid)
        return takes(abroad, false, true);
    if (home.valid)
        return takes(home, true, true);
    // Never abroad on a guess: a number the data does not know goes where it is possible at home.
    if (home.possible)
        return takes(home, true, false);
    if (abroad.possible)
        return takes(abroad, false, false);
    if (!home.parsed && !abroad.parsed) {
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
    return reading.refused() || reading.unsettled() ? kept : reading.digits;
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

int callingCode(const QString &region)
{
    return PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region.toUpper().toStdString());
}

QString countryName(const QString &region)
{
    // ISO code → name, from the locales Qt knows: each country's first one names its code.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> byCode;
        for (int country = 1; country <= QLocale::LastCountry; ++country) {
            const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                                    QLocale::Country(country));
            if (!locales.isEmpty())
                byCode.insert(locales.first().name().section(QLatin1Char('_'), 1, 1),
                              QLocale::countryToString(QLocale::Country(country)));
        }
        return byCode;
    }();
    return names.value(region.toUpper(), region.toUpper());
}
