// Bills of a server set checked, unchecked, cancelled, uncancelled and deleted through its
// functions, as a clerk's program does once logged in: the server tests the operator's right
// for the bill's kind, the bill's state, the closed period and the negative stock, sets the
// checker itself, whatever the program says, and moves the stock as the file's SQL does. The
// goods' initial stock goes through a function as well.
#include "billframe/store/BillActions.h"
#include "common/stockbooks/InitialStock.h"
#include "platform/db/DbError.h"
#include "tests/billframe/ServerClerkFixture.h"

namespace {

class ServerBillActionsTest : public ServerClerkFixture {
protected:
    // The program passes the administrator as the one logged in: the server takes its own.
    ActionResult run(BillAction action, qint64 bill)
    {
        return BillActions(*asClerk, inboundProfile().billKind(), 1).run(action, {bill});
    }

    // What an action writes: the bills' state, the stock, per warehouse too, and the numbers freed.
    static QList<QList<QVariantList>> written(db::Connection& c)
    {
        QList<QList<QVariantList>> tables;
        for (const char* sql : {"SELECT finterid, fstatus, fcancellation, fchecker FROM icstockbill ORDER BY finterid",
                                "SELECT fitemid, round(fqty, 6), round(famount, 6) FROM tblTimeStock ORDER BY fitemid",
                                "SELECT fitemid, fstockid, round(fqty, 6) FROM tblWarehouseStock ORDER BY fitemid, fstockid",
                                "SELECT ftypeid, finterid, fbillnumber FROM tblBillNoAdd ORDER BY ftypeid, finterid"})
            tables << c.query(QString::fromLatin1(sql)).rows();
        return tables;
    }

    QVariantList flags(qint64 bill)
    {
        return db().query(QStringLiteral("SELECT fstatus, fcancellation, fchecker FROM icstockbill WHERE finterid = ?"), {bill}).row(0);
    }
};

const QString kBill4 = QStringLiteral("编号为:RK2405070003");

// An operator with only the writing right (A01) or only the checking right (A02) of
// 采购入库单: the server refuses the other work and writes nothing.
TEST_F(ServerBillActionsTest, AnOperatorWithoutTheRightForTheWorkIsRefusedByTheServer)
{
    const auto refusal = [](const char* right) {
        return QStringLiteral("服务器拒绝了这项操作：操作员“仓管员”没有这项工作的权限（%1）。请管理员在“权限设置”中授予后再做。")
            .arg(QLatin1String(right));
    };
    logInWith({11});
    EXPECT_EQ(run(BillAction::Check, 4).message, refusal("A02"));
    EXPECT_EQ(flags(4), QVariantList({0, 0, 0}));

    db().execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ?"), {kStoreman});
    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, 12)"), {kStoreman});
    const auto before = written(db());
    for (BillAction action : {BillAction::Cancel, BillAction::Delete}) {
        const ActionResult result = run(action, 4);
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.message, refusal("A01"));
    }
    EXPECT_EQ(written(db()), before);
    EXPECT_TRUE(run(BillAction::Check, 4).done);
}

TEST_F(ServerBillActionsTest, TheCheckerIsTheOperatorTheServerKnowsAndEachStateIsTested)
{
    logInWith({11, 12});
    struct Case {
        BillAction action;
        const char* refusal;   // empty where done
        QVariantList after;
    };
    const QList<Case> cases = {
        {BillAction::Check, "", {1, 0, kStoreman}},
        {BillAction::Check, "的单据已经审核!操作不成功", {1, 0, kStoreman}},
        {BillAction::Uncheck, "", {0, 0, 0}},
        {BillAction::Uncheck, "的单据未审核!操作不成功", {0, 0, 0}},
    };
    for (const Case& k : cases) {
        const ActionResult result = run(k.action, 4);
        EXPECT_EQ(result.done, !*k.refusal) << k.refusal;
        if (*k.refusal)
            EXPECT_EQ(result.message, kBill4 + QString::fromUtf8(k.refusal));
        EXPECT_EQ(flags(4), k.after) << k.refusal;
    }
    db().execute(QStringLiteral("UPDATE icstockbill SET fcancellation = 1 WHERE finterid = 4"));
    EXPECT_EQ(run(BillAction::Check, 4).message, kBill4 + QStringLiteral("的单据已经作废!操作不成功"));
    EXPECT_EQ(flags(4), QVariantList({0, 1, 0}));
}

// May 2024 closed: the set's current period is June. Only a set that keeps all its kinds
// guards its closed periods so; checking changes no figure and is let through.
TEST_F(ServerBillActionsTest, ABillOfAClosedPeriodIsNotUnchecked)
{
    logInWith({12});
    for (const auto& [row, value] : {std::pair{1, "2024"}, {2, "1"}, {4, "2024"}, {5, "6"}})
        db().execute(QStringLiteral("UPDATE tblSystemInfo SET fvalue = ? WHERE ftypeid = ?"), {QString::fromLatin1(value), row});
    ASSERT_TRUE(run(BillAction::Check, 4).done);
    ASSERT_TRUE(run(BillAction::Uncheck, 4).done) << "a set without all its kinds";
    ASSERT_TRUE(run(BillAction::Check, 4).done);
    db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (47, '52')"));
    const ActionResult result = run(BillAction::Uncheck, 4);
    EXPECT_EQ(result.message, kBill4 + QStringLiteral("的单据：2024年第5期已经结账，该期间的单据不能反审核、作废、恢复或删除！\n如确需改动，请先反结账。"));
    EXPECT_EQ(flags(4), QVariantList({1, 0, kStoreman}));
}

