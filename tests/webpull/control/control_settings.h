// The HTTP control's saved settings in tests: a stream save as bytes, a
// load from bytes, and one set of every persisted setting to put and expect.
#pragma once

#include "control_container.h"

namespace morvel::test {

// The stream persistence's bytes (the save clears the dirty flag).
inline std::string saved(ControlContainer &c)
{
    ComPtr<IStream> stream;
    CreateMemoryStream({}, stream.put());
    EXPECT_EQ(c.as<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.get(), true), S_OK);
    return streamBytes(stream.get());
}

inline HRESULT load(ControlContainer &c, const std::string &bytes)
{
    ComPtr<IStream> stream;
    CreateMemoryStream(bytes, stream.put());
    return c.as<IPersistStreamInit>(IID_IPersistStreamInit)->Load(stream.get());
}

inline void setSettings(ControlContainer &c)
{
    for (auto [name, value] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"ProxyServer", u"proxy.example"}, {u"Accept", u"text/*"}, {u"UserAgent", u"Agent \u00e9"},
             {u"HTTPVersion", u"HTTP/1.1"}, {u"LocalFile", u"/tmp/page.htm"}})
        ASSERT_EQ(c.put(name, value).result, S_OK);
    ASSERT_EQ(c.put(u"ProxyPort", std::int32_t(8080)).result, S_OK);
    ASSERT_EQ(c.put(u"WinsockLoaded", true).result, S_OK);
}

inline void expectSettings(ControlContainer &c)
{
    EXPECT_EQ(c.text(u"ProxyServer"), "proxy.example");
    EXPECT_EQ(c.text(u"Accept"), "text/*");
    EXPECT_EQ(c.text(u"UserAgent"), "Agent \u00e9");
    EXPECT_EQ(c.text(u"HTTPVersion"), "HTTP/1.1");
    EXPECT_EQ(c.text(u"LocalFile"), "/tmp/page.htm");
    EXPECT_EQ(c.number(u"ProxyPort"), 8080);
    EXPECT_EQ(c.get(u"WinsockLoaded").value, Variant(true));
}

} // namespace morvel::test
