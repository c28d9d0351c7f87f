#include "desktop.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QProcess>

#include <csignal>
#include <unistd.h>

namespace morvel {

namespace {
Desktop *g_desktop = nullptr;

class SystemDesktop final : public Desktop {
public:
    std::optional<qint64> startProgram(const StartRequest &request) override
    {
        auto *process = new QProcess(QCoreApplication::instance());
        process->setProgram(request.program);
        process->setArguments(request.arguments);
        if (!request.workingDirectory.isEmpty())
            process->setWorkingDirectory(request.workingDirectory);
        if (!request.environment.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString &entry : request.environment) {
                const qsizetype eq = entry.indexOf(u'=');
                if (eq > 0)
                    env.insert(entry.left(eq), entry.mid(eq + 1));
            }
            process->setProcessEnvironment(env);
        }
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
        if (QPointer<QProcess> p = processes_.value(id)) {
            if (!p->waitForFinished(3000))
                ::kill(-static_cast<pid_t>(id), SIGKILL);
        }
    }

    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    QString clipboardText() override { return QGuiApplication::clipboard()->text(); }
    void setClipboardText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    void clearClipboard() override { QGuiApplication::clipboard()->clear(); }

private:
    QHash<qint64, QPointer<QProcess>> processes_;
};
} // namespace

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
