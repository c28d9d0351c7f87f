#include "desktop.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

namespace morvel {

namespace {
Desktop *g_desktop = nullptr;

// The program's own environment with the request's variables on top.
QProcessEnvironment environmentOf(const StartRequest &request)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : request.environment) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return env;
}

// How long an opener has to report that it cannot open a document.
constexpr int OpenerVerdictMs = 2000;

class SystemDesktop final : public Desktop {
public:
    std::optional<qint64> startProgram(const StartRequest &request) override
    {
        auto *process = new QProcess(QCoreApplication::instance());
        process->setProgram(request.program);
        process->setArguments(request.arguments);
        if (!request.workingDirectory.isEmpty())
            process->setWorkingDirectory(request.workingDirectory);
        if (!request.environment.isEmpty())
            process->setProcessEnvironment(environmentOf(request));
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // Its own process group, so that stopping it reaches what it started.
        process->setChildProcessModifier([] { ::setpgid(0, 0); });
        process->start(QIODevice::ReadWrite);
        if (!process->waitForStarted(10000)) {
            process->deleteLater();
            return std::nullopt;
        }
        if (!request.standardInput.isEmpty())
            process->write(request.standardInput);
        process->closeWriteChannel();
        const qint64 id = process->processId();
        processes_.insert(id, process);
        QObject::connect(process, &QProcess::finished, process, [this, id, process] {
            processes_.remove(id);
            process->deleteLater();
        });
        return id;
    }

    void stopProgram(qint64 id) override
    {
        if (id > 0)
            ::kill(-static_cast<pid_t>(id), SIGTERM);
        // The program may take a moment to stop what it started in turn.
        if (QPointer<QProcess> p = processes_.value(id)) {
            if (!p->waitForFinished(3000)) {
                ::kill(-static_cast<pid_t>(id), SIGKILL);
                if (p)
                    p->waitForFinished(1000);
            }
        }
    }

    bool canOpenTerminal(const StartRequest &request) override
    {
        const QProcessEnvironment env = environmentOf(request);
        if (env.value(QStringLiteral("DISPLAY")).isEmpty() && env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
            return false;
        // The worker searches its own folder first.
        QStringList path = env.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts);
        if (!request.workingDirectory.isEmpty())
            path.prepend(request.workingDirectory);
        for (const QString &name : {QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")})
            if (!QStandardPaths::findExecutable(name, path).isEmpty())
                return true;
        return false;
    }

    bool openUrl(const QUrl &url) override { return openDocument(url, {}); }

    // A document opens through xdg-open, which fails when no program on this
    // desktop can show it, telling only standard error; the failure is
    // reported so that the caller can tell the user. An opener still at work
    // after a moment may be showing the document (some keep the viewer in
    // the foreground) and is left to run; a failure it reports later goes
    // to failedLater.
    bool openDocument(const QUrl &url, const std::function<void()> &failedLater) override
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(url);
        auto *process = new QProcess;
        process->setProgram(opener);
        // An absolute path or a URL with its scheme: never read as an option.
        process->setArguments({url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath()
                                                 : url.toString(QUrl::FullyEncoded)});
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QIODevice::ReadOnly);
        if (!process->waitForStarted(10000)) {
            delete process;
            return false;
        }
        const auto opened = [process] {
            return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        };
        if (process->waitForFinished(OpenerVerdictMs)) {
            const bool ok = opened();
            delete process;
            return ok;
        }
        // Not parented: the program's end must not stop the viewer it runs.
        QObject::connect(process, &QProcess::finished, process, [process, opened, failedLater] {
            if (!opened() && failedLater)
                failedLater();
            process->deleteLater();
        });
        return true;
    }

    QString clipboardText() override { return QGuiApplication::clipboard()->text(); }
    void setClipboardText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    void clearClipboard() override { QGuiApplication::clipboard()->clear(); }

    ClipboardContents saveClipboard() override
    {
        ClipboardContents contents;
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
            for (const QString &format : data->formats())
                contents.append({format, data->data(format)});
        return contents;
    }
    void restoreClipboard(const ClipboardContents &contents) override
    {
        if (contents.isEmpty()) {
            QGuiApplication::clipboard()->clear();
            return;
        }
        auto *data = new QMimeData;
        for (const auto &[format, bytes] : contents)
            data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }

private:
    QHash<qint64, QPointer<QProcess>> processes_;
};
} // namespace

bool Desktop::canOpenTerminal(const StartRequest &)
{
    return true;
}

bool Desktop::openDocument(const QUrl &url, const std::function<void()> &)
{
    return openUrl(url);
}

ClipboardContents Desktop::saveClipboard()
{
    const QString text = clipboardText();
    if (text.isEmpty())
        return {};
    return {{QStringLiteral("text/plain"), text.toUtf8()}};
}

void Desktop::restoreClipboard(const ClipboardContents &contents)
{
    clearClipboard();
    for (const auto &[format, bytes] : contents)
        if (format == u"text/plain")
            setClipboardText(QString::fromUtf8(bytes));
}

Desktop &systemDesktop()
{
    static SystemDesktop instance;
    return instance;
}

Desktop &desktop()
{
    return g_desktop ? *g_desktop : systemDesktop();
}

void setDesktop(Desktop *d)
{
    g_desktop = d;
}

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace morvel
