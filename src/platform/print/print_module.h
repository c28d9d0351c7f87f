// What the print library offers the program. Qt's print support (and the
// printing system's libraries behind it) is loaded with this library on the
// first print, not at every start.
#pragma once

#include <QFont>
#include <QString>

namespace morvel {

struct PrintModule {
    // Whether the system has a default printer.
    bool (*hasDefaultPrinter)();
    // Prints plain text in the given font, one page after another: to the
    // default printer, or as PDF into pdfFile when it is not empty. False
    // when the printer reported an error.
    bool (*print)(const QString &text, const QFont &font, const QString &pdfFile);
};

} // namespace morvel

// The library's one entry point.
extern "C" const morvel::PrintModule *morvelPrintModule();
