/*
 * Builds a nym server configuration request from a nym book and writes it as a message book for
 * the user to send. NymRun reads the book and checks the work path, assembles the request text
 * (account, optional Nym-Commands, the exported public key and the reply blocks, each layer
 * encrypted by PGP to its hop), then writes a book that is signed by the UserID and encrypted to
 * the config address. Temporary files share the prefix "N" plus the tag's first four characters
 * and are removed, wiped first when asked, when NymRun is destroyed.
 */
#include "nym_run.h"

#include "book_file.h"
#include "chain.h"
#include "file_lookup.h"
#include "job_file.h"
#include "line_forms.h"
#include "nym_book.h"
#include "pgp/pgp_front_end.h"
#include "pgp_runner.h"
#include "shared_state.h"
#include "reply_blocks.h"
#include "result_block.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <iostream>
#include <sys/stat.h>

namespace mrvbook {

using morvel::BookField;
using morvel::BookSwitch;
using morvel::MessageBook;
using morvel::NymBook;

namespace {

// Whether the nym book's settings ask for wiping temporary files.
bool wipesTemporaries(const QStringList &lines)
{
    const qsizetype at = lines.indexOf(QStringLiteral("---Settings"));
    // Starts after the "---Settings" line and stops at the next part marker; without that line the
    // loop starts at the end and the answer is false. Only an exact "WipeTemp" line counts.
    for (qsizetype i = at < 0 ? lines.size() : at + 1; i < lines.size() && lines[i] != morvel::PartMarker; ++i)
        if (lines[i] == u"WipeTemp")
            return true;
    return false;
}

class NymRun {
public:
    // Holds references to input and job, which must outlive the run.
    NymRun(const RunInput &input, const JobFile &job) : input_(input), job_(job), pgp_(job.pgpCommand) {}
    // Removal runs on every way out of run, failed or not.
    ~NymRun() { removeTemporaries(); }

    std::optional<RunError> run();
    QString status() const { return status_; }

private:
    void diag(const QString &text) const
    {
        if (book_.settings.Diag)
            std::cout << "mrvbook: " << text.toStdString() << std::endl;
    }
    // Tag "ab12xyz" gives "Nab12"; a tag shorter than four is taken whole.
    QString tempPrefix() const { return QStringLiteral("N") + input_.tag.left(4); }
    std::optional<RunError> readBook();
    std::optional<RunError> publicKey(QByteArray &key);
    void removeTemporaries() const;

