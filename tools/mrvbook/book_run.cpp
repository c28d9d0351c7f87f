/*
 * Carries out one book job named by a tag. runJobFile reads <tag>.RUN from the program folder,
 * parses it and appends a result block; runBook's BookRun does the work in between. BookRun::run
 * reads the book and prepares its attachments, then builds the message either as a type-one
 * remailer chain (typeOne) or through a Mixmaster program (mix). It then writes the mail files, an
 * archive copy when asked, and may wipe the book. readBook and prepareAttachments fill the fields
 * for book, chain, work path and attachments, so both must run before typeOne or mix.
 */
#include "book_run.h"

#include "book_file.h"
#include "chain.h"
#include "job_file.h"
#include "layering.h"
#include "mail_files.h"
#include "mail_message_files.h"
#include "message_parts.h"
#include "mix_args.h"
#include "pgp/pgp_front_end.h"
#include "pgp_runner.h"
#include "result_block.h"
#include "run_extras.h"
#include "run_job.h"
#include "text_file.h"
#include "text_helpers.h"
#include "vb_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <iostream>

namespace mrvbook {

using morvel::BookField;
using morvel::BookSwitch;
using morvel::MessageBook;

namespace {


// Holds references to the run input and the job file, so it must not outlive them; runBook builds
// it inside the call that uses it. status_ is the line reported for the run.
class BookRun {
public:
    BookRun(const RunInput &input, const JobFile &job) : input_(input), job_(job), pgp_(job.pgpCommand) {}

    std::optional<RunError> run();
    QString status() const { return status_; }

private:
    void diag(const QString &text) const
    {
        if (diag_)
            std::cout << "mrvbook: " << text.toStdString() << std::endl;
    }
    // Prefix for the run's stage files: the work folder, "M" and the tag's first four characters.
    // For example, tag ABCD1234 gives <work>/MABCD, and mix's packet file becomes
    // <work>/MABCD5.tmp.
    QString stagePrefix() const { return workPath_ + QStringLiteral("/M") + input_.tag.left(4); }
    // A signer key given with the run input wins; the name is taken from the book's Sign field
    // only when there is none.
    QString signer() const
    {
        const QString fromTail = input_.signerKey.trimmed();
        return fromTail.isEmpty() ? morvel::signerName(book_[BookField::Sign]) : fromTail;
    }
    std::optional<RunError> readBook();
    std::optional<RunError> typeOne(MailOutput &mail);
    std::optional<RunError> mix(MailOutput &mail);
    std::optional<RunError> sealText(QByteArray &text);
    std::optional<RunError> wipe(const QString &path) const;
    bool eightBit() const { return book_.switchOn(BookSwitch::EightBit); }

