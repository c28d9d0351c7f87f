// The chain editor of the book window offscreen: Add, Set, Remove, Clear,
// the split of a selected line, the Mix switch and the remailer choices;
// the AUTO hops before a run, the list-only mode and the failure box.
#include "remailer_lines.h"
#include "run_fixture.h"

#include "linked_windows_double.h"
#include "mix_remailer_list.h"

#include <QFile>
#include <QFileInfo>
#include <random>

using namespace morvel;
using namespace morvel::test;

namespace {

// Writes a remailer.txt with three type-one remailers and one Mix statistics line. It also
// replaces the window's shared random source with one seeded engine, so AUTO draws repeat.
// TearDown puts back the system source before the base fixture unloads the windows.
class BookChainTest : public BookRunTest {
protected:
    void SetUp() override
    {
        BookRunTest::SetUp();
        d.write(QStringLiteral("remailer.txt"),
                remailerFile({typeOneLine(QStringLiteral("alpha"), QStringLiteral("00:10"), QStringLiteral("100")),
                              typeOneLine(QStringLiteral("beta"), QStringLiteral("00:20"), QStringLiteral(" 99")),
                              typeOneLine(QStringLiteral("gamma"), QStringLiteral("00:30"), QStringLiteral(" 98"))},
                             {mixStatsLine(QStringLiteral("abc"), QStringLiteral("00:10"), QStringLiteral("100"))})
                    .toUtf8());
        frmMBook::autoRandom() = [engine = std::make_shared<std::mt19937>(5)] {
            return std::uniform_real_distribution<double>(0.0, 1.0)(*engine);
        };
    }
    void TearDown() override
    {
        // Restores the system source so later tests do not inherit the seeded one.
        frmMBook::autoRandom() = systemUnitRandom();
        BookRunTest::TearDown();
    }

    // A runnable window 0 whose chain is only the empty line, selected, so Add appends from the
    // start.
    frmMBook &open()
    {
        frmMBook &w = openRunnable(0);
        setChain(w, {});
        w.lstRemailers->setCurrentRow(0);
        return w;
    }
    static QStringList chain(const frmMBook &w)
    {
        QStringList lines;
        for (int i = 0; i < w.lstRemailers->count(); ++i)
            lines << w.lstRemailers->item(i)->text();
        return lines;
    }
    static QStringList choices(const QComboBox *c)
    {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    }
    // Pads or cuts a name to 41 characters, the width type-one chain entries give a name before
    // its options.
    static QString pad(const QString &name) { return (name + QString(41, u' ')).left(41); }
    // Points the Mixmaster setting at a new Mix folder. withList also writes a type2.lis with abc
    // (letters "CM") and def.
    void setMixFolder(bool withList)
    {
        const QString mix = d.mkdir("Mix");
        shared().Settings[SetMixmasterPath] = mix;
        if (withList)
            d.write(QStringLiteral("Mix/type2.lis"),
                    (type2Line(QStringLiteral("abc"), QStringLiteral("CM")) + QStringLiteral("\r\n") +
                     type2Line(QStringLiteral("def")) + QStringLiteral("\r\n"))
                        .toUtf8());
    }
};

} // namespace

