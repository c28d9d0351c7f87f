// The statistics window's host of the HTTP control (HTTP1): members put and
// got by name as on a late-bound control (WinsockLoaded, URL, Action,
// OtherHeaders, ...), the control's Transfer event, and its errors as a
// number and a description. The control itself sits behind HttpControl;
// a factory makes it: by default the real control, created by its class id
// (http_control_com.h); tests may install their own.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace morvel {

struct HttpControlError {
    int number = 0;
    QString description;
    bool failed() const { return number != 0; }
};

// What a control offers its host. put("Action", 1) runs an exchange and
// returns when it is over, letting events run meanwhile; the control raises
// Transfer through the sink during it, and a host may put("Action", 0)
// from an event handler to end it.
class HttpControl {
public:
    virtual ~HttpControl() = default;
    virtual HttpControlError put(const QString &name, const QVariant &value) = 0;
    virtual HttpControlError get(const QString &name, QVariant &value) = 0;

    // Where the control raises Transfer: the running total of document bytes
    // including this block, and the block.
    std::function<void(qint64 bytesTransferred, const QByteArray &text)> transferSink;
};

// Makes a control; on failure returns null and fills the error.
using HttpControlFactory = std::function<std::unique_ptr<HttpControl>(HttpControlError &error)>;
// Installs the factory (a test's fake); an empty one puts back the real
// control.
void setHttpControlFactory(HttpControlFactory factory);

class HttpControlHost : public QObject {
    Q_OBJECT
public:
    explicit HttpControlHost(QObject *parent = nullptr);
    ~HttpControlHost() override;

    // Makes the control on first use; false (and Err set) when none can be made.
    bool create();
    bool isCreated() const { return control_ != nullptr; }

    // False with Err set when the control refuses.
    bool put(const QString &name, const QVariant &value);
    QVariant get(const QString &name, bool *ok = nullptr);

    // The last error.
    const HttpControlError &Err() const { return err_; }

signals:
    void Transfer(qint64 BytesTransferred, const QByteArray &Text);

private:
    std::unique_ptr<HttpControl> control_;
    HttpControlError err_;
};

} // namespace morvel
