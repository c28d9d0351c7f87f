// Identifiers as text, variant conversion, the thread's error information
// and text conversion.
#include "com_base.h"

#include <QString>
#include <cstdio>
#include <optional>

namespace morvel::com {

std::string guidText(const GUID &g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool parseGuid(std::string_view text, GUID &guid)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    auto hex = [&](std::size_t at, int digits, std::uint32_t &value) {
        value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[at + std::size_t(i)];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            value = value * 16 + std::uint32_t(d);
        }
        return true;
    };
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    GUID g;
    std::uint32_t v = 0;
    if (!hex(1, 8, v))
        return false;
    g.Data1 = v;
    if (!hex(10, 4, v))
        return false;
    g.Data2 = std::uint16_t(v);
    if (!hex(15, 4, v))
        return false;
    g.Data3 = std::uint16_t(v);
    const std::size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(at[i], 2, v))
            return false;
        g.Data4[i] = std::uint8_t(v);
    }
    guid = g;
    return true;
}

HRESULT changeType(const Variant &in, VarType to, Variant &out)
{
    if (varType(in) == to) {
        out = in;
        return S_OK;
    }
    std::optional<std::int64_t> number;
    switch (varType(in)) {
    case VarType::Empty: number = 0; break;
    case VarType::Bool: number = std::get<bool>(in) ? -1 : 0; break;
    case VarType::I2: number = std::get<std::int16_t>(in); break;
    case VarType::I4: number = std::get<std::int32_t>(in); break;
    case VarType::BStr: {
        const QString text = QString::fromStdU16String(std::get<std::u16string>(in)).trimmed();
        if (to == VarType::Bool && text.compare(u"true", Qt::CaseInsensitive) == 0)
            number = -1;
        else if (to == VarType::Bool && text.compare(u"false", Qt::CaseInsensitive) == 0)
            number = 0;
        else {
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!ok)
                return DISP_E_TYPEMISMATCH;
            number = n;
        }
        break;
    }
    }
    switch (to) {
    case VarType::Empty: out = std::monostate{}; return S_OK;
    case VarType::Bool: out = *number != 0; return S_OK;
    case VarType::I2:
        if (*number < INT16_MIN || *number > INT16_MAX)
            return hr(0x8002000A); // DISP_E_OVERFLOW
        out = std::int16_t(*number);
        return S_OK;
    case VarType::I4:
        if (*number < INT32_MIN || *number > INT32_MAX)
            return hr(0x8002000A);
        out = std::int32_t(*number);
        return S_OK;
    case VarType::BStr:
        out = varType(in) == VarType::Bool ? std::u16string(std::get<bool>(in) ? u"True" : u"False")
                                             : QString::number(*number).toStdU16String();
        if (varType(in) == VarType::Empty)
            out = std::u16string();
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

namespace {
thread_local std::optional<ErrorInfo> threadError;
}

void SetErrorInfo(const ErrorInfo *info)
{
    if (info)
        threadError = *info;
    else
        threadError.reset();
}

bool GetErrorInfo(ErrorInfo &info)
{
    if (!threadError)
        return false;
    info = *threadError;
    threadError.reset();
    return true;
}

std::u16string toWide(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String();
}

std::string toUtf8(std::u16string_view wide)
{
    return QString::fromUtf16(wide.data(), qsizetype(wide.size())).toStdString();
}

} // namespace morvel::com
