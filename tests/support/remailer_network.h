// A small Type I remailer network on the loopback of a test: each remailer
// has its own key in its own throwaway gpg home. Given a mail for one of
// them, it decrypts the "::" / "Encrypted: PGP" layer, follows the "::"
// block (Anon-To, Request-Remailing-To, Remail-To; Latent-Time noted;
// Cutmarks: the rest is cut at the first line that is the mark), applies
// the "##" headers, and passes the rest on to the next remailer or
// delivers it into a mailbox folder, logging each hop. A remailer named
// as one that does not cut ignores Cutmarks, and its list line lacks "C".
#pragma once

#include "gpg_home.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace morvel::test {

class RemailerNetwork {
public:
    struct Remailer {
        QString name;
        QString address;
        std::unique_ptr<GpgHome> home;
    };
    // What one remailer did with one mail.
    struct Hop {
        QString remailer;
        QByteArray plaintext;   // its layer, decrypted
        QString latentTime;     // "" when none was asked for
        QString cutmark;        // "" when none was given
        QString routing;        // the routing header's name
        QString forwardTo;      // where the rest went
    };
    struct Delivery {
        QString to;
        QStringList headers;
        QByteArray text;
    };

    // Remailers name@remailers.test, one key each; deliveries land in
    // mailboxFolder/<address>/<n>.
    RemailerNetwork(const QStringList &names, const QString &mailboxFolder, const QStringList &notCutting = {})
        : mailboxes_(mailboxFolder), notCutting_(notCutting)
    {
        for (const QString &name : names) {
            auto home = std::make_unique<GpgHome>(QStringLiteral("rem-") + name, QStringList{}, 120000);
            const QString address = name + QStringLiteral("@remailers.test");
            const ProgramRun r = home->makeKeys(keyParams({.name = name, .email = address}));
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            remailers_.push_back({name, address, std::move(home)});
        }
    }

    const std::vector<Remailer> &remailers() const { return remailers_; }

    // The public key of one remailer, armoured.
    QByteArray publicKey(const QString &name) const
    {
        const Remailer *r = find(name);
        return r ? r->home->run({"--armor", "--export", r->address}).out : QByteArray();
    }

    // Lines of a remailer list as remailer.txt holds them: "address (name) ",
    // the name padded to 10, history, latency, uptime and the option
    // letters (L, and C for a remailer that cuts).
    QStringList listLines() const
    {
        QStringList lines;
        for (const Remailer &r : remailers_)
            lines << r.address + QStringLiteral(" (") + r.name + QStringLiteral(") ")
                         + QString(std::max<qsizetype>(0, 10 - r.name.size()), u' ')
                         + QStringLiteral("666666666666 00:10 100  L") + (cuts(r.name) ? u'C' : u' ')
                         + QStringLiteral("    ");
        return lines;
    }
    bool cuts(const QString &name) const { return !notCutting_.contains(name); }

    // Takes a mail addressed to "to"; false (with the reason) when a
    // remailer could not handle it.
    bool receive(const QString &to, const QByteArray &body, QString *error, int depth = 0)
    {
        const Remailer *r = findAddress(to);
        if (!r) {
            deliver(to, {}, body);
            return true;
        }
        if (depth > 20) {
            *error = QStringLiteral("mail loop");
            return false;
        }
        QByteArray text = lf(body);
        const QByteArray head = "::\nEncrypted: PGP\n";
        while (text.startsWith('\n'))
            text.remove(0, 1);
        if (!text.startsWith(head)) {
            *error = r->name + QStringLiteral(": no encrypted layer");
            return false;
        }
        const ProgramRun dec = r->home->run({"--decrypt"}, text.mid(head.size()));
        if (dec.exitCode != 0) {
            *error = r->name + QStringLiteral(": cannot decrypt: ") + QString::fromUtf8(dec.err);
            return false;
        }
        Hop hop{r->name, dec.out, {}, {}, {}, {}};
        QByteArray plain = lf(dec.out);
        if (!plain.startsWith("::\n")) {
            *error = r->name + QStringLiteral(": no :: block");
            return false;
        }
        const qsizetype blockEnd = plain.indexOf("\n\n");
        const QList<QByteArray> block = plain.mid(3, blockEnd - 3).split('\n');
        QByteArray rest = blockEnd < 0 ? QByteArray() : plain.mid(blockEnd + 2);
        for (const QByteArray &line : block) {
            const qsizetype colon = line.indexOf(": ");
            const QString name = QString::fromUtf8(line.left(colon));
            const QString value = QString::fromUtf8(line.mid(colon + 2)).trimmed();
            if (name == u"Latent-Time")
                hop.latentTime = value;
            else if (name == u"Cutmarks")
                hop.cutmark = value;
            else if (name == u"Anon-To" || name == u"Request-Remailing-To" || name == u"Remail-To") {
                hop.routing = name;
                hop.forwardTo = value;
            }
        }
        if (!hop.cutmark.isEmpty() && cuts(r->name)) {
            const QByteArray mark = hop.cutmark.toUtf8();
            const qsizetype at = rest.startsWith(mark + '\n') ? 0 : rest.indexOf('\n' + mark + '\n');
            if (at >= 0)
                rest = rest.left(at == 0 ? 0 : at + 1);
        }
        log_ << hop;
        if (hop.forwardTo.isEmpty()) {
            *error = r->name + QStringLiteral(": no destination");
            return false;
        }
        QStringList headers;
        if (rest.startsWith("##\n")) {
            const qsizetype end = rest.indexOf("\n\n", 2);
            for (const QByteArray &line : rest.mid(3, end < 0 ? -1 : end - 3).split('\n'))
                if (!line.isEmpty())
                    headers << QString::fromUtf8(line);
            rest = end < 0 ? QByteArray() : rest.mid(end + 2);
        }
        for (const QString &address : hop.forwardTo.split(u',', Qt::SkipEmptyParts)) {
            if (findAddress(address.trimmed()) && headers.isEmpty()) {
                if (!receive(address.trimmed(), rest, error, depth + 1))
                    return false;
            } else {
                deliver(address.trimmed(), headers, rest);
            }
        }
        return true;
    }

    const QList<Hop> &log() const { return log_; }
    const QList<Delivery> &deliveries() const { return deliveries_; }

    static QByteArray lf(QByteArray text) { return text.replace("\r\n", "\n"); }

private:
    const Remailer *find(const QString &name) const
    {
        for (const Remailer &r : remailers_)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    const Remailer *findAddress(const QString &address) const
    {
        for (const Remailer &r : remailers_)
            if (r.address.compare(address, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    }
    void deliver(const QString &to, const QStringList &headers, const QByteArray &text)
    {
        deliveries_ << Delivery{to, headers, text};
        QDir().mkpath(mailboxes_ + u'/' + to);
        QFile f(mailboxes_ + u'/' + to + u'/' + QString::number(deliveries_.size()));
        if (f.open(QIODevice::WriteOnly))
            f.write("To: " + to.toUtf8() + '\n' + headers.join(u'\n').toUtf8() + "\n\n" + text);
    }

    QString mailboxes_;
    QStringList notCutting_;
    std::vector<Remailer> remailers_;
    QList<Hop> log_;
    QList<Delivery> deliveries_;
};

} // namespace morvel::test
