#pragma once

#include "Figures.h"

#include <QString>

class FakeWebClient;

// Start-up of the whole program against the bare browser start, and the list at scale, both
// measured in a separate process that builds the program's window as start-up does.
struct WindowFigures {
    Samples bare; // chromedriver + browser + start page, ms
    Samples program; // process start to the window painted, ms
    Samples pairRatio; // each program start over the bare start beside it
    Samples untilMain; // process start to main(), ms
    Samples untilApplication; // ... to the QApplication built
    Samples untilSession; // ... to the browser ready on the start page
    Samples showToPaint; // from show() to the window painted

    long long residentIdleKiB = -1;
    long long resident100kKiB = -1;
    long long resident1MKiB = -1;
    double read100kMs = -1; // readNumbersFile alone
    double load100kMs = -1; // Load Number up to the list painted
    double load1MMs = -1;
    // A CSV and a workbook of 100,000 customers with names and local numbers
    double load100kCsvMs = -1;
    double load100kXlsxMs = -1;
    long long resident100kTableKiB = -1;
    // The window's resident memory with 100,000 entries of one kind of list, each in a window of
    // its own, over that window's idle: the text file, the CSV file, the workbook.
    struct ListMemory {
        const char *kind;
        long long idleKiB = -1;
        long long loadedKiB = -1;
    };
    ListMemory listMemory[3] = {{"txt"}, {"csv"}, {"xlsx"}};
    double clear1MMs = -1;
    double groupParseMs = -1; // parseGroupHeader alone
    double groupLoadMs = -1; // Load GroupNumber up to the list painted
    int groupEntries = -1;
};

// Alternates `pairs` bare starts with `pairs` program starts; the last program start also
// measures the list at scale.
WindowFigures measureWindow(FakeWebClient &web, int pairs, const QString &benchExecutable);

// Only the memory rows: a window of its own for each kind of list.
void measureListMemory(FakeWebClient &web, const QString &benchExecutable, WindowFigures &figures);

// The separate process: `--window <base address> [<folder with the numbers files> [<kind>]]`;
// with a kind (txt, csv, xlsx), only the memory with that list of 100,000 entries.
int runWindowProcess(int argc, char **argv);

inline constexpr int kGroupMembers = 10000;
