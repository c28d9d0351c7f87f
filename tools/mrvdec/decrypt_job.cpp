// The decryption session: inputs, blocks, passphrases, outputs.
#include "decrypt_job.h"

#include "mbox_quoting.h"

#include "attachments.h"
#include "commands.h"
#include "mailbox_addresses.h"
#include "pgp_blocks.h"

#include "atomic_save.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

namespace morvel::mrvdec {

namespace {

// One passphrase to try on a block, with the label that goes into the From line when it works.
struct Candidate {
    QByteArray passphrase;
    QString replyBlock;        // its number within its set, "." and the set's date
    bool conventional = false; // from a nym's passphrase set
};

// State shared by every block of one run. job and ctx are references and must outlive the session.
// report collects counts and errors across all inputs, and messageNumber keeps counting across
// inputs so that binary file names never repeat within a run.
struct Session {
    const PassFile &job;
    const JobContext &ctx;
    Command pgp;
    RunReport report;
    int messageNumber = 0;
    int conventionalLayers = 0; // of the current input
};

// Duplicates are dropped by their bytes, and the first entry wins. This keeps the earlier, more
// likely position and also that entry's label and kind. An empty pass gives empty bytes, which
// stands for trying without a passphrase.
void addCandidate(QList<Candidate> &list, const QString &pass, const QString &block = {}, bool conventional = false)
{
    const QByteArray bytes = pass.toUtf8();
    for (const Candidate &c : list)
        if (c.passphrase == bytes)
            return;
    list.append({bytes, block, conventional});
}

// The passphrases of a nym's sets, each named by its number within its set
// and the set's date: a set opens with "---block = nym (book) date time".
void addPassphraseSets(QList<Candidate> &list, const QStringList &lines)
{
    // number counts the lines since the last header. Lines before any header are numbered from 1
    // and carry no date.
    int number = 0;
    QString date;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("---block"), Qt::CaseInsensitive)) {
            number = 0;
            // The date is the first word after the last ")". For "---block = n (b) D T" it is "D",
            // and the third line after that header is labelled "3.D".
            date = line.section(u')', -1).simplified().section(u' ', 0, 0);
            continue;
        }
        ++number;
        addCandidate(list, line, QString::number(number) + (date.isEmpty() ? QString() : u'.' + date), true);
    }
}

// The passphrases to try on a block, most likely first.
QList<Candidate> candidatesFor(const PassFile &job, const BlockKeys &keys)
{
    // A block that names neither key IDs nor conventional encryption is unknown, and both kinds of
    // candidate are tried on it.
    const bool known = !keys.keyIds.isEmpty() || keys.conventional;
    QList<Candidate> list;
    if (!keys.keyIds.isEmpty() || !known) {
        // A nym without a key ID never matches. Otherwise the last 16 characters of its key ID are
        // compared, ignoring case, with the end of each ID the block names.
        auto matches = [&keys](const NymKeys &n) {
            if (n.keyId.isEmpty())
                return false;
            for (const QByteArray &id : keys.keyIds)
                if (QString::fromLatin1(id).endsWith(n.keyId.right(16), Qt::CaseInsensitive))
                    return true;
            return false;
        };
        // Passphrases of matching nyms come first. The loop over all nyms then adds the rest,
        // since addCandidate skips the ones already listed, and the empty passphrase comes last.
        for (const NymKeys &n : job.nyms)
            if (!n.keyPass.isEmpty() && matches(n))
                addCandidate(list, n.keyPass);
        for (const NymKeys &n : job.nyms)
            if (!n.keyPass.isEmpty())
                addCandidate(list, n.keyPass);
        addCandidate(list, QString()); // a key without a passphrase
    }
    // The current sets of all nyms are tried before any prior sets.
    if (keys.conventional || !known) {
        for (const NymKeys &n : job.nyms)
            addPassphraseSets(list, n.blockPasses);
        for (const NymKeys &n : job.nyms)
            addPassphraseSets(list, n.priorPasses);
    }
    return list;
}

struct BlockResult {
    bool ok = false;
    QByteArray plain;
    QString replyBlock;
    bool conventional = false;
    QString message;
};