    const RunInput &input_;
    const JobFile &job_;
    PgpRunner pgp_;
    QList<ReadyAttachment> attachments_;
    MessageBook book_;
    QStringList chain_;
    QString workPath_;
    bool diag_ = false;
    QString status_;
};

std::optional<RunError> BookRun::readBook()
{
    const morvel::ParsedBook parsed = morvel::readBookFile(job_.bookPath);
    if (parsed.status != morvel::ParsedBook::Status::Read)
        return RunError{{QStringLiteral("The book file %1 cannot be read.").arg(job_.bookPath)},
                        QStringLiteral("book"), parsed.error};
    // Mix mode comes from the book itself, whatever the reader's default.
    morvel::applyBook(parsed, book_, {true, {}});
    // Set only here, so diag prints nothing before the book is read.
    diag_ = book_.switchOn(BookSwitch::Diag);
    // The book's auto-chosen remailers, when there are any, replace its own list; blank entries
    // are dropped so that they make no hop.
    chain_ = parsed.autoRemailers.isEmpty() ? book_.remailers : parsed.autoRemailers;
    chain_.removeAll(QString());
    // Only the first blank-separated word of the work path counts, made absolute. A blank path is
    // refused by its own test, whatever it resolves to.
    workPath_ = QFileInfo(job_.workPath.section(u' ', 0, 0).trimmed()).absoluteFilePath();
    if (job_.workPath.trimmed().isEmpty() || !QFileInfo(workPath_).isDir())
        return RunError{{QStringLiteral("The work path %1 is not a folder.").arg(job_.workPath)},
                        QStringLiteral("work path"), {}};
    diag(QStringLiteral("book %1, %2 hop(s)%3").arg(job_.bookPath).arg(chain_.size())
             .arg(book_.mixMode() ? QStringLiteral(", Mix mode") : QString()));
    return std::nullopt;
}

// The text signed and/or encrypted as the book's keys say.
std::optional<RunError> BookRun::sealText(QByteArray &text)
{
    // Nothing is run and the text stays as it is when the book names neither keys to encrypt to
    // nor a signer. A signer is looked up only when the book's Sign field is not blank, even if
    // the run input brings a key.
    PgpRequest request;
    const QString encrypt = book_[BookField::Encrypt].trimmed();
    if (!encrypt.isEmpty()) {
        QString problem;
        // A key list that keyNames cannot use fails the run with its problem, before PGP is
        // started.
        const std::optional<QStringList> recipients = morvel::keyNames(encrypt, &problem);
        if (!recipients)
            return RunError{{QStringLiteral("The keys to encrypt the text to cannot be used: ") + encrypt, problem},
                            QStringLiteral("text"), {}};
        request.recipients = *recipients;
    }
    if (!book_[BookField::Sign].trimmed().isEmpty())
        request.signer = signer();
    if (request.recipients.isEmpty() && request.signer.isEmpty())
        return std::nullopt;
    diag(QStringLiteral("sealing the text (%1%2)")
             .arg(request.recipients.isEmpty() ? QString() : QStringLiteral("encrypt"))
             .arg(request.signer.isEmpty() ? QString() : QStringLiteral(" sign")));
    // The run's passphrase goes to PGP here. On failure only the first three lines of PGP's error
    // are kept; on success the text is replaced in place.
    const PgpResult r = pgp_.run(request, text, input_.passphrase);
    if (!r.ok)
        return RunError{{QStringLiteral("PGP could not sign or encrypt the message text.")}, QStringLiteral("text"),
                        firstLines(r.error, 3)};
    text = r.out;
    return std::nullopt;
}

std::optional<RunError> BookRun::typeOne(MailOutput &mail)
{
    QString error;
    // Names in the chain are matched against the job's remailer list; an empty list of hops means
    // the mail goes straight to its recipients.
    const std::optional<std::vector<Hop>> hops = resolveChain(chain_, job_.remailers, &error);
    if (!hops)
        return RunError{{error}, QStringLiteral("chain"), {}};

    FinalPart part;
    QStringList mimeHeaders;
    const QString from = book_[BookField::From].trimmed();
    if (!from.isEmpty()) {
        // A nym message: the headers and text, signed by the nym's key and
        // encrypted to the nym server's send address.
        const QString send = nymSendAddress(from);
        // The send address derived from the From field must be a checked address, and a signer
        // must exist, before any PGP run.
        if (!isCheckedAddress(send))
            return RunError{{QStringLiteral("The From address %1 is no nym address.").arg(from)},
                            QStringLiteral("nym"), {}};
        if (signer().isEmpty())
            return RunError{{QStringLiteral("A nym message needs the nym's key to sign with.")},
                            QStringLiteral("nym"), {}};
        // For a nym the MIME headers go inside the signed and encrypted text, after the nym
        // headers and before the blank line. So mimeHeaders stays empty, and the outer mail
        // carries only the To line.
        const ComposedBody composed = composeBody(withLf(book_[BookField::Text]), eightBit(), attachments_);
        const QByteArray plain = withLf((nymHeaders(book_) + composed.headers).join(u'\n') + QStringLiteral("\n\n"))
                                 + composed.body;
        diag(QStringLiteral("signing the nym message and encrypting it to ") + send);
        const PgpResult r = pgp_.run({{send}, signer()}, plain, input_.passphrase);
        if (!r.ok)
            return RunError{{QStringLiteral("PGP could not sign the nym message or encrypt it to %1.").arg(send)},
                            QStringLiteral("nym"), firstLines(r.error, 3)};
        part.destination = send;
        part.text = r.out;
    } else {
        // The text is sealed before the attachments are added, so attachments carry only the
        // sealing their own entries ask for.
        part.text = withLf(book_[BookField::Text]);
        if (std::optional<RunError> e = sealText(part.text))
            return e;
        const QString to = book_[BookField::To].trimmed();
        // A newsgroup gets Anon-Post-To only through at least one remailer and with no CC or BCC;
        // otherwise the message goes to the book's mail recipients.
        if (!hops->empty() && isNewsgroup(to) && book_[BookField::CC].trimmed().isEmpty()
            && book_[BookField::BCC].trimmed().isEmpty()) {
            part.routingName = QStringLiteral("Anon-Post-To");
            part.destination = to;
        } else {
            QString bad;
            const std::optional<QStringList> recipients = bookRecipients(book_, &bad);
            if (!recipients)
                return RunError{{QStringLiteral("\"%1\" is no mail address.").arg(bad)}, QStringLiteral("headers"), {}};
            if (recipients->isEmpty())
                return RunError{{QStringLiteral("The book names no recipient.")}, QStringLiteral("headers"), {}};
            part.destination = recipients->join(QStringLiteral(", "));
        }
        const ComposedBody composed = composeBody(part.text, eightBit(), attachments_);
        part.text = composed.body;
        mimeHeaders = composed.headers;
        part.headers = pastedHeaders(book_) + mimeHeaders;
    }
    // The replay copy is the final part's text as built above: the nym's PGP output, or the
    // composed body.
    if (book_.switchOn(BookSwitch::Replay)) {
        diag(QStringLiteral("writing the replay output"));
        if (const morvel::Result r = writeReplayOutput(job_.bookPath, part.text); !r)
            return RunError{{QStringLiteral("The replay file could not be written."), r.errorString},
                            QStringLiteral("replay"), {}};
    }

    // Without hops the message goes out directly: the book's direct headers with the MIME ones, or
    // for a nym only the To line of the send address.
    if (hops->empty()) {
        mail.headers = from.isEmpty() ? directHeaders(book_) + mimeHeaders
                                      : QStringList{QStringLiteral("To: ") + part.destination};
        mail.bodies = {part.text};
        status_ = QStringLiteral("Mail message created (no remailer chain).");
        return std::nullopt;
    }

    // "---Garbage": kilobytes of random text under the last hop's cut mark,
    // only where the last remailer cuts at cut marks; any other would pass
    // the padding on to the recipient.
    const int garbage = int(qBound(0.0, morvel::vbVal(book_[BookField::Garbage]), 5000.0));
    QString leftOut;
    // The field is clamped to 0..5000 KB, so "12" pads with 12288 bytes and "9000" with 5000 KB.
    // When the last hop does not cut, the run goes on without padding and says so in its status.
    if (garbage > 0 && !hopCutsAtCutmarks(hops->back(), job_.remailers)) {
        leftOut = QStringLiteral("Garbage left out: %1 does not cut at cut marks.").arg(hops->back().name);
        diag(leftOut);
    } else if (garbage > 0) {
        part.garbage = randomGarbage(qsizetype(garbage) * 1024);
        const QByteArray payload = finalPayload(part);
        // The cut mark is "--" and 24 characters from randomGarbage, redrawn until it does not
        // occur in the payload, so the last remailer cannot cut inside the message itself.
        do
            part.cutmark = QStringLiteral("--") + QString::fromLatin1(randomGarbage(25).left(24));
        while (payload.contains(part.cutmark.toUtf8()));
        diag(QStringLiteral("padding the last layer with %1 KB").arg(garbage));
    }

    QString failedHop;
    QString pgpSaid;
    // Each hop's layer is encrypted to that hop's address alone, with no signer and no passphrase.
    // The first hop that fails is kept with PGP's error for the message below.
    const EncryptToHop encrypt = [&](const QByteArray &plain, const Hop &hop) -> std::optional<QByteArray> {
        diag(QStringLiteral("encrypting the layer of %1 <%2>").arg(hop.name, hop.address));
        const PgpResult r = pgp_.run({{hop.address}, {}}, plain, {});
        if (!r.ok) {
            failedHop = hop.name + QStringLiteral(" <") + hop.address + u'>';
            pgpSaid = r.error;
            return std::nullopt;
        }
        return r.out;
    };
    const std::optional<QByteArray> body = layerChain(*hops, part, encrypt);
    if (!body)
        return RunError{{QStringLiteral("PGP could not encrypt to remailer %1 (is its key on the key ring?).")
                             .arg(failedHop)},
                        QStringLiteral("chain"), firstLines(pgpSaid, 3)};
    // The outer mail goes to the first hop of the chain, with the layered body as its one body.
    mail.headers = {QStringLiteral("To: ") + hops->front().address};
    mail.bodies = {*body};
    status_ = QStringLiteral("Mail message created through %1 remailer(s).").arg(hops->size());
    if (!leftOut.isEmpty())
        status_ += QStringLiteral("  ") + leftOut;
    return std::nullopt;
}

std::optional<RunError> BookRun::mix(MailOutput &mail)
{
    // Only the first word of the Mixmaster path is used; "mixmaster" is tried before "mix", and a
    // blank folder finds neither.
    const QString folder = job_.mixPath.section(u' ', 0, 0).trimmed();
    QString program;
    for (const QString &name : {QStringLiteral("mixmaster"), QStringLiteral("mix")})
        if (!folder.isEmpty() && QFileInfo(folder + u'/' + name).isExecutable()) {
            program = folder + u'/' + name;
            break;
        }
    if (program.isEmpty())
        return RunError{{QStringLiteral("No Mixmaster program was found in the Mixmaster folder \"%1\".").arg(folder)},
                        QStringLiteral("mixmaster"), {}};
    MixRequest request;
    // Mixmaster gets only each hop's name; the copy count comes from the book's Chains field.
    for (const QString &entry : chain_)
        request.hops << splitChainEntry(entry).name;
    request.copies = mixCopies(book_[BookField::Chains]);
    request.packetFile = stagePrefix() + QStringLiteral("5.tmp");
    QString error;
    const std::optional<QStringList> args = mixmasterArgs(request, &error);
    if (!args)
        return RunError{{error}, QStringLiteral("mixmaster"), {}};
    QString bad;
    const std::optional<QStringList> recipients = bookRecipients(book_, &bad);
    if (!recipients || recipients->isEmpty())
        return RunError{{recipients ? QStringLiteral("The book names no recipient.")
                                    : QStringLiteral("\"%1\" is no mail address.").arg(bad)},
                        QStringLiteral("headers"), {}};
    // The message Mixmaster reads on its input: To with all recipients, then the pasted headers
    // without those starting "Cc: ", the MIME headers of the sealed text, a blank line and the
    // body.
    QByteArray message = withLf(QStringLiteral("To: ") + recipients->join(QStringLiteral(", ")) + u'\n');
    for (const QString &header : pastedHeaders(book_))
        if (!header.startsWith(QStringLiteral("Cc: ")))
            message += withLf(header + u'\n');
    QByteArray text = withLf(book_[BookField::Text]);
    if (std::optional<RunError> e = sealText(text))
        return e;
    const ComposedBody composed = composeBody(text, eightBit(), attachments_);
    for (const QString &header : composed.headers)
        message += withLf(header + u'\n');
    message += '\n' + composed.body;

    diag(QStringLiteral("running ") + program);
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, *args);
    if (!p.waitForStarted())
        return RunError{{QStringLiteral("Cannot start %1.").arg(program)}, QStringLiteral("mixmaster"), {}};
    // Closing the write channel ends Mixmaster's input; the wait that follows has no time limit.
    p.write(message);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    // The packet file is read, then wiped or deleted before the exit status is checked, so it does
    // not stay in the work folder when Mixmaster fails. Only a file that is still there fails the
    // run at this step.
    QFile packets(request.packetFile);
    const QByteArray packetBytes = packets.open(QIODevice::ReadOnly) ? packets.readAll() : QByteArray();
    packets.close();
    if (std::optional<RunError> e = wipe(request.packetFile); e && QFile::exists(request.packetFile))
        return e;
    const QList<MixPacket> split = splitPackets(packetBytes);
    // The run fails when Mixmaster crashed, returned non-zero or left no packet, with the first
    // three lines of its error output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || split.isEmpty())
        return RunError{{QStringLiteral("Mixmaster made no packet.")}, QStringLiteral("mixmaster"),
                        firstLines(QString::fromUtf8(p.readAllStandardError()).trimmed(), 3)};
    if (!isCheckedAddress(split.front().to))
        return RunError{{QStringLiteral("Mixmaster named no usable first remailer.")}, QStringLiteral("mixmaster"), {}};
    // All packets go to the first packet's address, and each packet becomes one body of the mail.
    mail.headers = {QStringLiteral("To: ") + split.front().to};
    for (const MixPacket &packet : split)
        mail.bodies << packet.body;
    status_ = QStringLiteral("Mixmaster message created in %1 part(s).").arg(split.size());
    return std::nullopt;
}

// Wipes a file with the job's wipe command when the book asks for wiping,
// else deletes it.
std::optional<RunError> BookRun::wipe(const QString &path) const
{
    // The wipe program is used only when the book asks for wiping temporary files or the path is
    // the book itself, and only when the command's first word is not "del". For example, a command
    // "w -f" runs w with -f and the file's absolute path.
    const QStringList words = job_.wipeCommand.split(u' ', Qt::SkipEmptyParts);
    const bool byProgram = book_.switchOn(BookSwitch::WipeTemp) || path == job_.bookPath;
    if (byProgram && !words.isEmpty() && words[0].compare(u"del", Qt::CaseInsensitive) != 0) {
        diag(QStringLiteral("wiping ") + path);
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QProcess::execute(words[0], words.mid(1) << absolute);
    } else {
        QFile::remove(path);
    }
    // Success is judged only by the file being gone: the program's exit code is not read, and a
    // plain remove that fails also ends here.
    if (QFile::exists(path))
        return RunError{{QStringLiteral("The file %1 could not be wiped.").arg(path)}, QStringLiteral("wipe"), {}};
    return std::nullopt;
}

std::optional<RunError> BookRun::run()
{
    if (std::optional<RunError> e = readBook())
        return e;
    // Attachments are read and sealed before either message builder runs, because both compose
    // them into the body; a failure keeps its detail.
    if (std::optional<ExtraError> e = prepareAttachments(book_.attachments, pgp_, input_.passphrase, attachments_))
        return RunError{{e->message}, QStringLiteral("attachments"), e->detailC};
    MailOutput mail;
    mail.bookName = QFileInfo(job_.bookPath).fileName();
    // The book's mix mode alone picks Mixmaster or the type-one chain.
    if (std::optional<RunError> e = book_.mixMode() ? mix(mail) : typeOne(mail))
        return e;

    // The mail folder is the first word of the mail path, or the book's folder when that is blank.
    // Trailing slashes are cut, but a lone "/" stays.
    QString mailPath = job_.mailPath.section(u' ', 0, 0).trimmed();
    if (mailPath.isEmpty())
        mailPath = QFileInfo(job_.bookPath).absolutePath();
    while (mailPath.size() > 1 && mailPath.endsWith(u'/'))
        mailPath.chop(1);
    const QString base = mailPath + u'/' + morvel::ParsePath(job_.bookPath, 2);
    diag(QStringLiteral("writing the mail files %1.bk0 and its body").arg(base));
    // The stage prefix is handed to writeMailFiles as well as used by mix.
    const morvel::Result written = writeMailFiles(base, mail, stagePrefix(), WorkerVersion, morvel::MailDate());
    if (!written)
        return RunError{{QStringLiteral("The mail files could not be written."), written.errorString},
                        QStringLiteral("mail files"), {}};

    // A run whose archive copy the book asks for and cannot get fails as a
    // whole: its mail files go again, so nothing is sent unrecorded, and the
    // book stays.
    if (std::optional<ExtraError> e =
            writeRunArchive(book_, job_.bookPath, base + QStringLiteral(".bk0"), pgp_, QDateTime::currentDateTime())) {
        (void)morvel::deleteMailFiles(base);
        return RunError{{e->message}, QStringLiteral("archive"), e->detailC};
    }

    // A book that cannot be wiped leaves the run successful, with a note added to its status.
    if (book_.switchOn(BookSwitch::WipeBook)) {
        if (wipe(job_.bookPath))
            status_ += QStringLiteral("  The book file could not be wiped.");
    }
    return std::nullopt;
}

} // namespace

