/*
 * Implements the Dialogs interface with Qt Widgets, each dialog modal over the active window.
 * Message boxes turn the style number into an icon, buttons and a default button, then map the
 * clicked button back to its result number. File dialogs turn the pairs parseDialogFilter reads
 * from a filter string into Qt's ";;"-joined form, with filter indexes counted from 1. The save
 * dialog is a QFileDialog subclass that adds the chosen filter's extension and asks about
 * overwriting itself. The font dialog places QFontDialog above a colour list and returns a
 * FontChoice copied from the initial one.
 */
#include "qt_dialogs.h"

#include "color_number.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QPushButton>
#include <algorithm>

namespace morvel {

namespace {
QMessageBox::StandardButton qtButton(int result)
{
    // Any result not listed, vbNo among them, becomes No.
    switch (result) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    default: return QMessageBox::No;
    }
}

QMessageBox::Icon qtIcon(int style)
{
    // Only the bits under 0x70 are compared with the icon constants. A combination that matches
    // none of them shows no icon.
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString qtFilter(const QString &filter)
{
    QStringList out;
    for (const auto &[display, patterns] : parseDialogFilter(filter)) {
        QString p = patterns;
        p.replace(u';', u' ');
        // "*.*" matches every file on Windows, names without a dot too.
        if (p == u"*.*")
            p = QStringLiteral("*");
        out.append(display.contains(u'(') ? display.section(u'(', 0, 0).trimmed() + QStringLiteral(" (") + p + u')'
                                          : display + QStringLiteral(" (") + p + u')');
    }
    return out.join(QStringLiteral(";;"));
}

QString selectedFilter(const FileDialogRequest &r)
{
    const QStringList filters = qtFilter(r.filter).split(QStringLiteral(";;"));
    // filterIndex counts from 1. Zero or an index past the end gives an empty string.
    return filters.value(r.filterIndex - 1);
}

// A CR alone breaks the line in a Windows message box; Qt's labels want LF.
QString shownText(QString text)
{
    // Example: "a\r\nb\rc" becomes "a\nb\nc". CR LF is replaced first so that it yields one break,
    // not two.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

// A box sizes itself to its text; a short text under a long title would
// cut the title off. The caption also holds the window's icon and buttons.
void widenForTitle(QMessageBox &box)
{
    // The spacer sits in a new row spanning every column, which holds the grid at least that wide.
    // Nothing is added when the box's layout is not a grid.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    constexpr int CaptionExtras = 140;
    int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + CaptionExtras;
    if (const QScreen *screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// An absolute file name is used as it is, and a relative one is joined to initDir. Example:
// initDir "/home/u" and fileName "a.txt" give "/home/u/a.txt".
QString startPath(const FileDialogRequest &r)
{
    if (r.fileName.isEmpty())
        return r.initDir;
    if (r.fileName.startsWith(u'/') || r.initDir.isEmpty())
        return r.fileName;
    return r.initDir + u'/' + r.fileName;
}
} // namespace

int QtDialogs::msgBox(const QString &text, int style, const QString &title)
{
    QMessageBox box(qtIcon(style), title, shownText(text), QMessageBox::NoButton, QApplication::activeWindow());
    // Buttons are added in the order msgBoxButtons gives. The clicked one is matched back by
    // comparing button pointers.
    const QList<int> results = msgBoxButtons(style);
    for (int r : results)
        box.addButton(qtButton(r));
    box.setDefaultButton(qtButton(msgBoxDefaultButton(style)));
    widenForTitle(box);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    for (int r : results)
        if (box.button(qtButton(r)) == clicked)
            return r;
    // Closed with Escape or the close box: Cancel where there is one.
    return results.contains(vbCancel) ? vbCancel : results.last();
}

// Cancel returns nullopt, so an empty text accepted with OK is told apart from a cancel.
std::optional<QString> QtDialogs::inputBox(const QString &prompt, const QString &title,
                                           const QString &defaultText, bool password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, shownText(prompt),
                                               password ? QLineEdit::Password : QLineEdit::Normal,
                                               defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(const FileDialogRequest &request)
{
    // The chosen filter index is thrown away here; only openFileWithFilter reports it.
    int filterIndex = request.filterIndex;
    return openFileWithFilter(request, filterIndex);
}

// filterIndex is written only when a file was chosen, counted from 1. If Qt's chosen filter text
// is not among the filters, the request's index is kept.
std::optional<QString> QtDialogs::openFileWithFilter(const FileDialogRequest &request, int &filterIndex)
{
    QString filter = selectedFilter(request);
    const QString filters = qtFilter(request.filter);
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title,
                                                      startPath(request), filters, &filter);
    if (path.isEmpty())
        return std::nullopt;
    const qsizetype chosen = filters.split(QStringLiteral(";;")).indexOf(filter);
    filterIndex = chosen >= 0 ? static_cast<int>(chosen) + 1 : request.filterIndex;
    return path;
}

namespace {
// The save dialog: Qt's own, so that a name typed without an extension gets
// the chosen filter's before the dialog checks for an existing file (and
// asks before replacing it), and so that extra boxes can sit below its fields.
class SaveFileDialog final : public QFileDialog {
public:
    // The dialog starts on the request's filter. confirmOverwrite_ follows cdlOFNOverwritePrompt,
    // because Qt's own prompt is turned off below.
    explicit SaveFileDialog(const FileDialogRequest &request)
        : QFileDialog(QApplication::activeWindow(), request.title, startPath(request), qtFilter(request.filter)),
          filter_(request.filter), confirmOverwrite_(request.flags & cdlOFNOverwritePrompt)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setOption(QFileDialog::DontUseNativeDialog);
        // Asked here, about the name with its extension.
        setOption(QFileDialog::DontConfirmOverwrite);
        selectNameFilter(selectedFilter(request));
    }

    // With exactly one non-directory name selected, it adds the selected filter's extension
    // through withFilterExtension and, when asked to, confirms replacing an existing file.
    // Answering No returns without accepting and leaves the dialog open. In every other case
    // chosen_ stays empty and Qt's accept handles the selection.
    void accept() override
    {
        chosen_.clear();
        const QStringList files = selectedFiles();
        if (files.size() == 1 && !files.constFirst().isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
            // The nameFilters() index plus 1 gives the 1-based index withFilterExtension takes. A
            // filter that is not found gives 0.
            const int index = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
            const QString chosen = withFilterExtension(files.constFirst(), filter_, index);
            if (confirmOverwrite_ && QFileInfo::exists(chosen) &&
                QMessageBox::warning(this, windowTitle(),
                                     QFileInfo(chosen).fileName() +
                                         QStringLiteral(" already exists.\nDo you want to replace it?"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
            chosen_ = chosen;
        }
        QFileDialog::accept();
    }

    // chosen_ wins when accept set it. Otherwise the result is the first selected file, or nullopt
    // when there is none.
    std::optional<QString> run()
    {
        if (exec() != QDialog::Accepted)
            return std::nullopt;
        if (!chosen_.isEmpty())
            return chosen_;
        if (selectedFiles().isEmpty() || selectedFiles().constFirst().isEmpty())
            return std::nullopt;
        return selectedFiles().constFirst();
    }

private:
    QString filter_;
    bool confirmOverwrite_;
    QString chosen_;
};
} // namespace

std::optional<QString> QtDialogs::saveFile(const FileDialogRequest &request)
{
    SaveFileDialog dialog(request);
    return dialog.run();
}

std::optional<QString> QtDialogs::saveFileReadOnly(const FileDialogRequest &request, bool &readOnly)
{
    // readOnly starts from cdlOFNReadOnly. It takes the box's state only when a file is chosen,
    // and keeps its starting value on cancel.
    readOnly = request.flags & cdlOFNReadOnly;
    SaveFileDialog dialog(request);
    auto *box = new QCheckBox(QStringLiteral("Read only"), &dialog);
    box->setChecked(readOnly);
    // Hiding the box with cdlOFNHideReadOnly still returns its checked state.
    box->setVisible(!(request.flags & cdlOFNHideReadOnly));
    // The box joins a new row under the dialog's fields. It is left unplaced when the layout is
    // not a grid.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    const std::optional<QString> path = dialog.run();
    if (path)
        readOnly = box->isChecked();
    return path;
}

namespace {
// The colours the font dialog offers, as colour numbers, with their names.
const std::pair<long, const char *> kFontColors[] = {
    {0x000000, "Black"},   {0x000080, "Maroon"}, {0x008000, "Green"},  {0x008080, "Olive"},
    {0x800000, "Navy"},    {0x800080, "Purple"}, {0x808000, "Teal"},   {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},  {0x0000FF, "Red"},    {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},    {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
};

// A 24 by 12 pixmap filled with the colour of the number, shown beside each name.
QIcon swatch(long number)
{
    QPixmap pix(24, 12);
    pix.fill(colorFromNumber(number));
    return QIcon(pix);
}
} // namespace

// The font dialog with a colour choice below it: the colour comes back as
// its number. A colour that is not among the offered ones (a system colour)
// is offered too, so that OK keeps it.
std::optional<FontChoice> QtDialogs::chooseFont(const FontChoice &initial)
{
    QFont font(initial.name);
    // A size of 0 or less opens the dialog at 10 points.
    font.setPointSizeF(initial.size > 0 ? initial.size : 10);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);

    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Font"));
    auto *fonts = new QFontDialog(font, &box);
    // NoButtons and the Widget flag embed the font dialog as a plain child. The outer OK and
    // Cancel then serve both the font and the colour.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    auto *colors = new QComboBox(&box);
    bool listed = false;
    for (const auto &[number, name] : kFontColors) {
        colors->addItem(swatch(number), QString::fromLatin1(name), QVariant::fromValue<qlonglong>(number));
        listed = listed || number == initial.color;
    }
    // An unlisted colour is inserted first, named "Window Text" for WindowTextColorNumber and
    // "Custom" otherwise. findData below therefore finds the initial colour, and OK with the list
    // untouched returns it unchanged.
    if (!listed)
        colors->insertItem(0, swatch(initial.color),
                           initial.color == WindowTextColorNumber ? QStringLiteral("Window Text")
                                                                  : QStringLiteral("Custom"),
                           QVariant::fromValue<qlonglong>(initial.color));
    colors->setCurrentIndex(colors->findData(QVariant::fromValue<qlonglong>(initial.color)));
    auto *colorLabel = new QLabel(QStringLiteral("&Color:"), &box);
    colorLabel->setBuddy(colors);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(colors);
    colorRow->addStretch();
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;

    const QFont chosen = fonts->currentFont();
    // Starts from initial, so any FontChoice fields not set below pass through unchanged.
    FontChoice out = initial;
    out.name = chosen.family();
    out.size = chosen.pointSizeF();
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    out.color = static_cast<long>(colors->currentData().toLongLong());
    return out;
}

} // namespace morvel
