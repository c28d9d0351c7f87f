// The common part of the desktop doubles: installed as the desktop while it
// lives, with a clipboard of the test's own: its text, and other formats
// (MIME type to bytes) that setting the text drops, as a real clipboard does.
#pragma once

#include "desktop.h"

#include <QMap>

namespace morvel::test {

class OwnClipboardDesktop : public Desktop {
public:
    OwnClipboardDesktop() { setDesktop(this); }
    ~OwnClipboardDesktop() override { setDesktop(nullptr); }
    OwnClipboardDesktop(const OwnClipboardDesktop &) = delete;
    OwnClipboardDesktop &operator=(const OwnClipboardDesktop &) = delete;

    QString clipboard;
    QMap<QString, QByteArray> otherFormats;

    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override
    {
        clipboard = text;
        otherFormats.clear();
    }
    void clearClipboard() override
    {
        clipboard.clear();
        otherFormats.clear();
    }
    ClipboardContents saveClipboard() override
    {
        ClipboardContents contents;
        if (!clipboard.isEmpty())
            contents.append({QStringLiteral("text/plain"), clipboard.toUtf8()});
        for (auto it = otherFormats.cbegin(); it != otherFormats.cend(); ++it)
            contents.append({it.key(), it.value()});
        return contents;
    }
    void restoreClipboard(const ClipboardContents &contents) override
    {
        clearClipboard();
        for (const auto &[format, bytes] : contents) {
            if (format == u"text/plain")
                clipboard = QString::fromUtf8(bytes);
            else
                otherFormats.insert(format, bytes);
        }
    }
};

} // namespace morvel::test
