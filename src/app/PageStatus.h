#pragma once

#include <QString>

// What a page shows in the status bar's two text panels while it is the page shown.
struct PageStatus {
    QString summary;      // the first panel: the split size, or how many files are listed
    int summaryWidth = 0; // that panel's width in the layout; it grows to show its whole text
    QString detail;       // the second panel: the source, or the listed files' total size
};
