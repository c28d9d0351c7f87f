// The wait of the network controls: a blocking call runs a nested event loop
// until its condition holds, so the windows keep working (and may cancel or
// close) while it waits.
#pragma once

#include <QObject>
#include <functional>

namespace morvel {

class NestedWaitObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NestedWaitObject() override;
    enum class Wait { Done, Timeout, Closed, Cancelled, Destroyed };

signals:
    // Something arrived or changed on the socket.
    void progressed();

protected:
    // Waits until done, cancelled or closed holds (tested on each progressed),
    // or limitMs pass without progress, or overallMs (when above 0) pass in
    // all (Timeout), or this object is destroyed meanwhile (Destroyed: the
    // caller must then touch nothing of it). overallEnded, when given, says
    // whether the overall limit ended the wait.
    Wait nestedWait(const std::function<bool()> &done, const std::function<bool()> &cancelled,
                    const std::function<bool()> &closed, int limitMs, int overallMs = 0,
                    bool *overallEnded = nullptr);

private:
    bool *gone_ = nullptr; // set by the destructor while a wait runs
};

} // namespace morvel