BlockResult decryptBlock(Session &s, const QByteArray &armoured, const QString &where)
{
    BlockResult r;
    const BlockKeys keys = blockKeys(armoured);
    QList<Candidate> candidates = candidatesFor(s.job, keys);
    // Each candidate costs one PGP run, and the first success returns. The stored passphrase is
    // overwritten after its try either way.
    for (Candidate &c : candidates) {
        const bool empty = c.passphrase.isEmpty();
        PgpOutcome o = runPgpDecrypt(s.pgp, armoured, c.passphrase);
        c.passphrase.fill('@');
        if (o.ok) {
            r.ok = true;
            r.plain = o.plain;
            r.replyBlock = c.replyBlock;
            r.conventional = c.conventional;
            return r;
        }
        // The try without a passphrase only finds that none was given; the
        // reason a given passphrase failed (wrong, too long) is the one told.
        if (!empty || r.message.isEmpty())
            r.message = o.message;
    }
    // A key prompt needs key IDs or a block that is not conventional; a conventional prompt needs
    // a conventional block or no key IDs. An unknown block therefore qualifies for either prompt.
    const bool askKey = s.job.promptKey && (!keys.keyIds.isEmpty() || !keys.conventional);
    const bool askConv = s.job.promptConv && (keys.conventional || keys.keyIds.isEmpty());
    // At most three typed tries. A nullopt or empty answer stops asking, and a typed success
    // carries no reply-block label.
    if ((askKey || askConv) && s.ctx.ask) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::optional<QByteArray> typed =
                s.ctx.ask(QStringLiteral("Enter pass phrase for the PGP message in %1: ").arg(where));
            if (!typed || typed->isEmpty())
                break;
            PgpOutcome o = runPgpDecrypt(s.pgp, armoured, *typed);
            typed->fill('@');
            if (o.ok) {
                r.ok = true;
                r.plain = o.plain;
                r.conventional = keys.conventional;
                return r;
            }
            r.message = o.message;
        }
    }
    // Reached when no candidate ran and no prompt was answered.
    if (r.message.isEmpty())
        r.message = QStringLiteral("No passphrase was given.");
    return r;
}

// Decrypts every block of a text, and the blocks that decrypted text holds
// in turn (messages sent through reply blocks come in layers).
QByteArray decryptText(Session &s, const QByteArray &text, const QString &where, bool *allOk, int *found,
                       QString *replyBlock, int depth = 0)
{
    // Past depth 8 the remaining text is kept as it is, with report lookalikes quoted, which
    // bounds the recursion on nested layers.
    const QList<PgpBlock> blocks = findPgpBlocks(text);
    // Text that is no PGP block is the sender's: lines that look like the
    // decryptor's own reports are marked.
    if (blocks.isEmpty() || depth > 8)
        return quoteReportLookalikes(text);
    QByteArray out;
    qsizetype last = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const PgpBlock &b = blocks.at(i);
        // last marks where the previous block ended, so only the sender's text between blocks is
        // quoted here.
        out += quoteReportLookalikes(text.mid(last, b.begin - last));
        last = b.end;
        const QByteArray armoured = text.mid(b.begin, b.end - b.begin);
        // Only outermost blocks are counted in found, report.blocks and report.decrypted; inner
        // layers are not.
        if (depth == 0) {
            ++*found;
            ++s.report.blocks;
        }
        // Outer blocks are labelled like "mail.ML0, block 2"; inner layers reuse the label of the
        // block they came from.
        const QString label = depth == 0 ? QStringLiteral("%1, block %2").arg(where).arg(i + 1) : where;
        if (b.clearSigned) {
            // A clear-signed text: PGP checks the signature and gives back
            // the text; a bad signature keeps the block as it came.
            if (s.ctx.note)
                s.ctx.note(QStringLiteral("Checking the signature of %1").arg(label));
            // An empty passphrase is enough for a signature check. On success the message is PGP's
            // first stderr line, which becomes the report line.
            const PgpOutcome o = runPgpDecrypt(s.pgp, armoured, {});
            if (!o.ok) {
                *allOk = false;
                s.report.errors.append(QStringLiteral("Signature check of %1 failed: %2").arg(label, o.message));
                out += armoured;
                continue;
            }
            out += quoteReportLookalikes(o.plain);
            if (!o.plain.endsWith('\n'))
                out += '\n';
            out += "=====Decrypt: " + o.message.toUtf8() + '\n';
            continue;
        }
        if (s.ctx.note)
            s.ctx.note(QStringLiteral("Decrypting %1").arg(label));
        const BlockResult r = decryptBlock(s, armoured, label);
        if (!r.ok) {
            *allOk = false;
            s.report.errors.append(QStringLiteral("Unable to decrypt %1: %2").arg(label, r.message));
            out += armoured;
            continue;
        }
        // The first non-empty label found wins. A layer opened by a key or a typed passphrase
        // leaves it empty for a later layer to fill.
        if (replyBlock->isEmpty())
            *replyBlock = r.replyBlock;
        if (r.conventional)
            ++s.conventionalLayers;
        if (depth == 0)
            ++s.report.decrypted;
        // The plaintext is searched again for blocks, one level deeper.
        QByteArray plain = decryptText(s, r.plain, label, allOk, found, replyBlock, depth + 1);
        // A NUL byte marks the plaintext as binary. With tag "T" the second such file of the run
        // is "T_2.bin", and saveAttachment adds a number to it when that name is taken.
        if (plain.contains('\0')) {
            if (s.job.saveBinary) {
                const QString path = attachmentPath(s.job.attachPath, QStringLiteral("%1_%2.bin").arg(s.ctx.tag).arg(++s.messageNumber));
                QString written;
                const QString error =
                    path.isEmpty() ? QStringLiteral("no file name") : saveAttachment(path, plain, written);
                if (error.isEmpty())
                    plain = reportLine(QStringLiteral("Binary data"), written) + '\n';
                else {
                    s.report.errors.append(QStringLiteral("Binary data of %1 not saved: %2").arg(label, error));
                    plain = "=====Decrypt: binary data could not be saved\n";
                }
            } else {
                plain = "=====Decrypt: binary data not shown\n";
            }
        }
        // MIME is decoded per layer here and once more over the whole text in runDecryptJob.
        if (s.job.mime) {
            DecodeResult d = decodeMime(plain, s.job.attachPath);
            plain = d.text;
            s.report.errors += d.errors;
        }
        out += plain;
        if (!plain.endsWith('\n'))
            out += '\n';
    }
    // The sender's text after the last block.
    out += quoteReportLookalikes(text.mid(last));
    return out;
}

