// The drive, folder and file list controls (see file_controls.h).
#include "file_controls.h"

#include "form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

namespace morvel {

namespace {

// The full path is stored under UserRole and the depth in the folder chain under the next role,
// which the delegate reads to indent.
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentPixels = 6;

// Indents each folder by its depth, as a chain from the root down.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted = option;
        // Moving the left edge shifts icon and text together: three levels deep gives 18 pixels.
        shifted.rect.adjust(index.data(kLevelRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The hint grows by the same indent, so deep entries are not clipped by their own
        // indentation.
        size.rwidth() += index.data(kLevelRole).toInt() * kIndentPixels;
        return size;
    }
};

QString cleanFolder(const QString &path)
{
    // A relative path resolves against the process's current folder; cleanPath drops "." and ".."
    // parts and a trailing slash, so equal folders compare equal as text.
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

int vbMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int vbShiftState(Qt::KeyboardModifiers modifiers)
{
    // Shift with Ctrl gives 3; other modifiers, such as Meta, add nothing.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

QStringList mountedRoots()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // A root reported by several volumes is listed once.
        if (volume.isValid() && volume.isReady() && QFileInfo(root).isDir() && !roots.contains(root))
            roots.append(root);
    }
    // The root is always listed, so the drive list has at least one entry once read.
    if (!roots.contains(QStringLiteral("/")))
        roots.append(QStringLiteral("/"));
    roots.sort();
    return roots;
}

// ---- Drive list

// The mounted volumes are read when the list is first opened or stepped
// through, not when it is made: until then it holds the drive it shows.
DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent)
{
    // Fires for index changes made by code as well, except where a QSignalBlocker is held, as in
    // setRoots, the insert in setDrive and showDriveOf.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (Change)
            Change();
    });
}

void DriveListBox::listRoots() const
{
    // The const_cast lets the const roots() read the volumes on first use; listed_ makes that
    // happen once, after which only setRoots or roots added by setDrive change the list.
    if (!listed_)
        const_cast<DriveListBox *>(this)->setRoots(mountedRoots());
}

void DriveListBox::showPopup()
{
    listRoots();
    QComboBox::showPopup();
}

void DriveListBox::keyPressEvent(QKeyEvent *event)
{
    listRoots();
    QComboBox::keyPressEvent(event);
}

void DriveListBox::wheelEvent(QWheelEvent *event)
{
    listRoots();
    QComboBox::wheelEvent(event);
}

void DriveListBox::setRoots(const QStringList &roots)
{
    listed_ = true;
    const QSignalBlocker quiet(this);
    // The shown root is kept across the refill without raising Change; when it is not among the
    // new roots, indexOf's -1 becomes 0 and the first root is shown.
    const QString kept = Drive();
    clear();
    addItems(roots);
    setCurrentIndex(std::max(0, static_cast<int>(roots.indexOf(kept))));
}

QStringList DriveListBox::roots() const
{
    listRoots();
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(itemText(i));
    return out;
}

QString DriveListBox::Drive() const
{
    return currentText();
}

void DriveListBox::setDrive(const QString &root)
{
    // An unknown root is added silently, so a drive can be shown before the volumes are read; the
    // following setCurrentIndex still raises Change when the index moves.
    int at = findText(root);
    if (at < 0) {
        const QSignalBlocker quiet(this);
        addItem(root);
        at = count() - 1;
    }
    setCurrentIndex(at);
}

void DriveListBox::showDriveOf(const QString &path)
{
    // The longest listed root that holds the folder: volumes mount inside
    // each other, and a listed root may not be a volume of its own.
    const QString folder = cleanFolder(path);
    QString best;
    // Before the volumes are read, the volume that holds the folder.
    for (const QString &root : listed_ ? roots() : QStringList()) {
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if ((folder == root || folder.startsWith(prefix)) && root.size() > best.size())
            best = root;
    }
    if (best.isEmpty())
        best = QStorageInfo(folder).rootPath();
    if (best.isEmpty())
        best = QStringLiteral("/");
    // Blocks the Change that setDrive's index change would raise.
    const QSignalBlocker quiet(this);
    setDrive(best);
}

// ---- Folder list

DirListBox::DirListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(12, 12));
    // Starts in the current folder, as a new folder list does.
    path_ = cleanFolder(QDir::currentPath());
    fill();
}

bool DirListBox::setPath(const QString &path)
{
    const QString folder = cleanFolder(path);
    const QFileInfo info(folder);
    // The folder must be a readable folder, and its QDir readable too; otherwise path_ and the
    // list stay as they were.
    if (!info.isDir() || !info.isReadable() || !QDir(folder).isReadable())
        return false;
    // The same folder is listed again without raising Change.
    if (folder == path_) {
        fill();
        return true;
    }
    path_ = folder;
    fill();
    if (Change)
        Change();
    return true;
}

