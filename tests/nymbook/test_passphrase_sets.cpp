// Passphrase sets of a nym book's reply blocks, the merge with older sets,
// and the registry update built on both.
#include "clock.h"
#include "dialogs.h"
#include "registry_update.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {

const QString Header = QStringLiteral("---block = nym@example.org (nym.nbk) 03-Mar-25 14:05");

struct Blocks {
    BlockFieldTable fields;
    BlockChainTable chains;
    void chain(int b, bool active, const QStringList &lines)
    {
        fields[b][0] = active ? QStringLiteral("1") : QStringLiteral("0");
        for (int k = 0; k < lines.size(); ++k)
            chains[b][k] = lines[k];
    }
};

QString hop(const QString &name, const QString &pass = {})
{
    return name + (pass.isEmpty() ? QString() : EncryptKeyOption + pass) + QStringLiteral("     ;Latency: 0:00");
}

Blocks sample()
{
    Blocks b;
    b.chain(1, false, {hop("off", "never")});
    b.chain(2, true, {hop("r1", "first"), hop("r2"), hop("r3", "third")});
    b.chain(3, true, {hop("r4")});
    // Other letter case of the option counts; a hop without a separator after it too.
    b.chain(5, true, {QStringLiteral("r5     ;encrypt-key: lower"), QStringLiteral("r6     ;ENCRYPT-KEY: upper")});
    return b;
}

TEST(PassphraseSets, GoldenTexts)
{
    const Blocks b = sample();
    const PassphraseSet with = buildPassphraseSet(b.fields, b.chains, true, Header);
    EXPECT_EQ(with.text, Header + "\r\nthird\r\nfirst\r\n---block\r\nupper\r\nlower\r\n---endblock\r\n");
    EXPECT_EQ(with.statusText(), "4 passphrases in 3 reply blocks");
    const PassphraseSet without = buildPassphraseSet(b.fields, b.chains, false, Header);
    EXPECT_EQ(without.text, "third\r\nfirst\r\n\r\nupper\r\nlower\r\n\r\n");

    Blocks none;
    none.chain(1, true, {hop("r1")});
    EXPECT_EQ(buildPassphraseSet(none.fields, none.chains, true, Header).text, "");
}

TEST(PassphraseSets, HeaderNamesAccountBookAndPinnedMoment)
{
    setFixedNow(QDateTime(QDate(2025, 3, 3), QTime(14, 5, 30)));
    EXPECT_EQ(passphraseSetHeader("  nym@example.org ", "/home/u/books/nym.nbk"), Header);
    EXPECT_EQ(passphraseSetHeader("a@b", ""), "---block = a@b () 03-Mar-25 14:05");
    setFixedNow({});
}

// Answers the merge's questions from a list and records the headers asked about.
struct Answers {
    QList<int> remove;
    QList<int> endNotFound;
    QStringList asked;
    PriorSetQuestions questions()
    {
        return {[this](const QString &h) {
                    asked << h;
                    return remove.takeFirst();
                },
                [this] { return endNotFound.takeFirst(); }};
    }
};

const QString OldSet = QStringLiteral("---block = n (b) 01-Jan-25 10:00\r\nold1\r\n---block\r\nold2\r\n---endblock\r\n");
const QString PriorSet = QStringLiteral("---prior = n (b) 01-Dec-24 09:00\r\nolder\r\n---endblock\r\n\r\n");
const QString NewSet = QStringLiteral("---block = n (b) 02-Jan-25 11:00\r\nnew\r\n---endblock\r\n");

