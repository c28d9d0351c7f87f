// A scripted HTTP control for the statistics window's tests, standing where
// the real control goes: it records what the host puts, and on Action 1
// plays its script (blocks delivered through Transfer with the running
// total, pauses spent in a nested event loop, an error raised at a chosen
// point). Action 0 during a pause ends the exchange the way the real control
// does while it waits for the server's close: normally, with what arrived.
#pragma once

#include "http_control_host.h"

#include <QEventLoop>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace morvel::test {

struct HttpScript {
    struct Step {
        QByteArray block;
        int pauseMs = 0; // spent before the block
        HttpControlError error; // raised in place of the block when set
    };
    QList<Step> steps;
    QMap<QString, QVariant> properties{{QStringLiteral("WinsockLoaded"), false}};
    QStringList puts; // "name=value" for every put, in order
    QStringList urls; // the URL of each exchange
    QStringList otherHeaders; // the OtherHeaders of each exchange
    int exchanges = 0;
    bool aborted = false;
    bool alive = false; // a control made from this script exists
    HttpControlError createError; // creation fails with it when set

    // blocks of size bytes until total bytes, each after pauseMs
    void page(const QByteArray &bytes, int blockSize, int pauseMs = 0)
    {
        for (qsizetype at = 0; at < bytes.size(); at += blockSize)
            steps.append({bytes.mid(at, blockSize), pauseMs, {}});
    }
};

class ScriptedHttpControl final : public HttpControl {
public:
    explicit ScriptedHttpControl(HttpScript &script) : script_(script) { script_.alive = true; }
    ~ScriptedHttpControl() override
    {
        script_.alive = false;
        if (loop_)
            loop_->exit(1);
    }

    HttpControlError put(const QString &name, const QVariant &value) override
    {
        script_.puts.append(name + u'=' + value.toString());
        if (name != u"Action") {
            script_.properties[name] = value;
            return {};
        }
        const int action = value.toInt();
        if (action < 0 || action > 5)
            return {380, QStringLiteral("Bad property value.")};
        if (action == 0) {
            script_.aborted = true;
            if (loop_)
                loop_->exit(1);
            return {};
        }
        return run();
    }

    HttpControlError get(const QString &name, QVariant &value) override
    {
        value = name == u"Action" ? QVariant(0) : script_.properties.value(name);
        return {};
    }

private:
    HttpControlError run()
    {
        ++script_.exchanges;
        script_.aborted = false;
        script_.urls.append(script_.properties.value(QStringLiteral("URL")).toString());
        script_.otherHeaders.append(script_.properties.value(QStringLiteral("OtherHeaders")).toString());
        qint64 total = 0;
        for (const HttpScript::Step &step : std::as_const(script_.steps)) {
            if (step.pauseMs > 0) {
                QEventLoop loop;
                loop_ = &loop;
                QTimer::singleShot(step.pauseMs, &loop, [&loop] { loop.exit(PauseOver); });
                const int code = loop.exec();
                loop_ = nullptr;
                if (code != PauseOver || script_.aborted)
                    return {}; // ended by Action 0 or by the program's end
            }
            if (step.error.failed())
                return step.error;
            total += step.block.size();
            if (transferSink)
                transferSink(total, step.block);
            if (script_.aborted)
                return {};
        }
        return {};
    }

    static constexpr int PauseOver = 0x7e57;
    HttpScript &script_;
    QEventLoop *loop_ = nullptr;
};

// Installs a factory that makes controls from script while it lives.
class ScriptedHttpFactory {
public:
    explicit ScriptedHttpFactory(HttpScript &script)
    {
        setHttpControlFactory([&script](HttpControlError &error) -> std::unique_ptr<HttpControl> {
            if (script.createError.failed()) {
                error = script.createError;
                return nullptr;
            }
            return std::make_unique<ScriptedHttpControl>(script);
        });
    }
    ~ScriptedHttpFactory() { setHttpControlFactory({}); }
};

} // namespace morvel::test
