#include "clock.h"

namespace morvel {

namespace {
QDateTime &fixedNow()
{
    static QDateTime value;
    return value;
}
} // namespace

QDateTime now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void setFixedNow(const QDateTime &value)
{
    fixedNow() = value;
}

} // namespace morvel
