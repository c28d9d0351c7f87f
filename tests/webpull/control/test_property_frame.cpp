// The framework's own property frame, reached through the control's verbs
// when the container has no frame of its own: a dialog titled with the
// class name, owned by the active window, listing the control's properties
// with secrets masked.
#include "control_container.h"
#include "inplace_container.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <map>

using namespace morvel::test;
using namespace morvel::com;

namespace {

struct SeenFrame {
    QString title;
    QWidget *parent = nullptr;
    std::map<QString, QString> rows;
    QSize size;
};

// Reads the modal frame once it is up, then closes it as the user would.
void closeFrameWhenShown(std::vector<SeenFrame> &seen)
{
    QTimer::singleShot(0, [&seen] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        SeenFrame f;
        f.title = dialog->windowTitle();
        f.parent = dialog->parentWidget();
        f.size = dialog->size();
        if (auto *table = dialog->findChild<QTableWidget *>())
            for (int r = 0; r < table->rowCount(); ++r)
                f.rows[table->item(r, 0)->text()] = table->item(r, 1)->text();
        seen.push_back(f);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

TEST(PropertyFrame, VerbsOpenTheFrameworkDialogWhenTheSiteHasNone)
{
    SetPropertyFrameHook({});
    QWidget owner;
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    ControlContainer c;
    ASSERT_EQ(c.put(u"URL", toWide("https://example.org/stats.html")).result, S_OK);
    ASSERT_EQ(c.put(u"User", toWide("ann")).result, S_OK);
    ASSERT_EQ(c.put(u"Password", toWide("secret")).result, S_OK);
    ASSERT_EQ(c.put(u"OtherHeaders", toWide("X-Id: 7\r\nproxy-authorization: Basic c2VjcmV0\r\n")).result, S_OK);
    InPlaceOptions options;
    options.messageReflect = false;
    auto container = InPlaceContainer::create(options);
    container->embed(c.control.get());
    auto ole = c.as<IOleObject>(IID_IOleObject);
    ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);

    for (std::int32_t verb : {0, 1, -7}) {
        SCOPED_TRACE(verb);
        std::vector<SeenFrame> seen;
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        container->log.clear();
        closeFrameWhenShown(seen);
        EXPECT_EQ(ole->DoVerb(verb, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
        ASSERT_EQ(seen.size(), 1u);
        const SeenFrame &f = seen[0];
        EXPECT_EQ(f.title, QStringLiteral("HTTP"));
        EXPECT_EQ(f.parent, &owner);
        EXPECT_EQ(f.rows.size(), 32u);
        EXPECT_EQ(f.rows.at(QStringLiteral("URL")), QStringLiteral("https://example.org/stats.html"));
        EXPECT_EQ(f.rows.at(QStringLiteral("URLServer")), QStringLiteral("example.org"));
        EXPECT_EQ(f.rows.at(QStringLiteral("User")), QStringLiteral("ann"));
        EXPECT_EQ(f.rows.at(QStringLiteral("HTTPVersion")), QStringLiteral("HTTP/1.0"));
        EXPECT_EQ(f.rows.at(QStringLiteral("Password")), QStringLiteral("********"));
        EXPECT_EQ(f.rows.at(QStringLiteral("OtherHeaders")), QStringLiteral("X-Id: 7\r\nproxy-authorization: ********\r\n"));
        // The container asked first, and its modeless windows waited.
        EXPECT_EQ(container->log, (std::vector<std::string>{"ShowPropertyFrame", "frame EnableModeless 0",
                                                            "frame EnableModeless 1"}));
    }
    // A container with a frame of its own shows that one.
    container->options.propertyFrame = S_OK;
    std::vector<SeenFrame> seen;
    closeFrameWhenShown(seen);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    QApplication::processEvents();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ole->Close(), S_OK);
    ole->SetClientSite(nullptr);
}

} // namespace
