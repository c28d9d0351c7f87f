// The drive, folder and file list controls. There are no drive letters
// here: the drive list shows the mounted file systems by their root paths.
// The folder list shows the chain of folders down to its Path and the
// folders inside it; the file list shows the files of its Path that match
// its Pattern. Events are plain callbacks named as the windows use them
// (Change, Click, DblClick, MouseDown); each fires also when code makes
// the change, as the windows expect.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <functional>

namespace morvel {

// The mounted file systems that can be listed: root paths of valid, ready
// volumes that are folders, sorted, each once.
QStringList mountedRoots();

class DriveListBox : public QComboBox {
public:
    explicit DriveListBox(QWidget *parent = nullptr);

    // The root path of the chosen file system ("" when there is none).
    QString Drive() const;
    // Chooses the root path; Change fires when it differs.
    void setDrive(const QString &root);
    // Chooses the file system that holds path, without raising Change.
    void showDriveOf(const QString &path);
    // The listed roots; tests and callers may set their own.
    void setRoots(const QStringList &roots);
    QStringList roots() const;

    std::function<void()> Change;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void listRoots() const;
    bool listed_ = false;
};

class DirListBox : public QListWidget {
public:
    explicit DirListBox(QWidget *parent = nullptr);

    // The folder shown: absolute and clean, no trailing "/" except the root.
    QString Path() const { return path_; }
    // Enters the folder; false (nothing changed) when it cannot be read.
    // Change fires when the folder differs from the one shown.
    bool setPath(const QString &path);
    // Reads the subfolders again.
    void Refresh();

    std::function<void()> Change;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();
    void enter(QListWidgetItem *item);
    QString path_;
};

class FileListBox : public QListWidget {
public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString Path() const { return path_; }
    void setPath(const QString &path);
    // Patterns joined by ";", matched without regard to letter case.
    QString Pattern() const { return pattern_; }
    void setPattern(const QString &pattern);
    // Lists the folder again; the selection is gone afterwards.
    void Refresh();

    int ListCount() const { return count(); }
    QString List(int index) const;
    bool Selected(int index) const;
    void setSelected(int index, bool selected);
    // The current entry, -1 for none. Setting -1 clears it and the selection.
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    // The current entry when it is selected, else the first selected one,
    // else the current one; "" when there is none.
    QString FileName() const;
    bool anySelected() const;

    // Every change of the selection, by the user or by code.
    std::function<void()> Click;
    // A double click anywhere in the list, on an entry or not.
    std::function<void()> DblClick;
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt.
    std::function<void(int button, int shift, int x, int y)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void fill();
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    bool filling_ = false;
};

// VB-style mouse button and modifier numbers of an event.
int vbMouseButton(Qt::MouseButton button);
int vbShiftState(Qt::KeyboardModifiers modifiers);

} // namespace morvel
