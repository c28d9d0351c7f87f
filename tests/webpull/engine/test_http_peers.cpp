// The engine against real servers: python's http.server and nginx over
// HTTP, and nginx over HTTPS with certificates of a test CA.
#include "engine_fixture.h"
#include "http_peers.h"
#include "raw_server.h"
#include "temp_folder.h"

using namespace morvel::test;

namespace {

QByteArray thirtyKilobytes()
{
    QByteArray page;
    for (int i = 0; page.size() < 30000; ++i)
        page += "line " + QByteArray::number(i) + " of the remailer list\n";
    page.resize(30000);
    return page;
}

const std::vector<std::string> successfulGet = {"Connected 0 OK", "Header...", "StartTransfer", "Transfer...",
                                                 "EndTransfer", "Disconnected 0 OK"};

// One exchange on a fresh engine.
struct Fetch {
    RecordingSink sink;
    Status code = 0;
    Fetch(const std::string &url, TAction action = TAction::a_GetDocument, const std::string &localFile = {})
    {
        sink.url(url);
        sink.engine->LocalFile = localFile;
        code = sink.engine->DoAction(int(action));
    }
};

void checkServer(HttpPeer &peer)
{
    const QByteArray page = thirtyKilobytes();
    peer.serve(QStringLiteral("rlist.txt"), page);
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());

    Fetch get(base + "/rlist.txt");
    EXPECT_EQ(get.code, 0) << get.sink.message();
    EXPECT_EQ(get.sink.shape(), successfulGet);
    EXPECT_EQ(get.sink.body, page.toStdString());
    // Block by block, with the running total; never the page in one piece.
    EXPECT_GT(get.sink.blocks.size(), 1u);
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < get.sink.blocks.size(); ++i) {
        EXPECT_LE(get.sink.blocks[i].size(), 2048u);
        total += std::uint32_t(get.sink.blocks[i].size());
        EXPECT_EQ(get.sink.totals[i], total);
    }
    EXPECT_EQ(total, 30000u);

    Fetch head(base + "/rlist.txt", TAction::a_GetHeader);
    EXPECT_EQ(head.code, 0) << head.sink.message();
    EXPECT_TRUE(head.sink.blocks.empty());
    EXPECT_EQ(head.sink.engine->StatusLine.view().substr(9, 3), "200");

    Fetch missing(base + "/missing.txt");
    EXPECT_EQ(missing.code, ErrBadStatus);
    EXPECT_EQ(missing.sink.message().substr(0, 3), "404");

    const QString host = QStringLiteral("|127.0.0.1:%1").arg(peer.port());
    EXPECT_EQ(peer.log(), (QStringList{QStringLiteral("GET /rlist.txt HTTP/1.0") + host,
                                       QStringLiteral("HEAD /rlist.txt HTTP/1.0") + host,
                                       QStringLiteral("GET /missing.txt HTTP/1.0") + host}));
}

} // namespace

TEST_F(EngineTest, PythonHttpServer)
{
    PythonHttpServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    checkServer(server);
}

TEST_F(EngineTest, Nginx)
{
    NginxServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    checkServer(server);
}

TEST_F(EngineTest, AnAbortBeforeTheExchangeCutsNoLaterOneShort)
{
    // The host's abort can come while no exchange runs (its click landed
    // before the next Action): there is nothing to end, and the exchanges
    // after it run whole, on connections of their own.
    PythonHttpServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const QByteArray page = thirtyKilobytes();
    server.serve(QStringLiteral("rlist.txt"), page);
    RecordingSink sink;
    sink.url("http://127.0.0.1:" + std::to_string(server.port()) + "/rlist.txt");
    EXPECT_EQ(sink.engine->DoAction(int(TAction::a_Idle)), 0);
    for (int round = 0; round < 2; ++round) {
        sink.events.clear();
        sink.body.clear();
        EXPECT_EQ(sink.engine->DoAction(int(TAction::a_GetDocument)), 0) << round << ": " << sink.message();
        EXPECT_EQ(sink.shape(), successfulGet) << round;
        EXPECT_EQ(sink.body, page.toStdString()) << round;
    }
    EXPECT_EQ(server.log().size(), 2);
}

TEST_F(EngineTest, NginxOverHttpsChecksTheCertificate)
{
    NginxServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const QByteArray page = thirtyKilobytes();
    server.serve(QStringLiteral("rlist.txt"), page);
    TestCa stranger;
    TempFolder strangerFolder;
    ASSERT_TRUE(stranger.make(strangerFolder.path())) << stranger.error().toStdString();

    HTTPEngine::setTrustFile(server.ca().caFile().toStdString());
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        Fetch get("https://" + host + ":" + std::to_string(server.tlsPort()) + "/rlist.txt");
        EXPECT_EQ(get.code, 0) << host << ": " << get.sink.message();
        EXPECT_EQ(get.sink.body, page.toStdString());
        EXPECT_EQ(get.sink.shape(), successfulGet);
    }

    TempFolder folder;
    struct Case {
        std::string name, trust, url;
    };
    const Case refusals[] = {
        {"unknown CA", stranger.caFile().toStdString(), "https://localhost:" + std::to_string(server.tlsPort())},
        {"another name", server.ca().caFile().toStdString(),
         "https://127.0.0.1:" + std::to_string(server.otherNamePort())},
        {"name not in the certificate", server.ca().caFile().toStdString(),
         "https://localhost:" + std::to_string(server.otherNamePort())},
    };
    for (const Case &c : refusals) {
        HTTPEngine::setTrustFile(c.trust);
        const std::string localFile = folder.file(QStringLiteral("page.txt")).toStdString();
        Fetch get(c.url + "/rlist.txt", TAction::a_GetDocument, localFile);
        EXPECT_EQ(get.code, ErrTls) << c.name;
        EXPECT_EQ(get.sink.message().rfind("The server's certificate was refused: ", 0), 0u)
            << c.name << ": " << get.sink.message();
        EXPECT_TRUE(get.sink.blocks.empty()) << c.name;
        EXPECT_FALSE(folder.exists(QStringLiteral("page.txt"))) << c.name;
        EXPECT_EQ(get.sink.engine->Socket(), winsock::INVALID_SOCKET);
    }
    HTTPEngine::setTrustFile({});
}

TEST_F(EngineTest, WhatARefusedTlsPeerSentIsNoAnswer)
{
    // A server that answers an https:// request in plain text: the
    // handshake fails on the first bytes, and the rest, still unread on the
    // socket, must not come up as a response (nor reach LocalFile).
    RawServer plain([](int fd) {
        RawServer::send(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nnot over TLS\r\n");
        RawServer::sleepMs(500);
        RawServer::closeFd(fd);
    });
    TempFolder folder;
    const std::string localFile = folder.file(QStringLiteral("page.txt")).toStdString();
    Fetch get("https://127.0.0.1:" + std::to_string(plain.port()) + "/rlist.txt", TAction::a_GetDocument, localFile);
    EXPECT_EQ(get.code, ErrTls);
    EXPECT_EQ(get.sink.message().rfind("The TLS handshake failed", 0), 0u) << get.sink.message();
    EXPECT_EQ(get.sink.shape(), (std::vector<std::string>{"Connected 0 OK", "EndTransfer", "Disconnected 0 OK"}));
    EXPECT_FALSE(folder.exists(QStringLiteral("page.txt")));
    EXPECT_EQ(get.sink.engine->Socket(), winsock::INVALID_SOCKET);
}