// A missing job file returns 2 with nothing written, and a job file that cannot be parsed gets an
// error block and returns 1. Otherwise the work's result block is appended: the result is 2 when
// that append fails, else 1 for a failed run and 0 for success. A failure is also printed on
// standard error.
int runJobFile(const RunInput &input, const JobWork &work)
{
    const QString runFile = input.programDir + u'/' + input.tag + QStringLiteral(".RUN");
    const std::optional<QStringList> lines = morvel::readTextLines(runFile);
    if (!lines) {
        std::cerr << "mrvbook: no job file " << runFile.toStdString() << std::endl;
        return 2;
    }
    QString error;
    const std::optional<JobFile> job = parseJobFile(*lines, &error);
    if (!job) {
        appendToJobFile(runFile, errorBlock(QStringLiteral("mrvbook"), QStringLiteral("job file"), {error},
                                            QStringLiteral("job file"), {}));
        return 1;
    }
    QString status;
    const std::optional<RunError> failed = work(*job, status);
    const QByteArray block = runResultBlock(failed ? &*failed : nullptr, status);
    if (failed)
        std::cerr << "mrvbook: " << failed->message.join(QStringLiteral(" ")).toStdString() << std::endl;
    if (!appendToJobFile(runFile, block))
        return 2;
    return failed ? 1 : 0;
}

// The status is taken from the run even when it failed, so the result block gets whatever status
// was set before the failure.
int runBook(const RunInput &input)
{
    return runJobFile(input, [&](const JobFile &job, QString &status) {
        BookRun run(input, job);
        std::optional<RunError> failed = run.run();
        status = run.status();
        return failed;
    });
}

} // namespace mrvbook
