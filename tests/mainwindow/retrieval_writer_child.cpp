// A retrieval pass in a separate process, for the test that kills it while
// a message is arriving: SERVER USER INBOX CA_FILE BYTES, the password in
// MORVEL_TEST_POP_PASSWORD. The pass fetches the account's mail into INBOX
// (deleting it on the server) and stops itself (SIGSTOP) once a file would
// pass BYTES, so the test can kill it there. Exits 0 after a whole pass, 3
// when the pass showed an error box.
#include "mail_retrieval.h"
#include "quiet_retrieval_view.h"
#include "shared_state.h"
#include "stderr_dialogs.h"
#include "writer_child_limit.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdlib>

using namespace morvel;

int main(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    QCoreApplication app(argc, argv);
    test::StderrDialogs boxes;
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
    test::QuietRetrievalView view;
    MailRetrieval retrieval(client, view);
    retrieval.CheckMail();
    return boxes.boxes > 0 ? 3 : 0;
}
