// The engine's properties: URL parsing, basic authorization, reset.
#include "http_engine.h"

#include <QByteArray>

namespace morvel::webpull {

Status HTTPEngine::ParseURL(std::string_view text)
{
    URL.assign(text);
    std::string rest(text);
    URLScheme = "http";
    URLPath.clear();
    URLPort = 80;
    if (auto colon = rest.find(':'); colon != std::string::npos) {
        URLScheme.assign(std::string_view(rest).substr(0, colon));
        rest.erase(0, colon + 1);
    }
    // Without "//" after the scheme, URLServer is kept as it was and only the defaults above
    // apply.
    if (rest.compare(0, 2, "//") == 0) {
        std::string server = rest.substr(2);
        if (auto slash = server.find('/'); slash != std::string::npos) {
            URLPath.assign(std::string_view(server).substr(slash));
            server.resize(slash);
        }
        bool portGiven = false;
        if (auto colon = server.find(':'); colon != std::string::npos) {
            std::uint16_t port = 0;
            // Digits are read up to the first non-digit, so "host:" or "host:x" gives port 0.
            for (std::size_t i = colon + 1; i < server.size() && server[i] >= '0' && server[i] <= '9'; ++i)
                port = std::uint16_t(port * 10 + (server[i] - '0'));
            URLPort = port;
            portGiven = true;
            server.resize(colon);
        }
        if (!portGiven && URLScheme == "https")
            URLPort = 443;
        // Credentials belong to one server.
        if (!URLServer.empty() && URLServer.view() != server) {
            User.clear();
            Password.clear();
            Authorization.clear();
        }
        URLServer.assign(server);
    }
    if (URLPath.empty())
        URLPath = "/";
    return 0;
}

Status HTTPEngine::UpdateAuthorization()
{
    // If either part is empty, no Authorization header is sent; "u" and "p" give "Basic dTpw".
    Authorization.clear();
    if (User.empty() || Password.empty())
        return 0;
    QByteArray pair(User.data(), qsizetype(User.size()));
    pair += ':';
    pair.append(Password.data(), qsizetype(Password.size()));
    QByteArray value = "Basic " + pair.toBase64();
    Authorization.assign(std::string_view(value.constData(), std::size_t(value.size())));
    return 0;
}

void HTTPEngine::ResetHeaders()
{
    // UserAgent, HTTPVersion, ProxyServer and ProxyPort are not in this list and survive the
    // reset.
    for (InlineString *field : {&URL, &URLScheme, &URLServer, &URLPath, &PostData, &ContentType, &User, &Password,
                                &Authorization, &Accept, &From, &IfModifiedSince, &Referer, &Pragma, &OtherHeaders,
                                &StatusLine, &AttachedFile, &LocalFile})
        field->clear();
    URLPort = 80;
}

} // namespace morvel::webpull
