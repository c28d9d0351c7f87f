// The outcome of a reader, writer or other step that can fail in a way the
// caller must report.
#pragma once

#include <QString>

namespace morvel {

struct [[nodiscard]] Result {
    bool success = true;
    QString errorString;

    static Result ok() { return {}; }
    static Result failure(QString why) { return {false, std::move(why)}; }
    explicit operator bool() const { return success; }
};

} // namespace morvel
