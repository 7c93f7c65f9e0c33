#pragma once

// The send history at the size of a busy year: 100,000 recorded messages.
struct HistoryFigures {
    int messages = 0;
    double openMs = -1; // reading it at start (the program does this once)
    double checkMs = -1; // Send Message's check of a list of as many numbers against it
    double recordMs = -1; // one message appended and flushed to disk, median
};

HistoryFigures measureHistory();
