/*
 * Reduces measured values to summary figures and lays them out as a Markdown table. The statistics
 * sort a copy, so the samples keep the order in which they were collected. A figure that has no
 * value for an empty set travels as NAN until fixed() turns it into a dash; table rows hold
 * finished text, which markdown() prints in the order it was added.
 */
#include "Figures.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

std::vector<double> Samples::sorted() const
{
    std::vector<double> copy = values_;
    std::sort(copy.begin(), copy.end());
    return copy;
}

double Samples::median() const
{
    if (values_.empty())
        return NAN;
    const auto s = sorted();
    // An even count has no single middle: for 1, 2, 4, 9 the index is 2, and the result is (2 + 4)
    // / 2 = 3.
    const size_t middle = s.size() / 2;
    return s.size() % 2 ? s[middle] : (s[middle - 1] + s[middle]) / 2;
}

double Samples::percentile(double percent) const
{
    if (values_.empty())
        return NAN;
    const auto s = sorted();
    // Nearest rank, without interpolation: p95 of 30 samples is ceil(28.5) = 29, so index 28. The
    // clamp below keeps 0 percent on the smallest value and anything above 100 on the largest.
    const auto rank = static_cast<size_t>(std::ceil(percent / 100.0 * double(s.size())));
    return s[std::min(s.size(), std::max<size_t>(rank, 1)) - 1];
}

double Samples::min() const
{
    return values_.empty() ? NAN : *std::min_element(values_.begin(), values_.end());
}

double Samples::max() const
{
    return values_.empty() ? NAN : *std::max_element(values_.begin(), values_.end());
}

double Samples::sum() const
{
    // The 0.0 makes the addition run in double; an empty set sums to 0, not NAN.
    return std::accumulate(values_.begin(), values_.end(), 0.0);
}

void Table::section(const std::string &title)
{
    rows_.push_back(Row{"**" + title + "**", "", "", "", "", "", "", "", ""});
}

void Table::addSamples(const std::string &figure, const Samples &samples, const std::string &unit, int decimals)
{
    add({figure, std::to_string(samples.size()), fixed(samples.median(), decimals),
         "p95 " + fixed(samples.percentile(95), decimals), unit, "", "", "", ""});
}

std::string Table::markdown() const
{
    const std::vector<std::string> header{"Figure",        "N",     "Median", "p95 / range", "Unit",
                                          "Compared with", "Ratio", "Target", "Met"};
    const auto line = [](const std::vector<std::string> &cells) {
        std::string text = "|";
        for (const std::string &cell : cells)
            text += " " + cell + " |";
        return text + "\n";
    };
    std::string text = line(header);
    text += line(std::vector<std::string>(header.size(), "---"));
    for (const Row &row : rows_)
        text += line(
            {row.figure, row.n, row.median, row.spread, row.unit, row.comparedWith, row.ratio, row.target, row.met});
    return text;
}

std::string fixed(double value, int decimals)
{
    if (std::isnan(value))
        return "–";
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}

std::string yesNo(bool met)
{
    return met ? "yes" : "NO";
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double wallMilliseconds()
{
    // Wall clock, unlike millisecondsSince(), so that the result can be compared with a time a
    // page took from performance.timeOrigin.
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}
