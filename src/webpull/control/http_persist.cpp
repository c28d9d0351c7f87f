// The HTTP control's saved settings, in this order: WinsockLoaded,
// ProxyServer, Accept, UserAgent, HTTPVersion, ProxyPort, LocalFile.
//
// Stream layout (little-endian 32-bit numbers): the value 32, WinsockLoaded
// (0 or 1), then each text as its byte count and that many bytes of UTF-16
// text, and ProxyPort as a number, in the order above. A load checks every
// count: an odd one, one past the end of the stream or one above
// MaxTextBytes fails with E_UNEXPECTED, and the settings stay as they were.
#include "http_control.h"

#include "webpull_ids.h"

#include <optional>

namespace morvel::webpull {

using namespace com;

namespace {

// The longest text a saved setting may hold, in bytes of UTF-16.
constexpr std::uint32_t MaxTextBytes = 64 * 1024;

struct Settings {
    bool winsockLoaded = false;
    std::u16string proxyServer, accept, userAgent, httpVersion, localFile;
    std::uint32_t proxyPort = 0;
};

class Reader {
public:
    explicit Reader(IStream *stream) : stream_(stream)
    {
        std::uint64_t size = 0, pos = 0;
        if (Succeeded(stream->Stat(&size)) && Succeeded(stream->Seek(0, STREAM_SEEK_CUR, &pos)))
            left_ = size > pos ? size - pos : 0;
    }
    bool number(std::uint32_t &value)
    {
        return bytes(&value, 4);
    }
    bool text(std::u16string &value)
    {
        std::uint32_t count = 0;
        if (!number(count) || count % 2 != 0 || count > left_ || count > MaxTextBytes)
            return false;
        value.assign(count / 2, u'\0');
        return bytes(value.data(), count);
    }

private:
    bool bytes(void *buffer, std::uint32_t count)
    {
        if (count > left_)
            return false;
        ULONG read = 0;
        if (Failed(stream_->Read(buffer, count, &read)) || read != count)
            return false;
        left_ -= count;
        return true;
    }
    IStream *stream_;
    std::uint64_t left_ = 0;
};

HRESULT writeNumber(IStream *stream, std::uint32_t value)
{
    return stream->Write(&value, 4, nullptr);
}

HRESULT writeText(IStream *stream, const std::u16string &text)
{
    const std::uint32_t count = std::uint32_t(text.size() * 2);
    HRESULT h = writeNumber(stream, count);
    if (Succeeded(h) && count)
        h = stream->Write(text.data(), count, nullptr);
    return h;
}

} // namespace

HRESULT HTTP::LoadBinaryState(IStream *stream)
{
    Reader in(stream);
    Settings s;
    std::uint32_t first = 0, loaded = 0;
    if (!in.number(first) || !in.number(loaded) || !in.text(s.proxyServer) || !in.text(s.accept) ||
        !in.text(s.userAgent) || !in.text(s.httpVersion) || !in.number(s.proxyPort) || !in.text(s.localFile))
        return E_UNEXPECTED;
    s.winsockLoaded = loaded & 1;
    HTTPEngine &e = *engine_;
    e.ProxyServer = InlineString::fromWide(s.proxyServer);
    e.Accept = InlineString::fromWide(s.accept);
    e.UserAgent = InlineString::fromWide(s.userAgent);
    e.HTTPVersion = InlineString::fromWide(s.httpVersion);
    e.ProxyPort = std::uint16_t(s.proxyPort);
    e.LocalFile = InlineString::fromWide(s.localFile);
    e.SetWinsockLoaded(s.winsockLoaded);
    return S_OK;
}

HRESULT HTTP::SaveBinaryState(IStream *stream)
{
    const HTTPEngine &e = *engine_;
    HRESULT h = writeNumber(stream, 32);
    if (Succeeded(h))
        h = writeNumber(stream, e.WinsockLoaded() ? 1 : 0);
    for (const InlineString *text : {&e.ProxyServer, &e.Accept, &e.UserAgent, &e.HTTPVersion}) {
        if (Succeeded(h))
            h = writeText(stream, text->toWide());
    }
    if (Succeeded(h))
        h = writeNumber(stream, e.ProxyPort);
    if (Succeeded(h))
        h = writeText(stream, e.LocalFile.toWide());
    return h;
}

HRESULT HTTP::LoadTextState(IPropertyBag *bag, IErrorLog *log)
{
    auto read = [&](const char16_t *name, Variant value) {
        return Succeeded(bag->Read(name, value, log)) ? value : Variant{};
    };
    auto text = [&](const char16_t *name) {
        const Variant v = read(name, std::u16string());
        return InlineString::fromWide(varType(v) == VarType::BStr ? std::get<std::u16string>(v) : std::u16string());
    };
    HTTPEngine &e = *engine_;
    const Variant loaded = read(u"WinsockLoaded", false);
    e.SetWinsockLoaded(varType(loaded) == VarType::Bool && std::get<bool>(loaded));
    e.ProxyServer = text(u"ProxyServer");
    e.Accept = text(u"Accept");
    e.UserAgent = text(u"UserAgent");
    e.HTTPVersion = text(u"HTTPVersion");
    const Variant port = read(u"ProxyPort", std::int32_t(0));
    e.ProxyPort = std::uint16_t(varType(port) == VarType::I4 ? std::get<std::int32_t>(port) : 0);
    e.LocalFile = text(u"LocalFile");
    return S_OK;
}

HRESULT HTTP::SaveTextState(IPropertyBag *bag, bool saveAll)
{
    const HTTPEngine &e = *engine_;
    HRESULT h = S_OK;
    if (e.WinsockLoaded() || saveAll)
        h = bag->Write(u"WinsockLoaded", e.WinsockLoaded());
    const std::pair<const char16_t *, const InlineString *> texts[] = {
        {u"ProxyServer", &e.ProxyServer}, {u"Accept", &e.Accept}, {u"UserAgent", &e.UserAgent},
        {u"HTTPVersion", &e.HTTPVersion}};
    for (const auto &[name, value] : texts) {
        if (Succeeded(h))
            h = bag->Write(name, value->toWide());
    }
    if (Succeeded(h) && (e.ProxyPort != 0 || saveAll))
        h = bag->Write(u"ProxyPort", std::int32_t(e.ProxyPort));
    if (Succeeded(h))
        h = bag->Write(u"LocalFile", e.LocalFile.toWide());
    return h;
}

} // namespace morvel::webpull
