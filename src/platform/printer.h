// The printer: text goes to the system's default printer; where there is
// none, to a PDF file that the user names in a save dialog.
#pragma once

#include "result.h"

#include <QFont>
#include <QString>

namespace morvel {

struct PrintOutcome {
    Result result;
    bool cancelled = false; // no file was named: nothing printed
    QString pdfFile;        // the file written when there was no printer
};

// Prints plain text in the given font, one page after another.
PrintOutcome printText(const QString &text, const QFont &font);

} // namespace morvel