void DirListBox::Refresh()
{
    fill();
}

void DirListBox::fill()
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    QStringList chain;
    // Walks up with QFileInfo::path until it returns its own input, which for a clean absolute
    // path is "/": "/a/b" gives the chain "/", "/a", "/a/b".
    for (QString p = path_; !p.isEmpty();) {
        chain.prepend(p);
        const QString up = QFileInfo(p).path();
        p = (up == p) ? QString() : up;
    }
    int level = 0;
    QListWidgetItem *current = nullptr;
    for (const QString &p : chain) {
        // The root's fileName is empty, so it is shown as "/"; each chain entry gets the open icon
        // and one level deeper than the one above.
        auto *item = new QListWidgetItem(open, p == QStringLiteral("/") ? p : QFileInfo(p).fileName(), this);
        item->setData(kPathRole, p);
        item->setData(kLevelRole, level++);
        // The last chain entry, the shown folder itself, ends as the current item.
        current = item;
    }
    const QDir dir(path_);
    // Subfolders take the level after the shown folder's, since level was advanced past it, and
    // are sorted by name in any letter case.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto *item = new QListWidgetItem(closed, name, this);
        item->setData(kPathRole, dir.filePath(name));
        item->setData(kLevelRole, level);
    }
    if (current) {
        setCurrentItem(current);
        scrollToItem(current);
    }
}

void DirListBox::enter(QListWidgetItem *item)
{
    // Chain entries above and subfolders are entered alike; setPath ignores one that cannot be
    // read.
    if (item)
        setPath(item->data(kPathRole).toString());
}

void DirListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // The item under the pointer is entered; a double click on empty space passes null and does
    // nothing.
    if (event->button() == Qt::LeftButton)
        enter(itemAt(event->position().toPoint()));
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter are consumed here and never reach QListWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        enter(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- File list

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    path_ = cleanFolder(QDir::currentPath());
    fill();
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // filling_ keeps fill's clearing and refilling from raising Click, so a refresh reports no
        // selection change.
        if (!filling_ && Click)
            Click();
    });
}

void FileListBox::setPath(const QString &path)
{
    path_ = cleanFolder(path);
    fill();
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    fill();
}

void FileListBox::Refresh()
{
    fill();
}

void FileListBox::fill()
{
    filling_ = true;
    clear();
    if (!path_.isEmpty()) {
        QStringList patterns;
        // Empty parts between semicolons are skipped; a pattern with none left gives an empty
        // filter list, which QDir treats as matching every file.
        for (const QString &p : pattern_.split(u';', Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // "*.*" means every file, also one without an extension.
            patterns.append(t == QStringLiteral("*.*") ? QStringLiteral("*") : t);
        }
        // Without QDir::CaseSensitive the patterns match in any letter case.
        addItems(QDir(path_).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase));
    }
    filling_ = false;
}

QString FileListBox::List(int index) const
{
    const QListWidgetItem *it = item(index);
    // An index outside the list gives an empty string.
    return it ? it->text() : QString();
}

bool FileListBox::Selected(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->isSelected();
}

void FileListBox::setSelected(int index, bool selected)
{
    if (QListWidgetItem *it = item(index))
        it->setSelected(selected);
}

void FileListBox::setListIndex(int index)
{
    // Any index outside the list, not only -1, clears both the selection and the current entry.
    if (index < 0 || index >= count()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    // Makes the entry current and the only one selected.
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

bool FileListBox::anySelected() const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return true;
    return false;
}

QString FileListBox::FileName() const
{
    const int current = currentRow();
    if (current >= 0 && item(current)->isSelected())
        return item(current)->text();
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return item(i)->text();
    return current >= 0 ? item(current)->text() : QString();
}

void FileListBox::mousePressEvent(QMouseEvent *event)
{
    if (MouseDown) {
        const QPoint at = event->position().toPoint();
        // MouseDown fires before the list handles the press, right presses included, with the
        // pointer position passed through toTwips.
        MouseDown(vbMouseButton(event->button()), vbShiftState(event->modifiers()), toTwips(at.x()), toTwips(at.y()));
    }
    // A right press only opens the context menu: the selection stays.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
    // A plain press beside the entries leaves none selected and none current,
    // so that a double click there opens nothing.
    if (event->button() == Qt::LeftButton && !itemAt(event->position().toPoint()) &&
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        setListIndex(-1);
}

void FileListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The right release is swallowed as its press was.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click with another button is handled as a single press: MouseDown fires and a right
    // one leaves the selection as it is.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
    // DblClick fires whether or not an entry lies under the pointer.
    if (DblClick)
        DblClick();
}

} // namespace morvel
