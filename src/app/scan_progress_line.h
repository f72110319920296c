#pragma once
// The progress of zenir-screen --scan on standard error while that is a terminal: one line, written over in
// place after every address, and wiped before a found device is printed and when the scan ends. Output that
// goes to a file or a pipe gets no progress at all.

#include "scanner.h"

#include <QString>
#include <cstdio>

namespace zenir {

// "19200 8E1: address 17, 35 of 247 asked, 2 found, at most 4:05 left"; without the line setting on a link
// whose far end keeps its own line.
QString scan_progress_text(const ScanProgress& progress, const ScanPlan& plan);

// True when the stream is a terminal (a console on Windows).
bool is_terminal(std::FILE* stream);

class ScanProgressLine {
public:
    ScanProgressLine(std::FILE* err, bool shown) : err_(err), shown_(shown) {}
    void show(const QString& text);
    // Wipes the line, if one is shown.
    void clear();

private:
    std::FILE* err_;
    bool shown_;
    int width_ = 0; // characters of the line on screen
};

} // namespace zenir
