#pragma once

#include <QString>

// A long send run in one window: every number sent once, in order, while memory and open files
// stay flat. Measured in a separate process with a window and a fake web client of its own.
struct LongRunFigures {
    int numbers = 0;
    int sentInOrder = -1; // numbers the fake web client got, when they came in the list's order
    double msPerNumber = -1; // with pauses of 1-2 ms and a settle of 1 ms
    long long residentAtTenthKiB = -1; // once the browser's caches have warmed up
    long long residentAtEndKiB = -1;
    int openFilesAtTenth = -1;
    int openFilesAtEnd = -1;
};

LongRunFigures measureLongRun(const QString &benchExecutable);

// The separate process: `--long-run <numbers>`.
int runLongRunProcess(int argc, char **argv);