// CRLF is first folded to LF so that existing CRLF does not become CR CR LF. For example
// "a\r\nb\n" becomes "a\r\nb\r\n" when unix is false.
QByteArray withLineEnds(const QByteArray &text, bool unix)
{
    QByteArray lf = text;
    lf.replace("\r\n", "\n");
    if (unix)
        return lf;
    lf.replace('\n', "\r\n");
    return lf;
}

bool isMailboxEntry(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    return extension.compare(QLatin1String("ML0"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QLatin1String("ML1"), Qt::CaseInsensitive) == 0;
}

// The base is "D" plus a random number padded to seven digits, so 42 gives "D0000042". The loop
// draws again until none of the three names exists, with no limit on the number of tries.
QString freeMessageName(const QString &folder)
{
    for (;;) {
        const QString base = QStringLiteral("D%1").arg(QRandomGenerator::system()->bounded(10000000), 7, 10, QChar(u'0'));
        // A retrieval's unfinished <base>.ML0.PART holds its base name too.
        if (!QFileInfo::exists(QDir(folder).filePath(base + QStringLiteral(".ML0")))
            && !QFileInfo::exists(QDir(folder).filePath(base + QStringLiteral(".ML0.PART")))
            && !QFileInfo::exists(QDir(folder).filePath(base + QStringLiteral(".ML1"))))
            return QDir(folder).filePath(base + QStringLiteral(".ML1"));
    }
}

// Decrypted mail is the owner's alone, also in a file that others could
// read before.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    const Result saved = savePrivateAtomically(path, bytes);
    return saved ? QString() : saved.errorString;
}

// A missing file is created. Owner-only permissions are set on every append, and a short write or
// a failed flush is reported.
QString appendTo(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return f.errorString();
    if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return f.errorString();
    if (f.write(bytes) != bytes.size() || !f.flush())
        return f.errorString();
    return {};
}

} // namespace

// For "/m/ABC.TXT" this gives "/m/ABC.1".
QString inputSibling(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName().section(u'.', 0, 0);
    return QDir(info.path()).filePath(name + QStringLiteral(".1"));
}

// With number 2 and replyBlock "3.D" the line reads "From <address> 2.RBE.3.D " followed by the
// time; without a reply block it reads "From <address> 2. " followed by the time. Blanks in the
// label become underscores so that it stays one word, and the C locale keeps day and month names
// the same whatever the user's locale.
QByteArray decryptorFromLine(int number, const QString &replyBlock, const QDateTime &when)
{
    QByteArray line = QByteArray("From ") + DecryptorFromAddress.toUtf8() + ' ' + QByteArray::number(number) + '.';
    if (!replyBlock.isEmpty())
        line += "RBE." + replyBlock.simplified().replace(u' ', u'_').toUtf8() + ' ';
    else
        line += ' ';
    const QLocale c = QLocale::c();
    line += c.toString(when, QStringLiteral("ddd MMM d hh:mm:ss yyyy")).toUtf8();
    return line;
}

