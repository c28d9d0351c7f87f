// Printing plain text through the print library, loaded on the first print.
#include "printer.h"

#include "dialogs.h"
#include "program_run.h"
#include "print/print_module.h"

#include <QCoreApplication>
#include <QLibrary>

namespace morvel {

namespace {

// The library beside the program; once loaded it stays for the process.
const PrintModule *printModule(QString &error)
{
    // Cached only on success, so a failed load leaves it null and the next print tries again. The
    // program folder is tried before the executable's folder, with one dropped when both are the
    // same. error keeps the failure text of the last folder tried.
    static const PrintModule *module = nullptr;
    if (module)
        return module;
    QStringList folders = {programFolder(), QCoreApplication::applicationDirPath()};
    folders.removeDuplicates();
    for (const QString &folder : folders) {
        QLibrary library(folder + QStringLiteral("/libmrvprint.so"));
        if (!library.load()) {
            error = library.errorString();
            continue;
        }
        using Entry = const PrintModule *(*)();
        if (auto entry = reinterpret_cast<Entry>(library.resolve("morvelPrintModule")))
            module = entry();
        if (module)
            return module;
        error = library.errorString();
    }
    return nullptr;
}

} // namespace

// Without a default printer the user names a PDF file. Cancelling or an empty name returns
// cancelled, with result still ok and nothing printed. pdfFile stays empty when a printer exists,
// which makes the module print to that printer. A library that cannot be loaded gives a failure
// carrying the loader's text.
PrintOutcome printText(const QString &text, const QFont &font)
{
    PrintOutcome outcome;
    QString error;
    const PrintModule *module = printModule(error);
    if (!module) {
        outcome.result = Result::failure(QStringLiteral("Printing is not available: ") + error);
        return outcome;
    }
    if (!module->hasDefaultPrinter()) {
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
        outcome.pdfFile = *chosen;
    }
    if (!module->print(text, font, outcome.pdfFile))
        outcome.result = Result::failure(QStringLiteral("The printer reported an error."));
    return outcome;
}

} // namespace morvel
