// Several programs saving in one account set at once, each a process of its own with its own
// connections, as programs on several computers are: nothing saved is lost or saved twice, no
// bill number is given twice, the last units of an item go out once, and the current stock
// always equals the bills.
#include "billframe/store/BillActions.h"
#include "billframe/store/BillNumbering.h"
#include "billframe/store/BillSaver.h"
#include "common/BillKinds.h"
#include "platform/db/DbError.h"
#include "tests/billframe/BillFixture.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/OwnServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

namespace {

using testing_support::OtherProgram;

class BillSaveRaceTest : public BillFixture {
protected:
    qint64 lastBillId() { return db().scalar(QStringLiteral("SELECT coalesce(max(finterid), 0) FROM icstockbill")).toLongLong(); }

    // The bills saved after `after`.
    QSet<qint64> billsAfter(qint64 after)
    {
        QSet<qint64> ids;
        for (const QVariantList& row :
             db().query(QStringLiteral("SELECT finterid FROM icstockbill WHERE finterid > ?"), {after}).rows())
            ids << row.at(0).toLongLong();
        return ids;
    }

    // Bill numbers of one kind that more than one bill carries.
    QStringList repeatedNumbers()
    {
        QStringList numbers;
        for (const QVariantList& row :
             db().query(QStringLiteral("SELECT lower(trim(fbillno)) AS n FROM icstockbill GROUP BY ftrantype, lower(trim(fbillno)) "
                                       "HAVING count(*) > 1 ORDER BY n"))
                 .rows())
            numbers << row.at(0).toString();
        return numbers;
    }

    // A head saved without its lines, or lines without their head.
    qint64 halfSaved()
    {
        return db().scalar(QStringLiteral("SELECT (SELECT count(*) FROM icstockbill AS h WHERE h.ftrantype <> 0 AND NOT EXISTS "
                                          "(SELECT 1 FROM icstockbillentry AS e WHERE e.finterid = h.finterid)) + "
                                          "(SELECT count(*) FROM icstockbillentry AS e WHERE NOT EXISTS "
                                          "(SELECT 1 FROM icstockbill AS h WHERE h.finterid = e.finterid))"))
            .toLongLong();
    }

    void expectStockAgreesWithBills() { EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db())); }

    // What every program was told, line by line, read until each said "done".
    static QList<QByteArray> toldUntilDone(const std::vector<std::unique_ptr<OtherProgram>>& programs)
    {
        QList<QByteArray> told;
        for (const auto& program : programs)
            for (QByteArray line = program->next(); line != "done"; line = program->next()) {
                if (line.isEmpty()) {
                    ADD_FAILURE() << "a program ended before it was done";
                    break;
                }
                told << line;
            }
        return told;
    }

    // A program that saves `count` inbound bills one after the other, with the numbering the set's
    // option asks for at each save (typed: the number the bill window proposes), and now and then
    // checks, cancels or deletes the bill it saved last. It says "saved <id> <number>",
    // "deleted <id>", "refused <text>" for a typed number another program took meanwhile, or
    // "failed <text>".
    std::unique_ptr<OtherProgram> saver(int which, int count) const
    {
        const QString set = setPath();
        const SaveContext base = context();
        return std::make_unique<OtherProgram>([set, base, which, count](const OtherProgram::Say& say) {
            const db::ConnectionPtr c = db::Connection::open(set);
            BillSaver saver(*c, BillLayout::read(*c, 1));
            BillActions actions(*c, billkinds::of(1), 1);
            qint64 last = 0;
            for (int i = 0; i < count; ++i) {
                try {
                    SaveContext context = base;
                    context.typedNumbers =
                        c->scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = 7")).toString().trimmed() == QLatin1String("1");
                    context.reuseFreed = !context.typedNumbers;
                    BillData b = bill({{13 + which, double(1 + i % 3), 2}, {20, 1, 1}});
                    if (context.typedNumbers) {
                        QString serial;
                        b.numberText = billnumbering::getBillNo(*c, 1, b.date, 0, false, serial);
                    }
                    const SaveResult r = saver.insertBill(b, context);
                    if (!r.saved()) {
                        say("refused " + r.refusal->text.toUtf8());
                        continue;
                    }
                    say("saved " + QByteArray::number(r.billId) + ' ' + r.billNo.toUtf8());
                    if (i % 5 == 1)
                        actions.run(BillAction::Check, {r.billId});
                    else if (i % 5 == 3)
                        actions.run(BillAction::Cancel, {r.billId});
                    else if (i % 4 == 2 && last > 0 && actions.run(BillAction::Delete, {last}).done)
                        say("deleted " + QByteArray::number(last));
                    last = r.billId;
                } catch (const std::exception& e) {
                    say(QByteArray("failed ") + e.what());
                }
            }
            say("done");
        });
    }
};

