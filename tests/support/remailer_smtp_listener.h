// An SMTP listener on loopback in front of a RemailerNetwork: every message
// it takes goes to the network once for each recipient (the remailers' own
// addresses and any final address alike), without its header block.
#pragma once

#include "remailer_network.h"
#include "scripted_smtp_server.h"

namespace morvel::test {

class RemailerSmtpListener {
public:
    explicit RemailerSmtpListener(RemailerNetwork &network)
    {
        server_.onMessage = [&network, this](const QStringList &rcpts, const QByteArray &data) -> QByteArray {
            const QByteArray text = RemailerNetwork::lf(data);
            const qsizetype end = text.indexOf("\n\n");
            const QByteArray body = end < 0 ? QByteArray() : text.mid(end + 2);
            ++messages_;
            for (const QString &to : rcpts) {
                QString error;
                if (!network.receive(to, body, &error)) {
                    errors_ << error;
                    return "554 " + error.toUtf8().left(200).replace('\n', ' ');
                }
            }
            return {};
        };
    }

    QString address() const { return server_.address(); }
    int messages() const { return messages_; }
    QStringList errors() const { return errors_; }

private:
    ScriptedSmtpServer server_;
    int messages_ = 0;
    QStringList errors_;
};

} // namespace morvel::test
