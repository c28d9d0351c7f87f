// A retrieval pass in a separate process, for the test that kills it while
// a message is arriving: SERVER USER INBOX CA_FILE BYTES, the password in
// MORVEL_TEST_POP_PASSWORD. The pass fetches the account's mail into INBOX
// (deleting it on the server) and stops itself (SIGSTOP) once a file would
// pass BYTES, so the test can kill it there. Exits 0 after a whole pass, 3
// when the pass showed an error box.
#include "dialogs.h"
#include "mail_retrieval.h"
#include "shared_state.h"
#include "writer_child_limit.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace morvel;

struct SilentView final : RetrievalView {
    QString text;
    QString statusText() const override { return text; }
    void setStatusText(const QString &t) override { text = t; }
    void repaintStatus() override {}
    void setProgressVisible(bool) override {}
    void setProgressMax(qint64) override {}
    qint64 progressMax() const override { return 1; }
    void setProgressValue(qint64) override {}
    void setBusyPointer(bool) override {}
    void setNewMailIcon(bool) override {}
    void startCheckTimer() override {}
    void setMinuteTimer(bool) override {}
    void startDecryptTimer() override {}
    void announceToViewer(const QString &) override {}
    void autoStatsCheck() override {}
    void startQueueSend() override {}
};

// A box is written to stderr and answered OK.
struct BoxesToStderr final : Dialogs {
    bool shown = false;
    int msgBox(const QString &text, int, const QString &) override
    {
        shown = true;
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialogRequest &) override { return {}; }
    std::optional<QString> saveFile(const FileDialogRequest &) override { return {}; }
    std::optional<FontChoice> chooseFont(const FontChoice &) override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    QCoreApplication app(argc, argv);
    BoxesToStderr boxes;
    setDialogs(&boxes);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[4])));
    QSslConfiguration::setDefaultConfiguration(tls);

    SharedState &s = shared();
    const QString inbox = QString::fromLocal8Bit(argv[3]);
    s.ProgramDir = inbox;
    s.RetText[1] = inbox;
    s.POPAccounts[0] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                        qEnvironmentVariable("MORVEL_TEST_POP_PASSWORD"), QStringLiteral(" 1"), QStringLiteral(" 1"),
                        QStringLiteral(" 10"), QStringLiteral(" 1")};
    s.POPMinutes.fill(0);
    s.POPMinutes[0] = -1;

    test::stopWhenAFileWouldPass(std::strtoull(argv[5], nullptr, 10));
    PopClient client;
    SilentView view;
    MailRetrieval retrieval(client, view);
    retrieval.CheckMail();
    return boxes.shown ? 3 : 0;
}