TEST_F(BillSaveRaceTest, SaversWithTypedAndDrawnNumbersBesideANumberingTogglerLoseAndRepeatNothing)
{
    db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = '0' WHERE ftypeid = 7"));
    const qint64 before = lastBillId();
    const QString set = setPath();
    // An administrator turning "单据编号可以修改" on and off, and lowering the last number in the
    // numbering window, while the others save.
    OtherProgram toggler([set](const OtherProgram::Say&) {
        const db::ConnectionPtr c = db::Connection::open(set);
        for (int round = 0;; ++round) {
            c->execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = 7"),
                       {round % 2 ? QStringLiteral("1") : QStringLiteral("0")});
            if (round % 3 == 0)
                c->execute(QStringLiteral("UPDATE tblMaxBillNo SET fbillno = CASE WHEN fbillno > 4 THEN fbillno - 4 ELSE 0 END "
                                          "WHERE fTypeId = 1"));
            ::usleep(3000);
        }
    });
    std::vector<std::unique_ptr<OtherProgram>> savers;
    for (int which = 0; which < 3; ++which)
        savers.push_back(saver(which, 30));
    const QList<QByteArray> told = toldUntilDone(savers);
    toggler.kill();

    QMap<qint64, QString> saved;
    QSet<qint64> deleted;
    int refused = 0;
    for (const QByteArray& line : told) {
        const QList<QByteArray> words = line.split(' ');
        if (words.at(0) == "saved") {
            EXPECT_FALSE(saved.contains(words.at(1).toLongLong())) << "one id given twice";
            saved.insert(words.at(1).toLongLong(), QString::fromUtf8(words.value(2)));
        } else if (words.at(0) == "deleted") {
            deleted << words.at(1).toLongLong();
        } else if (line == "refused 单据编号不能重复!") {
            ++refused;
        } else {
            ADD_FAILURE() << line.constData();
        }
    }
    EXPECT_EQ(saved.size() + refused, 90);
    QSet<qint64> kept;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        if (!deleted.contains(it.key())) {
            kept << it.key();
            EXPECT_EQ(storedBillNo(it.key()), it.value());
        }
    EXPECT_EQ(billsAfter(before), kept);
    EXPECT_EQ(repeatedNumbers(), QStringList());
    EXPECT_EQ(halfSaved(), 0);
    expectStockAgreesWithBills();
}

TEST_F(BillSaveRaceTest, TheLastUnitsOfAnItemGoOutOnceWhenTwoProgramsIssueThemAtOnce)
{
    constexpr int kItems = 12;
    QList<Line> stocked;
    for (int i = 0; i < kItems; ++i) {
        const qint64 item = 70 + i;
        const QString code = QStringLiteral("09%1").arg(i, 2, 10, QLatin1Char('0'));
        db().execute(QStringLiteral("INSERT INTO tblItem (fitemid, fnumber, fname, fitemclassid, fisdetail) VALUES (?, ?, '新货品', 3, 1)"),
                     {item, code});
        db().execute(QStringLiteral("INSERT INTO icitem (fitemid, fnumber, fname) VALUES (?, ?, '新货品')"), {item, code});
        stocked << Line{item, 3, 2};
    }
    ASSERT_TRUE(BillSaver(db(), layout()).insertBill(bill(stocked), context()).saved());

    const QString set = setPath();
    const QString gate = QDir(folder()).filePath(QStringLiteral("go"));
    SaveContext issue = context();
    issue.kind = 3;
    issue.stockSign = -1;
    issue.forbidsNegativeStock = true;
    std::vector<std::unique_ptr<OtherProgram>> issuers;
    for (int which = 0; which < 2; ++which)
        issuers.push_back(std::make_unique<OtherProgram>([set, gate, issue](const OtherProgram::Say& say) {
            const db::ConnectionPtr c = db::Connection::open(set);
            BillSaver saver(*c, BillLayout::read(*c, 3));
            say("ready");
            while (!QFileInfo::exists(gate))
                ::usleep(200);
            for (qint64 item = 70; item < 70 + kItems; ++item) {
                try {
                    const SaveResult r = saver.insertBill(bill({{item, 3, 2}}), issue);
                    if (r.saved())
                        say("issued " + QByteArray::number(item));
                    else if (r.shortages.size() == 1 && r.shortages.at(0).itemId == item && r.shortages.at(0).stockAfter == -3)
                        say("short " + QByteArray::number(item));
                    else
                        say("refused otherwise " + QByteArray::number(item));
                } catch (const std::exception& e) {
                    say(QByteArray("failed ") + e.what());
                }
            }
            say("done");
        }));
    for (const auto& issuer : issuers)
        ASSERT_EQ(issuer->next(), QByteArray("ready"));
    QFile go(gate);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    const QList<QByteArray> told = toldUntilDone(issuers);

    QMap<QByteArray, int> count;
    for (const QByteArray& line : told)
        ++count[line];
    for (qint64 item = 70; item < 70 + kItems; ++item) {
        EXPECT_EQ(count.value("issued " + QByteArray::number(item)), 1) << item;
        EXPECT_EQ(count.value("short " + QByteArray::number(item)), 1) << item;
        EXPECT_DOUBLE_EQ(StockPosting::current(db()).value(item).qty, 0) << item;
    }
    EXPECT_EQ(told.size(), 2 * kItems) << told.join('\n').constData();
    expectStockAgreesWithBills();
}