// An empty remailer field is added as AUTO, and the field then shows AUTO. The header name and
// value form the option "     ;Latent-Time: +2:00" after the padded name. In type-one mode the
// value stays in its field for the next Add.
TEST_F(BookChainTest, AddAppendsInOrderAndAnEmptyFieldIsAuto)
{
    frmMBook &w = open();
    w.cboRemHead[0]->setEditText(QStringLiteral("Latent-Time:"));
    w.cboRemHeadVal[0]->setEditText(QStringLiteral("+2:00"));
    w.cboRemailer->setEditText(QString());
    w.cmdRemailerAdd_Click(0);
    EXPECT_EQ(w.cboRemailer->currentText(), QStringLiteral("AUTO"));
    w.cboRemailer->setEditText(QStringLiteral("Alpha"));
    w.cmdRemailerAdd[0]->click();
    const QString latent = QStringLiteral("     ;Latent-Time: +2:00");
    EXPECT_EQ(chain(w), (QStringList{pad(QStringLiteral("AUTO")) + latent, pad(QStringLiteral("Alpha")) + latent, QString()}));
    EXPECT_EQ(w.lstRemailers->currentRow(), 2) << "the empty line stays selected";
    EXPECT_EQ(w.cboRemHeadVal[0]->currentText(), QStringLiteral("+2:00")) << "type-1 Add keeps the values";

    // Set replaces the selected hop; on the empty line or on nothing it adds.
    w.lstRemailers->setCurrentRow(0);
    EXPECT_EQ(w.cboRemailer->currentText(), pad(QStringLiteral("AUTO")));
    EXPECT_EQ(w.cboRemHeadVal[0]->currentText(), QStringLiteral("+2:00"));
    w.cboRemailer->setEditText(QStringLiteral("Beta"));
    // A header name with an empty value gives the option "     ;Remix-To" alone, and Set empties
    // the value field.
    w.cboRemHead[0]->setEditText(QStringLiteral("Remix-To"));
    w.cmdRemailerAdd[1]->click();
    EXPECT_EQ(chain(w)[0], pad(QStringLiteral("Beta")) + QStringLiteral("     ;Remix-To"));
    EXPECT_TRUE(w.cboRemHeadVal[0]->currentText().isEmpty());
    EXPECT_EQ(w.lstRemailers->count(), 3);
    // Set on the selected empty line appends, and the new hop carries no option.
    w.lstRemailers->setCurrentRow(2);
    w.cboRemailer->setEditText(QStringLiteral("Gamma"));
    w.cmdRemailerAdd_Click(1);
    EXPECT_EQ(chain(w)[2], pad(QStringLiteral("Gamma"))) << "selecting the empty line dropped the marker";
    // With nothing selected, Set appends before the empty line, so the count rises to 5.
    w.lstRemailers->setCurrentRow(-1);
    w.cboRemailer->setEditText(QStringLiteral("Delta"));
    w.cmdRemailerAdd_Click(1);
    EXPECT_EQ(chain(w).size(), 5);
    EXPECT_EQ(chain(w)[3], pad(QStringLiteral("Delta")));
    EXPECT_EQ(chain(w).last(), QString());
}

// 99 hops plus the empty line fill the chain, and both Add and Set leave it as it was.
TEST_F(BookChainTest, AFullChainTakesNoMoreAndRemoveSelectsTheHopThatMovedUp)
{
    frmMBook &w = open();
    QStringList hops;
    for (int i = 0; i < 99; ++i)
        hops << pad(QStringLiteral("r") + QString::number(i));
    setChain(w, hops);
    w.lstRemailers->setCurrentRow(5);
    w.cboRemailer->setEditText(QString());
    w.cmdRemailerAdd_Click(0);
    w.cboRemailer->setEditText(QStringLiteral("zz"));
    w.cmdRemailerAdd_Click(1);
    EXPECT_EQ(chain(w), hops + QStringList{QString()});

    // Removing row 5 selects row 5 again, which now holds r6, and splits it into the remailer
    // field.
    w.lstRemailers->setCurrentRow(5);
    w.cmdRemailerRemove_Click();
    EXPECT_EQ(w.lstRemailers->count(), 99);
    EXPECT_EQ(w.lstRemailers->currentRow(), 5);
    EXPECT_EQ(w.cboRemailer->currentText(), pad(QStringLiteral("r6")));
    w.lstRemailers->setCurrentRow(98);
    w.cmdRemailerRemove_Click(); // the empty line stays
    EXPECT_EQ(w.lstRemailers->count(), 99);
    w.lstRemailers->setCurrentRow(97);
    w.cmdRemailerRemove_Click(); // the last hop: the empty line moves up
    EXPECT_EQ(w.lstRemailers->currentRow(), 97);
    EXPECT_EQ(chain(w).last(), QString());

    // Clear leaves one selected empty line, an empty remailer field, and both header name combos
    // on their first item.
    w.cboRemHead[1]->setEditText(QStringLiteral("Encrypt-To:"));
    w.cmdRemailerClear_Click();
    EXPECT_EQ(chain(w), QStringList{QString()});
    EXPECT_EQ(w.lstRemailers->currentRow(), 0);
    EXPECT_TRUE(w.cboRemailer->currentText().isEmpty());
    EXPECT_EQ(w.cboRemHead[0]->currentText(), w.cboRemHead[0]->itemText(0));
    EXPECT_EQ(w.cboRemHead[1]->currentText(), w.cboRemHead[1]->itemText(0));
}