    const RunInput &input_;
    const JobFile &job_;
    PgpRunner pgp_;
    NymBook book_;
    bool wipeTemp_ = false;
    QString workPath_;
    QString status_;
};

std::optional<RunError> NymRun::readBook()
{
    // Any status but Read fails; only Failed carries the reader's own error text.
    const morvel::NymBookReadResult read = morvel::readNymBookFile(job_.bookPath, NymBook{}, false);
    if (read.status != morvel::NymBookReadStatus::Read)
        return RunError{{QStringLiteral("The nym book %1 cannot be read.").arg(job_.bookPath)},
                        QStringLiteral("nym book"),
                        read.status == morvel::NymBookReadStatus::Failed ? read.error
                                                                          : QStringLiteral("not a nym book")};
    book_ = read.book;
    // The wipe setting comes from the raw lines of the book file; an unreadable file counts as no
    // setting.
    wipeTemp_ = wipesTemporaries(morvel::readTextLines(job_.bookPath).value_or(QStringList()));
    // Set before the folder check; removeTemporaries scans only a non-empty workPath_, which stays
    // empty when reading the book failed.
    workPath_ = QFileInfo(job_.workPath.trimmed()).absoluteFilePath();
    if (job_.workPath.trimmed().isEmpty() || !QFileInfo(workPath_).isDir())
        return RunError{{QStringLiteral("The work path %1 is not a folder.").arg(job_.workPath)},
                        QStringLiteral("work path"), job_.workPath};
    return std::nullopt;
}

// The armoured key of the book's UserID, exported by the PGP command into a
// temporary file of the run.
std::optional<RunError> NymRun::publicKey(QByteArray &key)
{
    const QString userId = book_.UserID.trimmed();
    if (const QString problem = morvel::keyNameProblem(userId); !problem.isEmpty())
        return RunError{{QStringLiteral("The UserID %1 cannot be passed to PGP.").arg(userId), problem},
                        QStringLiteral("public key"), userId};
    // Tag "ab12xyz" gives <work>/Nab121.tmp, which the Nab12*.tmp cleanup later matches.
    const QString file = workPath_ + u'/' + tempPrefix() + QStringLiteral("1.tmp");
    const QStringList words = job_.pgpCommand.split(u' ', Qt::SkipEmptyParts);
    QProcess p;
    // "--" ends the options before the UserID and the output file.
    p.start(words.value(0), words.mid(1) + QStringList{QStringLiteral("+batchmode"), QStringLiteral("-kxa"),
                                                       QStringLiteral("--"), userId, file});
    p.closeWriteChannel();
    const bool ran = p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit &&
                     p.exitCode() == 0;
    QFile f(file);
    // The file is read even after a failed run; success needs a normal exit with code 0 and an
    // armoured key block in the file.
    key = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (!ran || !key.contains("-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        return RunError{{QStringLiteral("The key of UserID %1 is not on the key ring.").arg(userId)},
                        QStringLiteral("public key"),
                        firstLines(QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()).trimmed(),
                                   2)};
    return std::nullopt;
}

void NymRun::removeTemporaries() const
{
    if (workPath_.isEmpty())
        return;
    const QStringList words = job_.wipeCommand.split(u' ', Qt::SkipEmptyParts);
    for (const QString &file : morvel::matchNoCase(workPath_, tempPrefix() + QStringLiteral("*.tmp"))) {
        // Each file is wiped by the wipe command unless wiping is off, no command is set or its
        // first word is "del"; it is removed in every case.
        if (wipeTemp_ && !words.isEmpty() && words[0].compare(u"del", Qt::CaseInsensitive) != 0)
            QProcess::execute(words[0], words.mid(1) << QFileInfo(file).absoluteFilePath());
        QFile::remove(file);
    }
}

std::optional<RunError> NymRun::run()
{
    if (std::optional<RunError> e = readBook())
        return e;
    const QString from = morvel::singleLine(book_.From).trimmed();
    const qsizetype at = from.indexOf(u'@');
    const QString config = at < 1 ? QString() : QStringLiteral("config") + from.mid(at);
    if (!isCheckedAddress(config))
        return RunError{{QStringLiteral("The From address %1 is no nym account address.").arg(from)},
                        QStringLiteral("account"), from};
    const QString userId = morvel::singleLine(book_.UserID).trimmed();
    // Deleting the account sends no reply blocks.
    const bool deletes = book_.NymComm == 1 && book_.Delete;

    QStringList text{QStringLiteral("Config:"), QStringLiteral("From: ") + from.left(at)};
    if (book_.NymComm == 1)
        text << QStringLiteral("Nym-Commands: ") + morvel::nymCommandsText(book_);
    if (book_.SendKey == 1) {
        QByteArray key;
        diag(QStringLiteral("exporting the key of ") + userId);
        if (std::optional<RunError> e = publicKey(key))
            return e;
        text << QStringLiteral("Public-Key:");
        for (const QString &line : QString::fromUtf8(key).split(u'\n'))
            text << QString(line).remove(u'\r');
        // Drops the blank lines the key's trailing line ends leave.
        while (!text.isEmpty() && text.last().isEmpty())
            text.removeLast();
    }
    int blocks = 0;
    if (book_.ReplyBlock == 1 && !deletes) {
        QString pgpSaid;
        // PGP's complaint is kept in pgpSaid so a failed block can report it when the block
        // builder gives no detail.
        const EncryptToHop encrypt = [&](const QByteArray &plain, const Hop &hop) -> std::optional<QByteArray> {
            diag(QStringLiteral("encrypting the layer of %1 <%2>").arg(hop.name, hop.address));
            const PgpResult r = pgp_.run({{hop.address}, {}}, plain, {});
            if (!r.ok) {
                pgpSaid = r.error;
                return std::nullopt;
            }
            return r.out;
        };
        // Blocks are numbered from 1; inactive ones are skipped and do not count in blocks.
        for (int b = 1; b <= morvel::NymBlockCount; ++b) {
            if (!morvel::blockIsActive(book_.BlockFields[b][morvel::ColActive]))
                continue;
            ReplyBlockError error;
            const std::optional<QByteArray> block = buildReplyBlock(book_, b, job_.remailers, encrypt, &error);
            if (!block)
                return RunError{{error.message}, QStringLiteral("reply block %1").arg(b),
                                error.what.isEmpty() ? firstLines(pgpSaid, 2) : error.what};
            // The first written block opens with "Reply-Block:", each later one with an empty line
            // between blocks.
            text << (blocks == 0 ? QStringList{QStringLiteral("Reply-Block:")} : QStringList{QString()});
            if (book_.settings.Enum)
                text << QStringLiteral("Block: %1").arg(b);
            if (const QString prob = morvel::singleLine(book_.BlockFields[b][morvel::ColProb]).trimmed();
                !prob.isEmpty())
                text << QStringLiteral("Prob: ") + prob;
            QString layered = QString::fromUtf8(*block);
            // One trailing line end goes, so the split adds no empty line.
            if (layered.endsWith(u'\n'))
                layered.chop(1);
            text << layered.split(u'\n');
            ++blocks;
        }
    }

    MessageBook request;
    request[BookField::To] = config;
    request[BookField::Encrypt] = config;
    request[BookField::Sign] = userId;
    // Lines joined with CR LF, plus one after the last.
    request[BookField::Text] = text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    request.setSwitch(BookSwitch::Min, book_.settings.Min);
    request.setSwitch(BookSwitch::Diag, book_.settings.Diag);
    request.setSwitch(BookSwitch::QueueOnSend, book_.settings.Queue);
    request.setSwitch(BookSwitch::WipeTemp, wipeTemp_);
    request.mix = book_.settings.Mix;
    request.remailers << QString();
    request.attachments << QString();

    // Without a mail path the request book goes to ParsePath of the book path with 0.
    QString folder = job_.mailPath.trimmed();
    if (folder.isEmpty())
        folder = morvel::ParsePath(job_.bookPath, 0);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString path = folder + morvel::fileBaseName(morvel::ParsePath(job_.bookPath, 1)) + QStringLiteral(".bk");
    diag(QStringLiteral("writing the request book ") + path);
    if (const morvel::Result written = morvel::writeBookFile(path, request, WorkerVersion, QDate::currentDate()); !written)
        return RunError{{QStringLiteral("The request book %1 could not be written.").arg(path)},
                        QStringLiteral("request book"), written.errorString};
    status_ = QStringLiteral("Nym request book %1 created with %2 reply block(s).").arg(path).arg(blocks);
    return std::nullopt;
}

} // namespace

int runNymBook(const RunInput &input)
{
    ::umask(077);
    return runJobFile(input, [&](const JobFile &job, QString &status) {
        // The run's temporaries go when it ends, before the result is told.
        NymRun run(input, job);
        std::optional<RunError> failed = run.run();
        status = run.status();
        return failed;
    });
}

} // namespace mrvbook