// The same actions on the same bills, through the functions on the server and with the
// program's SQL on the file: every table they write ends up alike after each.
TEST_F(ServerBillActionsTest, TheFunctionsWriteWhatTheFilesSqlWritesForTheSameActions)
{
    logInWith({11, 12, 21, 22, kSeesCost});
    const db::ConnectionPtr file = fileBeside(QStringLiteral("0"));
    const BillProfile outbound{.kind = 3};
    const struct {
        BillAction action;
        int kind;
        QList<qint64> bills;
    } steps[] = {
        {BillAction::Cancel, 1, {4}},       {BillAction::Delete, 1, {5}},  {BillAction::Uncancel, 1, {4}},
        {BillAction::Cancel, 3, {9, 10}},   {BillAction::Check, 1, {7}},   {BillAction::Delete, 3, {6, 13}},
        {BillAction::Uncancel, 3, {11}},    {BillAction::Delete, 1, {4, 8}}, {BillAction::Uncheck, 1, {7}},
    };
    for (const auto& step : steps) {
        const BillKind& kind = step.kind == 1 ? inboundProfile().billKind() : outbound.billKind();
        const ActionResult onServer = BillActions(*asClerk, kind, kStoreman).run(step.action, step.bills);
        const ActionResult inFile = BillActions(*file, kind, kStoreman).run(step.action, step.bills);
        const std::string label = std::to_string(int(step.action)) + " of " + std::to_string(step.bills.first());
        ASSERT_TRUE(onServer.done) << label << onServer.message.toStdString();
        ASSERT_TRUE(inFile.done) << label << inFile.message.toStdString();
        EXPECT_EQ(written(*asClerk), written(*file)) << label;
    }
}

// Where the set forbids negative stock, an action that would take goods below zero is refused
// with the same items, in the company's stock and per warehouse, and moves nothing.
TEST_F(ServerBillActionsTest, ANegativeStockIsRefusedWithTheItemsTheFileNames)
{
    logInWith({11, kSeesCost});
    const db::ConnectionPtr file = fileBeside(QStringLiteral("1"));
    const auto before = written(*file);
    ASSERT_EQ(written(*asClerk), before);
    // The 采购入库单 of 2 May brought in what the 生产领料单 since have taken out.
    const ActionResult onServer = BillActions(*asClerk, inboundProfile().billKind(), kStoreman).run(BillAction::Delete, {1, 2});
    db().execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0 WHERE finterid IN (1, 2)"));
    file->execute(QStringLiteral("UPDATE icstockbill SET fstatus = 0 WHERE finterid IN (1, 2)"));
    EXPECT_EQ(onServer.message, QStringLiteral("编号为:RK2405020001的单据已经审核!操作不成功"));
    const ActionResult refused = BillActions(*asClerk, inboundProfile().billKind(), kStoreman).run(BillAction::Delete, {1, 2});
    const ActionResult inFile =
        BillActions(*file, inboundProfile().billKind(), kStoreman, BillActions::NegativeStock::Refused).run(BillAction::Delete, {1, 2});
    EXPECT_FALSE(refused.done);
    ASSERT_FALSE(inFile.shortages.isEmpty());
    ASSERT_EQ(refused.shortages.size(), inFile.shortages.size());
    for (qsizetype i = 0; i < inFile.shortages.size(); ++i) {
        const StockShortage& a = refused.shortages.at(i);
        const StockShortage& b = inFile.shortages.at(i);
        EXPECT_EQ(std::tuple(a.itemId, a.number, a.name, a.model, a.unit, a.warehouse), std::tuple(b.itemId, b.number, b.name, b.model, b.unit, b.warehouse));
        EXPECT_DOUBLE_EQ(a.billQty, b.billQty);
        EXPECT_DOUBLE_EQ(a.stockAfter, b.stockAfter);
    }
    EXPECT_EQ(written(*asClerk), written(*file));
}

// The same initial rows saved through the function on the server and with the program's SQL on
// the file: the initial rows, the stock and the quantities per warehouse end up alike. Without
// the right W03 the server refuses and writes nothing. Item 13, given in warehouse 53 and in
// none, keeps a row in each at its unit cost.
TEST_F(ServerBillActionsTest, InitialStockIsSavedByTheFunctionAsTheFilesSqlSavesIt)
{
    logInWith({11, kSeesCost});
    const db::ConnectionPtr file = fileBeside(QStringLiteral("0"));
    const QList<InitialStock::Row> rows = {
        {13, {}, {}, {}, {}, 100, 0.02, 2, QStringLiteral("期初"), 53},
        {14, {}, {}, {}, {}, 7.5, 3, 22.5, {}, 0},
        {13, {}, {}, {}, {}, 40, 0.05, 2, QStringLiteral("改后"), 0},
    };
    const QString initial = QStringLiteral("SELECT fitemid, fqty, fprice, famount, fmemory, fstockid FROM tblStockBal "
                                           "WHERE fyear IS NULL AND coalesce(ftypeid, 0) = 0 ORDER BY fitemid, coalesce(fstockid, 0)");
    const auto before = written(*asClerk);
    try {
        InitialStock::save(*asClerk, rows, 52);
        ADD_FAILURE() << "saved without W03";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("服务器拒绝了这项操作：操作员“仓管员”没有这项工作的权限（W03）。请管理员在“权限设置”中授予后再做。"));
    }
    EXPECT_EQ(written(*asClerk), before);

    db().execute(QStringLiteral("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeid) VALUES (?, 53)"), {kStoreman});
    InitialStock::save(*asClerk, rows, 52);
    InitialStock::save(*file, rows, 52);
    EXPECT_EQ(asClerk->query(initial).rows(), file->query(initial).rows());
    EXPECT_EQ(written(*asClerk), written(*file));
}

} // namespace