// Both failures show a "File Not Found" box and leave type-one mode as it was. The box stays
// unchecked, the chain and choices are kept, the chains field stays hidden, the list keeps its
// teal colour and no Mix names are loaded.
TEST_F(BookChainTest, MixSwitchWithoutTheMixmasterListKeepsTypeOneMode)
{
    struct Case {
        const char *name;
        bool folder;
        QString box;
    };
    const Case cases[] = {
        {"no Mixmaster folder", false, QStringLiteral("You must specify the path to Mixmaster in Global Settings.")},
        {"no type2.lis", true, QStringLiteral("type2.lis was not found.")},
    };
    for (const Case &c : cases) {
        frmMBook &w = open();
        // Clears the path for the first case; in the second case setMixFolder sets it again,
        // without a type2.lis.
        shared().Settings[SetMixmasterPath].clear();
        if (c.folder)
            setMixFolder(false);
        setChain(w, {pad(QStringLiteral("Alpha"))});
        const QStringList before = choices(w.cboRemailer);
        scriptedDialogs().expectMsgBox(c.box, vbOK);
        w.chkMix->click();
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Not Found")) << c.name;
        EXPECT_FALSE(w.mixModeOn()) << c.name;
        EXPECT_FALSE(w.chkMix->isChecked()) << c.name;
        EXPECT_EQ(chain(w), (QStringList{pad(QStringLiteral("Alpha")), QString()})) << c.name;
        EXPECT_EQ(choices(w.cboRemailer), before) << c.name;
        EXPECT_TRUE(w.txtChains->isHidden()) << c.name;
        EXPECT_EQ(w.lblGarbage1->text(), QStringLiteral("Garbage:")) << c.name;
        EXPECT_TRUE(w.lstRemailers->styleSheet().contains(QStringLiteral("rgb(0,128,128)"))) << c.name;
        EXPECT_EQ(w.MixNameCount, 0) << c.name;
    }
}

// The type-one choices are AUTO and then one line per remailer.txt entry. Switching to Mix
// discards the chain and loads the Mix names and choices. It shows the chains field in place of
// garbage, turns the list purple and empties the header names.
TEST_F(BookChainTest, MixSwitchLoadsTheListsAndSwitchesTheFields)
{
    frmMBook &w = open();
    EXPECT_EQ(choices(w.cboRemailer),
              (QStringList{QStringLiteral("AUTO"),
                           typeOneChoice(typeOneLine(QStringLiteral("alpha"), QStringLiteral("00:10"), QStringLiteral("100"))),
                           typeOneChoice(typeOneLine(QStringLiteral("beta"), QStringLiteral("00:20"), QStringLiteral(" 99"))),
                           typeOneChoice(typeOneLine(QStringLiteral("gamma"), QStringLiteral("00:30"), QStringLiteral(" 98")))}));
    setMixFolder(true);
    setChain(w, {pad(QStringLiteral("Alpha"))});
    w.chkMix->click();
    ASSERT_TRUE(w.mixModeOn());
    EXPECT_TRUE(w.chkMix->isChecked());
    EXPECT_EQ(chain(w), QStringList{QString()}) << "a mode switch discards the chain";
    EXPECT_EQ(w.MixNameCount, 3);
    EXPECT_EQ(w.MixNames[1].left(24), QStringLiteral("abc@mix.test (Abc) ") + QStringLiteral(" 6666"));
    EXPECT_EQ(choices(w.cboRemailer).mid(0, 2),
              (QStringList{QStringLiteral("AUTO"), QStringLiteral("Abc        ") +
                                                       mixStatsLine(QStringLiteral("abc"), QStringLiteral("00:10"),
                                                                    QStringLiteral("100"))
                                                           .mid(10) +
                                                       QStringLiteral(" D ")}));
    EXPECT_EQ(choices(w.cboRemailer).size(), 4); // AUTO, Abc, RANDOM, Def
    EXPECT_EQ(w.StatsUpdated, QStringLiteral("12-Dec-26"));
    EXPECT_FALSE(w.txtChains->isHidden());
    EXPECT_TRUE(w.cboGarbage->isHidden());
    EXPECT_EQ(w.lblGarbage1->text(), QStringLiteral("Chains:"));
    EXPECT_TRUE(w.lstRemailers->styleSheet().contains(QStringLiteral("rgb(128,0,128)")));
    EXPECT_TRUE(w.cboRemHead[0]->currentText().isEmpty());

    // Mix Add: 2 characters give 37, and the values are emptied.
    w.cboRemailer->setEditText(QStringLiteral("ab"));
    w.cboRemHead[0]->setEditText(QStringLiteral("CC:"));
    w.cboRemHeadVal[0]->setEditText(QStringLiteral("me@x"));
    w.cmdRemailerAdd_Click(0);
    EXPECT_EQ(chain(w)[0], QStringLiteral("ab") + QString(35, u' ') + QStringLiteral("     ;CC: me@x"));
    EXPECT_TRUE(w.cboRemHeadVal[0]->currentText().isEmpty());

    // Switching back also discards the chain, and it restores the teal colour and the first header
    // name.
    w.chkMix->click();
    EXPECT_FALSE(w.mixModeOn());
    EXPECT_EQ(chain(w), QStringList{QString()});
    EXPECT_EQ(choices(w.cboRemailer).size(), 4);
    EXPECT_TRUE(w.lstRemailers->styleSheet().contains(QStringLiteral("rgb(0,128,128)")));
    EXPECT_EQ(w.cboRemHead[0]->currentText(), w.cboRemHead[0]->itemText(0));
}

