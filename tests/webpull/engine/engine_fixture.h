// The request engine as the control will hold it, for the tests: its own
// hidden window and a sink that records every event with its arguments,
// and the blocks the engine sends.
#pragma once

#include "http_engine.h"
#include "msg_window.h"
#include "winsock_table.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace morvel::test {

using namespace morvel::webpull;

inline std::string narrow(const std::u16string &wide)
{
    return InlineString::fromWide(wide).str();
}

class RecordingEngine : public HTTPEngine {
public:
    using HTTPEngine::HTTPEngine;
    std::vector<std::string> sent; // every block, in order

protected:
    Status sendBlock(std::string_view bytes) override
    {
        sent.emplace_back(bytes);
        return HTTPEngine::sendBlock(bytes);
    }
};

class RecordingSink : public HttpEventSink, public MessageWindowClient {
public:
    RecordingSink()
    {
        hwnd_ = CreateMsgWindow(this);
        engine = std::make_unique<RecordingEngine>(this);
        EXPECT_EQ(engine->InitSocket(), 0);
        engine->SetWinsockLoaded(true);
        EXPECT_TRUE(engine->WinsockLoaded()) << engine->WinsockInfo();
    }
    ~RecordingSink()
    {
        engine.reset();
        msgwin::DestroyWindow(hwnd_);
    }

    msgwin::HWND MessageWindow() const override { return hwnd_; }
    msgwin::LRESULT OnWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM w, msgwin::LPARAM l) override
    {
        if (message == WM_SOCKET_NOTIFY && engine) {
            engine->HandleSocketMessage(w, l);
            return 0;
        }
        return msgwin::DefWindowProc(hwnd, message, w, l);
    }

    void FireError(std::int16_t code, const std::string &text) override
    {
        events.push_back("Error " + std::to_string(code) + " " + text);
    }
    void FireConnected(std::int16_t code, const std::string &text) override
    {
        events.push_back("Connected " + std::to_string(code) + " " + text);
    }
    void FireDisconnected(std::int16_t code, const std::string &text) override
    {
        events.push_back("Disconnected " + std::to_string(code) + " " + text);
    }
    void FireReadyToSend() override {}
    bool FireDataIn(const char *, std::size_t, bool) override { return true; }
    void FireHeader(const std::u16string &field, const std::u16string &value) override
    {
        events.push_back("Header " + narrow(field) + "=" + narrow(value));
    }
    void FireStartTransfer() override { events.push_back("StartTransfer"); }
    bool FireTransfer(std::uint32_t total, const std::u16string &text) override
    {
        events.push_back("Transfer");
        totals.push_back(total);
        blocks.push_back(narrow(text));
        body += blocks.back();
        if (onTransfer)
            onTransfer();
        return true;
    }
    void FireEndTransfer() override { events.push_back("EndTransfer"); }

    // The events with each run of Transfer and Header folded into one.
    std::vector<std::string> shape() const
    {
        std::vector<std::string> out;
        for (const std::string &e : events) {
            std::string kind = e.substr(0, e.find(' '));
            if ((kind == "Transfer" || kind == "Header") && !out.empty() && out.back() == kind + "...")
                continue;
            out.push_back(kind == "Transfer" || kind == "Header" ? kind + "..." : e);
        }
        return out;
    }

    // Sets URL as the property layer does.
    void url(const std::string &text) { engine->ParseURL(text); }
    std::string message() const { return engine->Message() ? engine->Message() : ""; }

    std::unique_ptr<RecordingEngine> engine;
    std::vector<std::string> events;
    std::vector<std::uint32_t> totals;
    std::vector<std::string> blocks;
    std::string body;
    std::function<void()> onTransfer;

private:
    msgwin::HWND hwnd_;
};

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetWinsockFolder(MORVEL_PROGRAM_DIR);
        SetWinsockPath("");
        cwsock::setSecondLengthMs(1000);
    }
    void TearDown() override
    {
        cwsock::setSecondLengthMs(1000);
        QCoreApplication::processEvents();
    }
};

} // namespace morvel::test