RunReport runDecryptJob(const PassFile &job, const JobContext &ctx)
{
    // With no PGP setting, "pgp" is looked up in the program folder first and then on the search
    // path.
    Session s{job, ctx, resolveCommand(job.pgp.isEmpty() ? QStringLiteral("pgp") : job.pgp, ctx.programDir), {}, 0};
    s.report.tag = ctx.tag;

    struct Input {
        QString path;
        bool listed; // a mail file of the list: its output is <base>.ML1
    };
    QList<Input> inputs;
    // A list takes precedence over a single input file. Listed files that are missing are reported
    // and skipped. A missing single file falls back to its ".1" sibling.
    if (!job.inputList.isEmpty()) {
        for (const QString &f : job.inputList) {
            if (QFileInfo(f).isFile())
                inputs.append({QFileInfo(f).absoluteFilePath(), true});
            else
                s.report.errors.append(QStringLiteral("Input mail file %1 not found.").arg(f));
        }
    } else if (!job.inputFile.isEmpty()) {
        QString f = job.inputFile;
        if (!QFileInfo(f).isFile())
            f = inputSibling(f);
        if (QFileInfo(f).isFile())
            inputs.append({QFileInfo(f).absoluteFilePath(), false});
        else
            s.report.errors.append(QStringLiteral("Input file %1 not found.").arg(job.inputFile));
    } else {
        s.report.errors.append(QStringLiteral("The PassFile names no input."));
    }

    // In single-file output, overwrite applies only to the first message written; later inputs are
    // appended, so that one run's messages all end up in one file.
    bool outputStarted = false;
    for (const Input &in : inputs) {
        QFile f(in.path);
        if (!f.open(QIODevice::ReadOnly)) {
            s.report.errors.append(QStringLiteral("Input file %1 could not be read.").arg(in.path));
            continue;
        }
        // Message files in mail folders are quoted mboxrd entries: the
        // envelope line is the folder's, not the message's, and one level of
        // ">" comes off ">*From " lines, so that the text is what was sent
        // (and a clear signature over a "From " line still holds).
        const QByteArray raw =
            isMailboxEntry(in.path) ? mboxrdUnquote(withoutEnvelopeLine(f.readAll())) : f.readAll();
        f.close();
        ++s.report.inputs;

        // Per-input state. allOk, found and the layer count are reset for each input.
        bool allOk = true;
        int found = 0;
        QString replyBlock;
        s.conventionalLayers = 0;
        const QString where = QFileInfo(in.path).fileName();
        QByteArray text = decryptText(s, raw, where, &allOk, &found, &replyBlock);
        // A listed mail file without PGP is not an error. A single input without any block counts
        // as a failure and is therefore never deleted.
        if (found == 0 && !in.listed) {
            allOk = false;
            s.report.errors.append(QStringLiteral("No PGP message found in %1.").arg(where));
        }
        if (job.mime) {
            DecodeResult d = decodeMime(text, job.attachPath);
            text = d.text;
            s.report.errors += d.errors;
        }
        if (job.uue) {
            DecodeResult d = decodeUue(text, job.attachPath);
            text = d.text;
            s.report.errors += d.errors;
        }
        if (!text.endsWith('\n'))
            text += '\n';
        // A message file in a folder follows the folders' one rule (mboxrd).
        if (!job.outputPath.isEmpty())
            text = mboxrdQuote(text);
        // The From line is joined before the line-end conversion, so it gets the same line ends as
        // the text.
        const QByteArray message =
            withLineEnds(decryptorFromLine(s.conventionalLayers, replyBlock, QDateTime::currentDateTime()) + '\n' + text,
                         job.unixOut);

        QString target, error;
        if (!job.outputPath.isEmpty()) {
            // A listed input keeps its base name, taken before the first dot, with the ".ML1"
            // extension. Any other input gets a fresh random name.
            target = in.listed ? QDir(job.outputPath).filePath(QFileInfo(in.path).fileName().section(u'.', 0, 0)
                                                               + QStringLiteral(".ML1"))
                               : freeMessageName(job.outputPath);
            error = writeWhole(target, message);
        } else if (!job.outputFile.isEmpty()) {
            target = job.outputFile;
            error = (job.overwrite && !outputStarted) ? writeWhole(target, message) : appendTo(target, message);
            outputStarted = true;
        } else {
            error = QStringLiteral("The PassFile names no output.");
        }
        // When the output could not be written, the input is always kept.
        if (!error.isEmpty()) {
            s.report.errors.append(QStringLiteral("Output %1 could not be written: %2").arg(target, error));
            continue;
        }
        // The input mail goes only once all of it was decrypted and saved.
        if (!job.keepMail && allOk && QFileInfo(target) != QFileInfo(in.path)
            && !removeWith(job.delWith, in.path, ctx.programDir))
            s.report.errors.append(QStringLiteral("Input file %1 could not be deleted.").arg(in.path));
    }
    return s.report;
}

} // namespace morvel::mrvdec