// For both answers, three AUTO hops under a minimum uptime of 99 leave only Alpha and Beta, and
// the third AUTO fails. The box is a critical Yes/No. No drawn chain is saved, no run starts and
// no book file is written. Only Yes opens the options window on tab 1.
TEST_F(BookChainTest, InsufficientRemailersOffersTheAutoOptions)
{
    for (int answer : {vbYes, vbNo}) {
        LinkedWindowDoubles doubles({{WindowKind::BookOptions, QStringLiteral("options")}});
        frmMBook &w = open();
        shared().AutoOpts[0] = QStringLiteral("99");
        setChain(w, {pad(QStringLiteral("AUTO")), pad(QStringLiteral("AUTO")), pad(QStringLiteral("AUTO"))});
        scriptedDialogs().expectMsgBox(
            QStringLiteral("Unable to find a remailer for AUTO number 3\r\rYou may need to adjust the criteria in "
                           "Book|Options|Auto.\r\rOpen options now?"),
            answer);
        w.cmdRunBook_Click();
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Insufficient Remailers"));
        EXPECT_EQ(scriptedDialogs().last().style, vbYesNo | vbCritical);
        EXPECT_EQ(w.SavedRemailerCount, -1);
        EXPECT_TRUE(w.SavedRemailers.isEmpty());
        EXPECT_TRUE(runs.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(shared().BookPaths[0]));
        EXPECT_EQ(doubles[WindowKind::BookOptions].tabsShown, answer == vbYes ? QList<int>{1} : QList<int>{});
        // Unloading makes the next pass open a fresh window.
        frmMBook0::unload();
        shared().AutoOpts[0].clear();
    }
}

