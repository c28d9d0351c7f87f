// The end of a POP3 session: a QUIT the server refuses is reported by
// Disconnect, so that a caller can tell the user the deletions may not
// have been made; an orderly end reports nothing.
#include "pop_client.h"
#include "scripted_pop_server.h"

#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

TEST(PopQuit, ARefusedQuitIsTheDisconnectError)
{
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        ScriptedPopServer server;
        server.messages = {"Subject: a\r\n\r\none\r\n", "Subject: b\r\n\r\ntwo\r\n"};
        if (refuse)
            server.fault = ScriptedPopServer::Fault::RefuseQuit;
        PopClient c;
        c.MailServer = server.address();
        c.UserName = QStringLiteral("u");
        c.Password = QStringLiteral("p");
        ASSERT_TRUE(c.Connect());
        ASSERT_TRUE(c.DeleteMessage(1));
        c.Disconnect();
        EXPECT_FALSE(c.IsConnected());
        if (refuse) {
            EXPECT_EQ(c.DisconnectError(), QStringLiteral("The server answered: -ERR some deleted messages not removed"));
            EXPECT_EQ(server.messages.size(), 2);
        } else {
            EXPECT_TRUE(c.DisconnectError().isEmpty());
            EXPECT_EQ(server.messages.size(), 1);
        }
    }
}