TEST(PassphraseSets, MergeTable)
{
    {   // Equal sets but for the header: only the prior set is offered.
        Answers a{{vbNo}, {}, {}};
        const QString same = QStringLiteral("---block = n (b) 05-Jan-25 12:00\r\nold1\r\n---block\r\nold2\r\n---endblock\r\n");
        const auto m = mergePriorSets(OldSet, PriorSet, same, a.questions());
        ASSERT_TRUE(m);
        EXPECT_EQ(a.asked, QStringList{"---prior = n (b) 01-Dec-24 09:00"});
        EXPECT_EQ(m->current, same);
        EXPECT_EQ(m->prior, PriorSet);
    }
    {   // No to every question: the former current set goes before the earlier prior sets.
        Answers a{{vbNo, vbNo}, {}, {}};
        const auto m = mergePriorSets(OldSet, PriorSet, NewSet, a.questions());
        ASSERT_TRUE(m);
        EXPECT_EQ(a.asked.size(), 2);
        EXPECT_EQ(m->current, NewSet);
        EXPECT_EQ(m->prior, "---prior = n (b) 01-Jan-25 10:00\r\nold1\r\n---prior\r\nold2\r\n---endblock\r\n\r\n" +
                                PriorSet);
    }
    {   // Yes to every question: nothing is kept.
        Answers a{{vbYes, vbYes}, {}, {}};
        const auto m = mergePriorSets(OldSet, PriorSet, NewSet, a.questions());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->prior, "");
    }
    {   // Cancel leaves both columns.
        Answers a{{vbNo, vbCancel}, {}, {}};
        EXPECT_FALSE(mergePriorSets(OldSet, PriorSet, NewSet, a.questions()));
    }
    {   // A set without "---endblock" warns once and runs to the end of the text.
        Answers a{{vbNo}, {vbOK}, {}};
        const auto m = mergePriorSets("---BLOCK = n\r\nx\r\n---block\r\ny\r\n", "", NewSet, a.questions());
        ASSERT_TRUE(m);
        EXPECT_EQ(a.asked, QStringList{"---BLOCK = n"});
        EXPECT_EQ(m->prior, "---prior = n\r\nx\r\n---prior\r\ny\r\n---endblock\r\n\r\n");
        Answers c{{vbNo}, {vbCancel}, {}};
        EXPECT_FALSE(mergePriorSets("---block = n\r\nx\r\n", "", NewSet, c.questions()));
    }
}

struct Registry {
    Table<QString, 201, 7> table;
    Table<QString, 201, 2> sets;
    NymRegistry reg{table, sets};
};

struct UpdateScript {
    std::optional<QString> passphrase;
    bool findKey = false;
    QString picked;
    bool replaceUserId = false;
    int removeAnswer = vbNo;
    QStringList calls;
    RegistryUpdateQuestions questions()
    {
        RegistryUpdateQuestions q;
        q.secretPassphrase = [this] { calls << "passphrase"; return passphrase; };
        q.findKeyId = [this] { calls << "keyid"; return findKey; };
        q.pickKey = [this](const QString &account) { calls << "pick " + account; return picked; };
        q.replaceUserId = [this](const QString &u, const QString &r, const QString &) {
            calls << "userid " + u + "|" + r;
            return replaceUserId;
        };
        q.sets = {[this](const QString &) { calls << "set"; return removeAnswer; }, [] { return vbOK; }};
        return q;
    }
};

TEST(RegistryUpdate, NewRowsTable)
{
    struct Case {
        std::optional<QString> passphrase;
        QString userId;
        bool findKey;
        QString picked;
        int optionTrue;      // cell 4 or 6
        QString storedId;
        QStringList calls;
    } cases[] = {
        {QString("0123456789"), "0xABCD", false, "", 4, "0xABCD", {"passphrase"}},
        {QString("0123456789a"), "0Xabcd", false, "", 6, "0Xabcd", {"passphrase"}},
        {std::nullopt, "0xAB", false, "", 4, "0xAB", {"passphrase"}},
        // No key id: the tip offers the key chooser; its first word is the id.
        {QString("pw"), "Nym", true, "0x1234 Nym <n@x>", 4, "0x1234", {"passphrase", "keyid", "pick n@x"}},
        {QString("pw"), "Nym", true, " 0x1234", 4, "Nym", {"passphrase", "keyid", "pick n@x"}},
        // A UserID with three blanks is cut for the row, then the whole text is offered.
        {QString("pw"), "0x9   rest", false, "", 4, "0x9",
         {"passphrase", "userid 0x9   rest|0x9"}},
    };
    for (const Case &c : cases) {
        Registry r;
        UpdateScript s;
        s.passphrase = c.passphrase;
        s.findKey = c.findKey;
        s.picked = c.picked;
        const auto res = updateRegistry(r.reg, {"n@x", c.userId, "/b/n.nbk", NewSet}, s.questions());
        SCOPED_TRACE(c.userId.toStdString());
        EXPECT_TRUE(res.newRow);
        EXPECT_EQ(res.row, 0);
        EXPECT_EQ(s.calls, c.calls);
        EXPECT_EQ(r.table[0][1], c.passphrase.value_or(""));
        EXPECT_EQ(r.table[0][2], c.storedId);
        EXPECT_EQ(r.table[0][3], "/b/n.nbk");
        for (int cell = 4; cell <= 6; ++cell)
            EXPECT_EQ(r.table[0][cell], cell == c.optionTrue ? "True" : "False");
        EXPECT_EQ(r.sets[0][0], NewSet);
        EXPECT_EQ(r.sets[0][1], "");
    }
}