// On a server, new bills are written side by side: a save held with its lines written, before
// it took its id and number, keeps no other save of other goods waiting, and the number it was
// to take goes to the next bill once it is killed.
TEST_F(BillSaveRaceTest, ASaveHeldBeforeItsTurnKeepsNoOtherSaveWaiting)
{
    if (!testing_support::OwnServer::serverPass())
        GTEST_SKIP() << "a file has one writer at a time";
    const QString set = setPath();
    SaveContext held = context();
    OtherProgram other([set, held](const OtherProgram::Say& say) mutable {
        static const db::ConnectionPtr c = db::Connection::open(set);
        held.check = [say](db::Connection&, qint64, const QList<StockShortage>&) -> SaveQuestion {
            say("held");
            for (;;)
                ::pause();
        };
        BillSaver(*c, BillLayout::read(*c, 1)).insertBill(bill({{13, 5, 1}}), held);
    });
    ASSERT_EQ(other.next(), "held");
    QString serial;
    const QString first = billnumbering::getBillNo(db(), 1, QDate(2024, 5, 14), 0, false, serial);

    const SaveResult saved = BillSaver(db(), layout()).insertBill(bill({{21, 2, 1}}), context());
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(saved.billNo, first);
    other.kill();
    const SaveResult next = BillSaver(db(), layout()).insertBill(bill({{13, 5, 1}}), context());
    ASSERT_TRUE(next.saved());
    EXPECT_EQ(next.billId, saved.billId + 1);
    EXPECT_EQ(halfSaved(), 0);
    EXPECT_EQ(repeatedNumbers(), QStringList());
    expectStockAgreesWithBills();
}

TEST_F(BillSaveRaceTest, AProgramKilledWhileSavingLeavesEverySaveWholeOrAbsent)
{
    const qint64 before = lastBillId();
    QSet<qint64> saved;
    QSet<qint64> deleted;
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        const std::unique_ptr<OtherProgram> killed = saver(round % 3, 1000);
        // Killed after a few of its saves, most likely in the middle of the next one.
        for (int heard = 0; heard < round; ++heard) {
            const QList<QByteArray> words = killed->next().split(' ');
            ASSERT_TRUE(words.at(0) == "saved" || words.at(0) == "deleted") << words.join(' ').constData();
            (words.at(0) == "saved" ? saved : deleted) << words.at(1).toLongLong();
        }
        killed->kill();
        EXPECT_EQ(halfSaved(), 0);
        EXPECT_TRUE((saved - deleted).subtract(billsAfter(before)).isEmpty()) << "a save told done is there";
        EXPECT_EQ(repeatedNumbers(), QStringList());
        expectStockAgreesWithBills();
    }
    // Nothing the killed programs held keeps the next save out.
    EXPECT_TRUE(BillSaver(db(), layout()).insertBill(bill({{13, 1, 1}}), context()).saved());
    expectStockAgreesWithBills();
}

} // namespace
