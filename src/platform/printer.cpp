// Printing plain text.
#include "printer.h"

#include "dialogs.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace morvel {

PrintOutcome printText(const QString &text, const QFont &font)
{
    PrintOutcome outcome;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    std::unique_ptr<QPrinter> printer;
    if (!info.isNull()) {
        printer = std::make_unique<QPrinter>(info);
    } else {
        FileDialogRequest request;
        request.title = QStringLiteral("Print to PDF File");
        request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
        request.fileName = QStringLiteral("message.pdf");
        request.flags = cdlOFNOverwritePrompt | cdlOFNPathMustExist;
        const std::optional<QString> chosen = dialogs().saveFile(request);
        if (!chosen || chosen->isEmpty()) {
            outcome.cancelled = true;
            return outcome;
        }
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(*chosen);
        outcome.pdfFile = *chosen;
    }
    QTextDocument document;
    document.setDefaultFont(font);
    document.setPlainText(text);
    document.print(printer.get());
    if (printer->printerState() == QPrinter::Error)
        outcome.result = Result::failure(QStringLiteral("The printer reported an error."));
    return outcome;
}

} // namespace morvel
