// The HTTP control's host.
#include "http_control_host.h"

#include "http_control_com.h"

#include <QPointer>

namespace morvel {

namespace {
// A function-local static, so the default real creator is in place on first use without any set-up
// call.
HttpControlFactory &factory()
{
    static HttpControlFactory f = &createComHttpControl;
    return f;
}
} // namespace

void setHttpControlFactory(HttpControlFactory f)
{
    factory() = f ? std::move(f) : HttpControlFactory(&createComHttpControl);
}

HttpControlHost::HttpControlHost(QObject *parent) : QObject(parent) {}

HttpControlHost::~HttpControlHost() = default;

// The call does nothing once a control exists; a factory that returns null without filling the
// error still yields 429.
bool HttpControlHost::create()
{
    if (control_)
        return true;
    err_ = {};
    if (factory())
        control_ = factory()(err_);
    if (!control_) {
        if (!err_.failed())
            err_ = {429, QStringLiteral("The HTTP control could not be created.")};
        return false;
    }
    QPointer<HttpControlHost> self = this;
    // The sink holds a QPointer, so a Transfer raised after the host is gone emits nothing.
    control_->transferSink = [self](qint64 bytes, const QByteArray &text) {
        if (self)
            emit self->Transfer(bytes, text);
    };
    return true;
}

// A successful put leaves err_ as it was, so Err() reports the last failure, not the last call.
bool HttpControlHost::put(const QString &name, const QVariant &value)
{
    if (!create())
        return false;
    const HttpControlError e = control_->put(name, value);
    if (e.failed()) {
        err_ = e;
        return false;
    }
    return true;
}

// On any failure the returned QVariant is invalid; ok is optional.
QVariant HttpControlHost::get(const QString &name, bool *ok)
{
    QVariant value;
    bool good = create();
    if (good) {
        const HttpControlError e = control_->get(name, value);
        if (e.failed()) {
            err_ = e;
            good = false;
        }
    }
    if (ok)
        *ok = good;
    return value;
}

} // namespace morvel
