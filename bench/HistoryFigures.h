#pragma once

// The send history at the size of a busy year: 100,000 recorded messages, each a customer's own
// bill, and a list of those customers checked and marked against it.
struct HistoryFigures {
    int messages = 0;
    double openMs = -1; // reading it at start (the program does this once)
    double checkMs = -1; // Send Message's check of a list of as many customers against it
    double markMs = -1; // a list of as many loaded again: who got their message marked, until painted
    double recordMs = -1; // one message appended and flushed to disk, median
};

// Needs a QApplication: the marks are shown in a list widget.
HistoryFigures measureHistory();
