#pragma once

#include <chrono>
#include <string>
#include <vector>

// Measurements of one figure, summarised the same way everywhere in the table.
class Samples {
public:
    void add(double value) { values_.push_back(value); }
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    double median() const;
    // Nearest rank: with few samples the top percentiles are simply the largest value.
    double percentile(double percent) const;
    double min() const;
    double max() const;
    double sum() const;

private:
    std::vector<double> sorted() const;
    std::vector<double> values_;
};

// One line of the table; empty cells stay empty.
struct Row {
    std::string figure;
    std::string n;
    std::string median;
    std::string spread; // "p95 x" or "x–y"
    std::string unit;
    std::string comparedWith;
    std::string ratio;
    std::string target;
    std::string met; // "yes", "NO" or empty where there is no target
};

class Table {
public:
    void section(const std::string &title);
    void add(Row row) { rows_.push_back(std::move(row)); }
    // A row from samples: median and p95.
    void addSamples(const std::string &figure, const Samples &samples, const std::string &unit, int decimals = 1);
    std::string markdown() const;

private:
    std::vector<Row> rows_;
};

std::string fixed(double value, int decimals = 1);
std::string yesNo(bool met);

double millisecondsSince(std::chrono::steady_clock::time_point start);
// Wall-clock time in milliseconds since the epoch, with sub-millisecond digits: the clock the
// browser's pages also read.
double wallMilliseconds();
