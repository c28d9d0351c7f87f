// Messages, output files and gpg status checks shared by the operations.
#include "pgp_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace morvel::pgp {

void Session::say(const QString &text) const
{
    std::fputs(text.toLocal8Bit().constData(), req.filter ? stderr : stdout);
    std::fflush(req.filter ? stderr : stdout);
}

void Session::fail(const QString &text) const
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void Session::showGpgMessages(const GpgResult &r) const
{
    for (const QString &m : r.messages)
        fail(m + u'\n');
}

QString Session::defaultRingFile() const
{
    const QString gpgRing = home + QStringLiteral("/pubring.gpg");
    const QString kbx = home + QStringLiteral("/pubring.kbx");
    if (!QFile::exists(kbx) && QFile::exists(gpgRing))
        return gpgRing;
    return kbx;
}

Output::Output(QString path) : path_(std::move(path)) {}

bool Output::open(QString *error)
{
    if (path_.isEmpty())
        return true;
    file_ = std::make_unique<QSaveFile>(path_);
    if (!file_->open(QIODevice::WriteOnly)) {
        *error = file_->errorString();
        return false;
    }
    return true;
}

bool Output::write(const QByteArray &data)
{
    if (!file_) {
        return std::fwrite(data.constData(), 1, size_t(data.size()), stdout) == size_t(data.size());
    }
    return file_->write(data) == data.size();
}

bool Output::commit()
{
    if (!file_)
        return std::fflush(stdout) == 0;
    return file_->commit();
}

void Output::discard()
{
    if (file_)
        file_->cancelWriting();
    file_.reset();
}

bool mayWriteOutput(const Session &s, const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path) || s.req.force)
        return true;
    if (s.interactive()
        && askYesNo(QStringLiteral("Output file '%1' already exists.  Overwrite (y/N)? ").arg(path)))
        return true;
    s.fail(QStringLiteral("Output file '%1' already exists.\n").arg(path));
    return false;
}

bool passphraseMissing(const GpgResult &r)
{
    return r.hasStatus(QStringLiteral("INQUIRE_MAXLEN"));
}

bool passphraseBad(const GpgResult &r)
{
    if (r.hasStatus(QStringLiteral("BAD_PASSPHRASE")))
        return true;
    for (const QString &st : r.status)
        if (st.startsWith(QStringLiteral("ERROR "))) {
            // "ERROR <where> <code>": the low 16 bits 11 are GPG_ERR_BAD_PASSPHRASE.
            const QString code = st.section(u' ', 2, 2);
            if (code.contains(QStringLiteral("BAD_PASSPHRASE")) || (code.toLongLong() & 0xFFFF) == 11)
                return true;
        }
    return false;
}

bool mentionsPgp2(const GpgResult &r)
{
    for (const QString &m : r.messages)
        if (m.contains(QStringLiteral("PGP 2")) || m.contains(QStringLiteral("v3 key"))
            || m.contains(QStringLiteral("version 3")) || m.contains(QStringLiteral("IDEA")))
            return true;
    return false;
}

} // namespace morvel::pgp