// The list-only menu shows the qualifying names and copies them to the clipboard only on Yes. It
// resets the saved drawn chain to -1 and empty, and leaves the chain as it was.
TEST_F(BookChainTest, ListOnlyModeShowsTheQualifyingRemailers)
{
    for (int answer : {vbNo, vbYes}) {
        frmMBook &w = open();
        shared().AutoOpts[0] = QStringLiteral("99");
        const QStringList hops{pad(QStringLiteral("AUTO")), pad(QStringLiteral("Alpha"))};
        setChain(w, hops);
        w.SavedRemailers = {QStringLiteral("Old")};
        w.SavedRemailerCount = 1;
        desk.clipboard = QStringLiteral("kept");
        scriptedDialogs().expectMsgBox(QStringLiteral("Alpha\r\nBeta\r\n\rCopy list to clipboard?"), answer);
        w.mnuShowAUTO->trigger();
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Show AUTO Remailers"));
        EXPECT_EQ(scriptedDialogs().last().style, vbYesNo | vbDefaultButton2 | vbInformation);
        EXPECT_EQ(desk.clipboard, answer == vbYes ? QStringLiteral("Alpha\r\nBeta\r\n") : QStringLiteral("kept"));
        EXPECT_EQ(w.SavedRemailerCount, -1);
        EXPECT_TRUE(w.SavedRemailers.isEmpty());
        EXPECT_EQ(chain(w), hops + QStringList{QString()});
    }
}

// With no statistics ever fetched there is nothing to draw from: both the
// run and the list say so and how to fetch them, not that criteria are wrong.
TEST_F(BookChainTest, AutoWithoutStatisticsSaysHowToFetchThem)
{
    // Removing remailer.txt leaves no statistics to draw from.
    QFile::remove(d.file("remailer.txt"));
    frmMBook &w = open();
    setChain(w, {pad(QStringLiteral("AUTO"))});
    scriptedDialogs().expectMsgBox(QStringLiteral("No remailer statistics have been fetched yet"), vbOK);
    w.mnuShowAUTO->trigger();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Show AUTO Remailers"));
    EXPECT_TRUE(scriptedDialogs().last().text.contains("click Stats and then Update in the Stats Book"));

    scriptedDialogs().expectMsgBox(QStringLiteral("Unable to find a remailer for AUTO number 1\r\rNo remailer "
                                                  "statistics have been fetched yet"),
                                   vbOK);
    // Without statistics the run's box offers only OK, not the Yes/No question about options.
    w.cmdRunBook_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Insufficient Remailers"));
    EXPECT_EQ(scriptedDialogs().last().style, vbOKOnly | vbCritical);
    EXPECT_EQ(w.SavedRemailerCount, -1);
    EXPECT_TRUE(runs.isEmpty());
}

// A run draws the two AUTO entries and writes them only into the book file, under
// ---AutoRemailers. The first keeps its Latent-Time option, and the two names differ. The window's
// chain keeps its AUTO entries, and SavedRemailerCount is 0 after the run.
TEST_F(BookChainTest, TheDrawnChainGoesIntoOneWrittenBookOnly)
{
    frmMBook &w = open();
    shared().AutoOpts[0] = QStringLiteral("99");
    const QString latent = QStringLiteral("     ;Latent-Time: +1:00");
    setChain(w, {pad(QStringLiteral("AUTO")) + latent, pad(QStringLiteral("auto"))});
    w.cmdRunBook_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    ASSERT_EQ(runs.size(), 1);
    const QString book = QString::fromUtf8(d.read(QStringLiteral("Books/Blank.bk")));
    const qsizetype at = book.indexOf(QStringLiteral("---AutoRemailers\r\n"));
    ASSERT_GE(at, 0) << book.toStdString();
    // 18 is the length of "---AutoRemailers\r\n", so the split starts at the first drawn hop.
    const QStringList drawn = book.mid(at + 18).split(QStringLiteral("\r\n")).mid(0, 2);
    EXPECT_TRUE(drawn[0] == QStringLiteral("Alpha") + latent || drawn[0] == QStringLiteral("Beta") + latent)
        << drawn[0].toStdString();
    EXPECT_TRUE(drawn[1] == u"Alpha" || drawn[1] == u"Beta") << drawn[1].toStdString();
    EXPECT_NE(drawn[0].section(u' ', 0, 0), drawn[1]);
    EXPECT_EQ(chain(w)[0], pad(QStringLiteral("AUTO")) + latent) << "the book keeps its AUTO entries";
    EXPECT_EQ(w.SavedRemailerCount, 0);

    // Saving the book from the window writes no drawn section.
    ASSERT_TRUE(w.SaveOwnBook());
    EXPECT_FALSE(d.read(QStringLiteral("Books/Blank.bk")).contains("---AutoRemailers"));
}