TEST(RegistryUpdate, FindingTheRow)
{
    {   // Other letter case or blanks make a different account.
        for (const QString typed : {"N@X", " n@x"}) {
            Registry r;
            r.table[0][0] = "n@x";
            UpdateScript s;
            s.passphrase = QString("pw");
            const auto res = updateRegistry(r.reg, {typed, "0x1", "/b", NewSet}, s.questions());
            EXPECT_TRUE(res.newRow);
            EXPECT_EQ(res.row, 1);
            EXPECT_EQ(r.table[1][0], typed);
        }
    }
    {   // A full registry: nothing changes; the account in row 200 updates.
        Registry r;
        for (int i = 0; i < 201; ++i)
            r.table[i][0] = QString("a%1").arg(i);
        const auto before = r.table;
        UpdateScript s;
        EXPECT_EQ(updateRegistry(r.reg, {"n@x", "", "/b", NewSet}, s.questions()).outcome,
                  RegistryUpdateResult::Outcome::Full);
        EXPECT_EQ(r.table, before);
        const auto res = updateRegistry(r.reg, {"a200", "", "/b", NewSet}, s.questions());
        EXPECT_FALSE(res.newRow);
        EXPECT_EQ(res.row, 200);
        EXPECT_EQ(r.table[200][3], "/b");
        EXPECT_TRUE(s.calls.isEmpty());
    }
    {   // A gap before an account: the account behind it is found and kept;
        // a new account fills the gap and the next row keeps its account.
        Registry r;
        r.table[0][0] = "a";
        r.table[2][0] = "n@x";
        UpdateScript s;
        EXPECT_EQ(updateRegistry(r.reg, {"n@x", "", "/b", NewSet}, s.questions()).row, 2);
        const auto res = updateRegistry(r.reg, {"new@x", "0x1", "/c", NewSet}, s.questions());
        EXPECT_EQ(res.row, 1);
        EXPECT_EQ(r.table[2][0], "n@x");
    }
    {   // An existing row: no passphrase question; the UserID check stores the whole text on Yes.
        Registry r;
        r.table[0] = {"n@x", "secret", "0xOLD", "", "True", "False", "False"};
        r.sets[0] = {OldSet, PriorSet};
        UpdateScript s;
        s.replaceUserId = true;
        s.removeAnswer = vbNo;
        updateRegistry(r.reg, {"n@x", "0xnew", "/b", NewSet}, s.questions());
        EXPECT_EQ(s.calls, (QStringList{"userid 0xnew|0xOLD", "set", "set"}));
        EXPECT_EQ(r.table[0][1], "secret");
        EXPECT_EQ(r.table[0][2], "0xnew");
        EXPECT_EQ(r.sets[0][0], NewSet);
        EXPECT_TRUE(r.sets[0][1].startsWith("---prior = n (b) 01-Jan-25"));
    }
}

TEST(NymRegistryRows, InsertDeleteDrop)
{
    Registry r;
    for (int i = 0; i < 4; ++i)
        r.reg.setRow(i, {{QString("a%1").arg(i), "p", "k", "b", "True", "", ""}, {"c", "d"}});
    r.reg.insertRow(1);
    EXPECT_EQ(r.reg.row(1), RegistryRow{});
    EXPECT_EQ(r.table[2][0], "a1");
    EXPECT_EQ(r.sets[4][1], "d");
    EXPECT_EQ(r.reg.lastListedRow(), 4);
    r.reg.dropEmptyRows();
    EXPECT_EQ(r.table[1][0], "a1");
    EXPECT_EQ(r.reg.lastListedRow(), 3);
    r.table[200][0] = "last";
    r.reg.deleteRow(0);
    EXPECT_EQ(r.table[0][0], "a1");
    EXPECT_EQ(r.table[199][0], "last");
    EXPECT_EQ(r.reg.row(200), RegistryRow{});
    EXPECT_EQ(NymRegistry::optionCell(""), std::nullopt);
    EXPECT_EQ(NymRegistry::optionCell("True"), true);
    EXPECT_EQ(NymRegistry::optionCell("False"), false);
}

} // namespace
