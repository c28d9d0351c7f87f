// The print library: plain text to the default printer or to a PDF file.
#include "print_module.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <memory>

namespace morvel {

namespace {

bool hasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

// An empty pdfFile prints with the default printer's settings; otherwise a high-resolution printer
// writes PDF to pdfFile. Success means only that the printer is not in the Error state afterwards.
bool print(const QString &text, const QFont &font, const QString &pdfFile)
{
    std::unique_ptr<QPrinter> printer;
    if (pdfFile.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter());
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfFile);
    }
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.print(printer.get());
    return printer->printerState() != QPrinter::Error;
}

const PrintModule module{hasDefaultPrinter, print};

} // namespace

} // namespace morvel

// The one exported symbol, looked up by this unmangled name. It returns a static table that lives
// while the library stays loaded.
extern "C" __attribute__((visibility("default"))) const morvel::PrintModule *morvelPrintModule()
{
    return &morvel::module;
}
