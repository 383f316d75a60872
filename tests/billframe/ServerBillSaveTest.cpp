// Bills of a server set saved and changed through its functions, as a clerk's program does once
// logged in: the server tests the operator's right for the bill's kind, the bill's state, the
// closed period, the goods and the negative stock, numbers the bill, sets its maker and status
// itself whatever the program says, and writes the head, the lines, the stock and the stock per
// warehouse as the file's SQL does.
#include "billframe/store/BillSaver.h"
#include "common/BillKinds.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/DbError.h"
#include "tests/billframe/ServerClerkFixture.h"
#include "tests/support/UnboundClerks.h"

namespace {

constexpr int Inbound = 1, Outbound = 3, Sale = 4, Count = 5, Transfer = 9;
// The template's warehouses: 原料仓, the default, and 辅料仓.
constexpr qint64 Raw = 52, Aux = 53;
// The template's 生产部, which issues take goods to.
constexpr qint64 Production = 54;

class ServerBillSaveTest : public ServerClerkFixture {
protected:
    struct Line {
        qint64 item;
        double qty;
        double price;
        int entryId = 0;
    };
    // A bill of `kind` as its layout on `c` holds it, dated 14 May 2024: the head's lookups by
    // their columns (`head`), a note, and the lines.
    static BillData billOf(db::Connection& c, int kind, const QMap<QString, qint64>& head, const QList<Line>& lines, bool red = false)
    {
        const BillLayout layout = BillLayout::read(c, kind);
        BillData b;
        for (const HeaderField& field : layout.lookupFields) {
            const qint64 id = head.value(field.fieldName.toLower());
            b.lookupTexts << (id != 0 ? field.shortCaption() : QString());
            b.lookupIds << (id != 0 ? QString::number(id) : QString());
        }
        for (qsizetype i = 0; i < layout.textFields.size(); ++i)
            b.fieldTexts << QStringLiteral("备注");
        b.date = QDate(2024, 5, 14);
        b.red = red;
        for (const Line& l : lines) {
            BillLine line;
            line.gridRow = int(b.lines.size()) + 1;
            line.entryId = l.entryId;
            line.cells.insert(layout.columnOf(QStringLiteral("fitemid")), LineCell{QStringLiteral("code"), QString::number(l.item), 0});
            line.cells.insert(layout.columnOf(QStringLiteral("fqty")), LineCell{QString::number(l.qty, 'f', 2), QString(), l.qty});
            line.cells.insert(layout.columnOf(QStringLiteral("fprice")), LineCell{QString::number(l.price, 'f', 2), QString(), l.price});
            const double amount = l.qty * l.price;
            line.cells.insert(layout.columnOf(QStringLiteral("famount")), LineCell{QString::number(amount, 'f', 2), QString(), amount});
            b.lines << line;
        }
        return b;
    }

    // How a program saves a bill of `kind`, naming the operator `maker` (on a server set the
    // server takes the one logged in instead).
    static SaveContext contextOf(int kind, qint64 defaultStock, bool forbidsNegativeStock = false, qint64 maker = 1)
    {
        SaveContext c;
        c.kind = kind;
        c.userId = maker;
        c.year = 2024;
        c.period = 5;
        c.stockSign = billkinds::of(kind).stockSign;
        c.defaultStock = defaultStock;
        c.forbidsNegativeStock = forbidsNegativeStock;
        return c;
    }

    static SaveResult save(db::Connection& c, int kind, const BillData& bill, qint64 billId = 0, qint64 defaultStock = 0,
                           qint64 maker = 1)
    {
        BillSaver saver(c, BillLayout::read(c, kind));
        const SaveContext context = contextOf(kind, defaultStock, false, maker);
        return billId == 0 ? saver.insertBill(bill, context) : saver.updateBill(billId, bill, context);
    }

    // What a save writes: the heads, the lines, the stock, per warehouse too, and the numbering.
    static QList<QList<QVariantList>> written(db::Connection& c)
    {
        QList<QList<QVariantList>> tables;
        for (const char* sql :
             {"SELECT finterid, fbillno, fBillNumber, fdate, fyear, fperiod, ftrantype, fstatus, fcancellation, frob, fOperator, "
              "fchecker, fsupplyid, fdeptid, femperid, fcustomerid, fstockid1, fstockid2, fnote FROM icstockbill ORDER BY finterid",
              "SELECT finterid, fentryid, forderid, fitemid, round(fqty, 6), round(fprice, 6), round(famount, 6), fbatchno, fmemory "
              "FROM icstockbillentry ORDER BY finterid, fentryid",
              "SELECT fitemid, round(fqty, 6), round(famount, 6) FROM tblTimeStock ORDER BY fitemid",
              "SELECT fitemid, fstockid, round(fqty, 6) FROM tblWarehouseStock ORDER BY fitemid, fstockid",
              "SELECT fTypeId, fbillno FROM tblMaxBillNo ORDER BY fTypeId",
              "SELECT ftypeid, finterid, fbillnumber FROM tblBillNoAdd ORDER BY ftypeid, finterid",
              "SELECT ftablename, fmaxnum FROM tblMaxNum WHERE ftablename = 'ICStockBill'"})
            tables << c.query(QString::fromLatin1(sql)).rows();
        return tables;
    }

    double stockOf(qint64 item)
    {
        return db().scalar(QStringLiteral("SELECT round(fqty, 6) FROM tblTimeStock WHERE fitemid = ?"), {item}).toDouble();
    }

    void setParameter(int row, const QString& value)
    {
        db().execute(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid = ?"), {row});
        db().execute(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (?, ?)"), {row, value});
    }

    static QString refusalOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const db::DbError& e) {
            return e.message();
        }
        return {};
    }
};

// The same saves and changes of several kinds, on a set keeping all its kinds with 原料仓 as the
// default warehouse: through the functions on the server and with the program's SQL on the
// file, every table they write ends up alike after each, and the figures are those worked out.
TEST_F(ServerBillSaveTest, TheFunctionsWriteWhatTheFilesSqlWritesForTheSameBills)
{
    logInWith({11, 21, 31, 251, kSeesCost});
    const db::ConnectionPtr file = fileBeside(QStringLiteral("0"));
    ASSERT_EQ(written(*asClerk), written(*file));
    const StockPosting::Level item13 = StockPosting::current(db()).value(13);
    const StockPosting::Level item14 = StockPosting::current(db()).value(14);
    const StockPosting::Level item15 = StockPosting::current(db()).value(15);
    const WarehouseStock::Quantities places = WarehouseStock::current(db());

    struct Step {
        const char* what;
        int kind;
        int changes;   // the step whose bill it changes, 1-based; 0 for a new bill
        QMap<QString, qint64> head;
        QList<Line> lines;
        bool red = false;
    };
    const QList<Step> steps = {
        {"a receipt into the default warehouse", Inbound, 0, {{"fsupplyid", 43}}, {{13, 2, 3}}},
        {"an issue of two items", Outbound, 0, {{"fdeptid", Production}}, {{13, 5, 0.02}, {14, 1, 0.05}}},
        {"a count in 辅料仓", Count, 0, {{"fstockid1", Aux}}, {{14, 1, 0.05}}},
        {"a red receipt", Inbound, 0, {{"fsupplyid", 43}}, {{13, 1, 3}}, true},
        {"a transfer to 辅料仓", Transfer, 0, {{"fstockid1", Raw}, {"fstockid2", Aux}}, {{13, 3, 0.02}}},
        {"the receipt changed: its line kept with 4, a line added", Inbound, 1, {{"fsupplyid", 43}}, {{13, 4, 3, 1}, {15, 1, 0.1}}},
        {"the issue changed: from 辅料仓, 2 of one item", Outbound, 2, {{"fdeptid", Production}, {"fstockid1", Aux}},
         {{13, 2, 0.02, 1}}},
    };
    QList<qint64> ids;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const qint64 changed = step.changes == 0 ? 0 : ids.at(step.changes - 1);
        // A changed bill shows its number.
        const QString number = changed == 0 ? QString() : storedBillNo(changed);
        BillData onScreen = billOf(*asClerk, step.kind, step.head, step.lines, step.red);
        onScreen.numberText = number;
        const SaveResult onServer = save(*asClerk, step.kind, onScreen, changed, Raw);
        onScreen = billOf(*file, step.kind, step.head, step.lines, step.red);
        onScreen.numberText = number;
        const SaveResult inFile = save(*file, step.kind, onScreen, changed, Raw, kStoreman);
        ASSERT_TRUE(onServer.saved()) << (onServer.refusal ? onServer.refusal->text.toStdString() : "");
        ASSERT_TRUE(inFile.saved());
        EXPECT_EQ(std::tuple(onServer.billId, onServer.serial, onServer.billNo, onServer.entryIds),
                  std::tuple(inFile.billId, inFile.serial, inFile.billNo, inFile.entryIds));
        EXPECT_EQ(written(*asClerk), written(*file));
        ids << onServer.billId;
    }

    // Worked out: the numbers follow the template's last ones (receipts 9, issues 9, counts 2).
    const QStringList numbers = {QStringLiteral("RK2405140010"), QStringLiteral("LL2405140010"), QStringLiteral("PD2405140003"),
                                 QStringLiteral("RK2405140011"), QStringLiteral("DB2405140001")};
    for (qsizetype i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(storedBillNo(ids.at(i)), numbers.at(i));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fstatus, fchecker, fOperator, frob FROM icstockbill WHERE finterid = ?"), {ids.at(3)}).row(0),
              QVariantList({0, 0, kStoreman, 1}));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fentryid, fitemid, fqty FROM icstockbillentry WHERE finterid = ? ORDER BY forderid"),
                         {ids.at(0)}).rows(),
              QList<QVariantList>({{1, 13, 4.0}, {2, 15, 1.0}}));
    // Item 13: +4 received, -2 issued, -1 by the red receipt; the transfer moves none of it.
    // Item 14: the count's +1, its issue gone with the change. Item 15: +1.
    const QMap<qint64, StockPosting::Level> after = StockPosting::current(db());
    EXPECT_DOUBLE_EQ(after.value(13).qty, item13.qty + 1);
    EXPECT_NEAR(after.value(13).amount, item13.amount + 12 - 0.04 - 3, 1e-9);
    EXPECT_DOUBLE_EQ(after.value(14).qty, item14.qty + 1);
    EXPECT_DOUBLE_EQ(after.value(15).qty, item15.qty + 1);
    // 原料仓: 13 +4 -1 -3; 辅料仓: 13 +3 -2, 14 +1.
    const WarehouseStock::Quantities placesAfter = WarehouseStock::current(db());
    EXPECT_DOUBLE_EQ(placesAfter.value({13, Raw}), places.value({13, Raw}) + 0);
    EXPECT_DOUBLE_EQ(placesAfter.value({13, Aux}), places.value({13, Aux}) + 1);
    EXPECT_DOUBLE_EQ(placesAfter.value({14, Raw}), places.value({14, Raw}));
    EXPECT_DOUBLE_EQ(placesAfter.value({14, Aux}), places.value({14, Aux}) + 1);
    EXPECT_DOUBLE_EQ(placesAfter.value({15, Raw}), places.value({15, Raw}) + 1);
}

// A sale's 销售单价 finer than a cent (a set keeping four places for prices), saved and then
// changed: the server keeps the price as the program sent it, as the file does, both times.
TEST_F(ServerBillSaveTest, ASaleKeepsItsSellingPriceAsSentWhenSavedAndWhenChanged)
{
    logInWith({181, kSeesCost});
    const db::ConnectionPtr file = fileBeside(QStringLiteral("0"));
    constexpr qint64 Customer = 48;
    constexpr double Price = 12.3456;
    const auto sale = [&](db::Connection& c, double qty, int entry) {
        BillData b = billOf(c, Sale, {{"fcustomerid", Customer}}, {{13, qty, 0.02, entry}});
        const int column = BillLayout::read(c, Sale).columnOf(QStringLiteral("fsaleprice"));
        EXPECT_GT(column, 0) << "the sale's layout has its 销售单价";
        b.lines.first().cells.insert(column, LineCell{QString::number(Price, 'f', 4), QString(), Price});
        return b;
    };
    const auto prices = [](db::Connection& c, qint64 bill) {
        return c.query(QStringLiteral("SELECT fentryid, round(fqty, 6), round(fsaleprice, 6) FROM icstockbillentry WHERE finterid = ? "
                                      "ORDER BY fentryid"),
                       {bill})
            .rows();
    };
    const SaveResult onServer = save(*asClerk, Sale, sale(*asClerk, 2, 0), 0, Raw);
    const SaveResult inFile = save(*file, Sale, sale(*file, 2, 0), 0, Raw, kStoreman);
    ASSERT_TRUE(onServer.saved()) << (onServer.refusal ? onServer.refusal->text.toStdString() : "");
    ASSERT_TRUE(inFile.saved());
    EXPECT_EQ(prices(db(), onServer.billId), QList<QVariantList>({{1, 2.0, Price}}));
    EXPECT_EQ(prices(*file, inFile.billId), QList<QVariantList>({{1, 2.0, Price}}));

    BillData changed = sale(*asClerk, 3, 1);
    changed.numberText = storedBillNo(onServer.billId);
    ASSERT_TRUE(save(*asClerk, Sale, changed, onServer.billId, Raw).saved());
    changed = sale(*file, 3, 1);
    changed.numberText = storedBillNo(onServer.billId);
    ASSERT_TRUE(save(*file, Sale, changed, inFile.billId, Raw, kStoreman).saved());
    EXPECT_EQ(prices(db(), onServer.billId), QList<QVariantList>({{1, 3.0, Price}}));
    EXPECT_EQ(prices(*file, inFile.billId), QList<QVariantList>({{1, 3.0, Price}}));
}

// What the server refuses, each with its reason in the operator's words, writing nothing.
TEST_F(ServerBillSaveTest, TheServerRefusesWhatTheOperatorOrTheBillMayNotDo)
{
    logInWith({11, 251});
    const BillData receipt = billOf(*asClerk, Inbound, {{"fsupplyid", 43}}, {{13, 2, 3}});
    const auto before = written(db());

    const struct {
        int kind;
        QMap<QString, qint64> head;
        qint64 item;
        double qty;
        const char* note;
        const char* refusal;
    } refused[] = {
        {Outbound, {{"fdeptid", Production}}, 13, 1, "备注", "操作员“仓管员”没有这项工作的权限（B01）。请管理员在“权限设置”中授予后再做。"},
        {Inbound, {{"fsupplyid", 43}}, 99999, 1, "备注", "第1条明细的货品（内码 99999）在账套中不存在，可能已被删除。请重新选择这一行的货品后再保存。"},
        {Inbound, {{"fsupplyid", 43}}, 13, 0, "备注", "第1条明细的数量不能为空或为零。请填写数量后再保存。"},
        {Inbound, {{"fsupplyid", 43}}, 13, 1, " ", "备注不能为空。请填写后再保存。"},
        {Transfer, {{"fstockid1", Raw}, {"fstockid2", Raw}}, 13, 1, "备注", "调出和调入不能是同一个仓库。请另选一个仓库后再保存。"},
    };
    // The receipt's note made a field to fill in; the bill below leaves it empty.
    db().execute(QStringLiteral("UPDATE tblBillInfo SET fcannull = 0 WHERE ftypeid = 1 AND ffieldname = 'fnote'"));
    for (const auto& r : refused) {
        // The program checks the two warehouses itself, by their ids as typed: "052" passes it, as
        // another client's call would, and names 52 all the same.
        BillData bill = billOf(*asClerk, r.kind, r.head, {{r.item, r.qty, 0}});
        if (r.kind == Transfer)
            bill.lookupIds[1] = QStringLiteral("052");
        bill.fieldTexts.fill(QString::fromUtf8(r.note));
        EXPECT_EQ(refusalOf([&] { save(*asClerk, r.kind, bill); }),
                  QStringLiteral("服务器拒绝了这项操作：") + QString::fromUtf8(r.refusal));
    }
    // Bill 1, a receipt, is checked.
    const SaveResult checked = save(*asClerk, Inbound, receipt, 1);
    ASSERT_TRUE(checked.refusal);
    EXPECT_EQ(checked.refusal->text, QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    EXPECT_EQ(written(db()), before);

    // May 2024 closed, in a set that keeps all its kinds: neither a new bill of 14 May nor a
    // change of bill 4 is saved.
    for (const auto& [row, value] : {std::pair{1, "2024"}, {2, "1"}, {4, "2024"}, {5, "6"}, {47, "52"}})
        setParameter(row, QString::fromLatin1(value));
    const auto closed = written(db());
    for (const qint64 bill : {qint64(0), qint64(4)}) {
        const SaveResult result = save(*asClerk, Inbound, receipt, bill, Raw);
        ASSERT_TRUE(result.refusal) << bill;
        EXPECT_EQ(result.refusal->text,
                  QStringLiteral("2024年第5期已经结账，不能保存日期在该期间的单据！\n请把单据日期改在以后的期间，或先反结账。"));
    }
    EXPECT_EQ(written(db()), closed);
}

// The set forbids negative stock (a new set's default): an issue taking item 13 below zero is
// refused with the item, and nothing is written. Allowed, the program's question is asked with
// the item, and a yes saves it.
TEST_F(ServerBillSaveTest, NegativeStockIsRefusedOrAskedAboutAsTheSetSays)
{
    logInWith({11, 21});
    const double stock = stockOf(13);
    const BillData issue = billOf(*asClerk, Outbound, {{"fdeptid", Production}}, {{13, stock + 5, 0}});
    BillSaver saver(*asClerk, BillLayout::read(*asClerk, Outbound));
    const auto before = written(db());

    setParameter(42, QStringLiteral("1"));
    const SaveResult refused = saver.insertBill(issue, contextOf(Outbound, 0, true));
    ASSERT_EQ(refused.shortages.size(), 1);
    EXPECT_EQ(refused.shortages.first().itemId, 13);
    EXPECT_DOUBLE_EQ(refused.shortages.first().billQty, stock + 5);
    EXPECT_DOUBLE_EQ(refused.shortages.first().stockAfter, -5);
    // Whatever the program says of the set's rule.
    EXPECT_FALSE(saver.insertBill(issue, contextOf(Outbound, 0, false)).saved());
    EXPECT_EQ(written(db()), before);
    // A red receipt takes its goods out as an issue does.
    BillSaver receipts(*asClerk, BillLayout::read(*asClerk, Inbound));
    const SaveResult red =
        receipts.insertBill(billOf(*asClerk, Inbound, {{"fsupplyid", 43}}, {{13, stock + 5, 0}}, true), contextOf(Inbound, 0, true));
    ASSERT_EQ(red.shortages.size(), 1);
    EXPECT_DOUBLE_EQ(red.shortages.first().stockAfter, -5);
    EXPECT_EQ(written(db()), before);

    setParameter(42, QStringLiteral("0"));
    QList<StockShortage> asked;
    bool answer = false;
    SaveContext context = contextOf(Outbound, 0);
    context.check = [&](db::Connection&, qint64, const QList<StockShortage>& items) -> SaveQuestion {
        asked = items;
        return [&answer] { return answer; };
    };
    EXPECT_FALSE(BillSaver::confirmed([&](const SaveContext& c) { return saver.insertBill(issue, c); }, context).saved());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().number, QStringLiteral("0101"));
    EXPECT_DOUBLE_EQ(asked.first().stockAfter, -5);
    EXPECT_DOUBLE_EQ(stockOf(13), stock);
    answer = true;
    EXPECT_TRUE(BillSaver::confirmed([&](const SaveContext& c) { return saver.insertBill(issue, c); }, context).saved());
    EXPECT_DOUBLE_EQ(stockOf(13), -5);
}

// The status, the checker, the maker, the number and the period a caller sends are not taken,
// whether the program or another client sends them: the server sets them.
TEST_F(ServerBillSaveTest, TheServerSetsTheStatusTheCheckerAndTheMakerItself)
{
    logInWith({11});
    const QString forged = QStringLiteral(R"({"fsupplyid": 43, "fstatus": 1, "fchecker": 1, "fOperator": 1, "fbillno": "X1",
                                              "fyear": 1999, "fcancellation": 1, "ftrantype": 3})");
    // Sent as a clerk's own client would send it, in a transaction of its own.
    const auto called = [&](const QString& sql, const QVariantList& params) {
        db::Transaction tx(*asClerk);
        const db::Recordset answer = asClerk->query(sql, params);
        tx.commit();
        return answer;
    };
    const db::Recordset saved =
        called(QStringLiteral("SELECT reason, finterid FROM api.save_bill(1, '2024-05-14', false, '', CAST(? AS jsonb), "
                              "CAST('[{\"fitemid\": 13, \"fqty\": 1, \"finterid\": 4}]' AS jsonb), '', 0)"),
               {forged});
    ASSERT_EQ(saved.row(0).value(0).toInt(), 0);
    const qint64 bill = saved.row(0).value(1).toLongLong();
    const QString stored = QStringLiteral("SELECT fstatus, fchecker, fOperator, fbillno, fyear, fcancellation, ftrantype, fsupplyid "
                                          "FROM icstockbill WHERE finterid = ?");
    const QVariantList expected = {0, 0, kStoreman, QStringLiteral("RK2405140010"), 2024, 0, 1, 43};
    EXPECT_EQ(db().query(stored, {bill}).row(0), expected);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE finterid = ?"), {bill}).toInt(), 1);

    called(QStringLiteral("SELECT reason FROM api.change_bill(?, '2024-05-15', '', CAST(? AS jsonb), "
                          "CAST('[{\"fitemid\": 13, \"fqty\": 2}]' AS jsonb), CAST('[]' AS jsonb), 0)"),
           {bill, forged});
    EXPECT_EQ(db().query(stored, {bill}).row(0), expected);
    // A column the bill tables lack is refused, named.
    const QString unknown = refusalOf([&] {
        called(QStringLiteral("SELECT reason FROM api.save_bill(1, '2024-05-14', false, '', CAST('{\"fpassword\": 1}' AS jsonb), "
                              "CAST('[{\"fitemid\": 13}]' AS jsonb), '', 0)"),
               {});
    });
    EXPECT_TRUE(unknown.contains(QStringLiteral("服务器拒绝了这项操作：icstockbill 中没有字段 fpassword"))) << unknown.toStdString();
}

// Fields an operator added to the bill tables (a layout's own) are written as the caller sends
// them, head and lines alike, by the columns' names in any case.
// A clerk at psql who names the bill's columns himself, in a setting he sets or in a table of his
// session under the name the functions keep them in, names no checks: a NaN and a figure past
// 10^15 are still refused, and a table the functions did not make refuses the save, writing
// nothing either way.
TEST_F(ServerBillSaveTest, ColumnsACallerNamesHimselfLetNoFigureThrough)
{
    logInWith({11});
    const auto before = written(db());
    const QString call = QStringLiteral(
        "SELECT reason FROM api.save_bill(1, '2024-05-14', false, '', CAST('{\"fsupplyid\": 43}' AS jsonb), "
        "CAST('[{\"fitemid\": 13, \"fqty\": \"NaN\", \"famount\": 1e300}]' AS jsonb), '', 0)");
    const auto refusalOfCall = [&] {
        return refusalOf([&] {
            db::Transaction tx(*asClerk);
            asClerk->query(call);
            tx.commit();
        });
    };
    // The columns as the functions once kept them in a setting, with no columns of figures.
    asClerk->query(QStringLiteral(
        "SELECT set_config('pelvan.bill_columns', 'api.bill_columns'::regtype::oid || '/' || string_agg(c.oid || ':' || c.xmin || ':' "
        "|| c.relnatts || ':' || coalesce((SELECT string_agg(d.xmin || '.' || d.adnum, ',') FROM pg_attrdef AS d WHERE d.adrelid = c.oid), ''), "
        "';' ORDER BY c.oid) || '|' || ROW('{}'::jsonb, '{}'::jsonb, ARRAY['fsupplyid'], ARRAY['fitemid', 'fqty', 'famount'], "
        "'{}'::jsonb, '{}'::jsonb)::api.bill_columns::text, false) FROM pg_class AS c "
        "WHERE c.oid IN ('icstockbill'::regclass, 'icstockbillentry'::regclass)"));
    const QString unfit = refusalOfCall();
    EXPECT_TRUE(unfit.contains(QStringLiteral("服务器拒绝了这项操作：第1条明细的 famount不是本程序能保存的数"))) << unfit.toStdString();
    asClerk->execute(QStringLiteral("DISCARD TEMP"));
    storeman->logInOn(*asClerk);
    // Where the clerks may make temporary tables, one of their own is not taken for the functions'.
    const testing_support::UnboundClerks unbound(setPath());
    asClerk->execute(QStringLiteral("CREATE TEMPORARY TABLE api_bill_columns (shape text, head jsonb, line jsonb, head_names text[], "
                                    "line_names text[], head_figures jsonb, line_figures jsonb)"));
    const QString foreign = refusalOfCall();
    EXPECT_TRUE(foreign.contains(QStringLiteral("服务器拒绝了这项操作：本次连接的单据字段表不是本程序建的。请重新登陆账套后再做。")))
        << foreign.toStdString();
    EXPECT_EQ(written(db()), before);
}

// Freed running numbers taken again, one a stored bill carries passed over, and a typed number a
// freed entry gives: the functions take the numbers, move the counter and drop the freed entries
// as the file's SQL does. Worked out: the receipts' counter stands at 9 and the pattern gives
// RK240514 and four digits, so the first drawn number is 0010; freed 10 is then carried and
// passed over, 11 taken, both dropped, the counter left at 10; the next draw passes 11, carried
// now, and takes 12; a typed RK2405140020 takes the freed 20 and leaves the counter at 12.
TEST_F(ServerBillSaveTest, FreedNumbersAreTakenAndDroppedAsTheFilesSqlDoes)
{
    logInWith({11, kSeesCost});
    const db::ConnectionPtr file = fileBeside(QStringLiteral("0"));
    const auto onBoth = [&](const QString& sql) {
        for (db::Connection* c : {file.get(), &db()})
            c->execute(sql);
    };
    struct Step {
        const char* what;
        const char* freed;    // the freed entries put in first, or none
        bool reuse;
        const char* typed;    // the number typed, or none where drawn
        const char* serial;
        const char* billNo;
        int counter;
    };
    const QList<Step> steps = {
        {"drawn, freed numbers not reused", "", false, "", "0010", "RK2405140010", 10},
        {"freed 10 carried, 11 taken", "(1, 10, 'RK2405140010'), (1, 11, 'RK2405140011')", true, "", "0011", "RK2405140011", 10},
        {"none freed: 11 carried, 12 drawn", "", true, "", "0012", "RK2405140012", 12},
        {"typed on freed 20", "(1, 20, 'RK2405140020')", false, "RK2405140020", "0020", "RK2405140020", 12},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QString typed = QString::fromLatin1(step.typed);
        if (*step.freed != 0)
            onBoth(QStringLiteral("INSERT INTO tblBillNoAdd (ftypeid, finterid, fbillnumber) VALUES %1").arg(QLatin1String(step.freed)));
        onBoth(QStringLiteral("DELETE FROM tblSystemInfo WHERE ftypeid IN (7, 19)"));
        onBoth(QStringLiteral("INSERT INTO tblSystemInfo (ftypeid, fvalue) VALUES (7, '%1'), (19, '%2')")
                   .arg(typed.isEmpty() ? 0 : 1)
                   .arg(step.reuse ? 1 : 0));
        SaveResult saved[2];
        for (int at = 0; at < 2; ++at) {
            db::Connection& c = at == 0 ? *asClerk : *file;
            BillData bill = billOf(c, Inbound, {{"fsupplyid", 43}}, {{13, 1, 2}});
            bill.numberText = typed;
            SaveContext context = contextOf(Inbound, Raw, false, at == 0 ? 1 : kStoreman);
            context.reuseFreed = step.reuse;
            context.typedNumbers = !typed.isEmpty();
            saved[at] = BillSaver(c, BillLayout::read(c, Inbound)).insertBill(bill, context);
            ASSERT_TRUE(saved[at].saved()) << (saved[at].refusal ? saved[at].refusal->text.toStdString() : "");
        }
        EXPECT_EQ(std::tuple(saved[0].serial, saved[0].billNo), std::tuple(QString::fromLatin1(step.serial), QString::fromLatin1(step.billNo)));
        EXPECT_EQ(std::tuple(saved[0].billId, saved[0].serial, saved[0].billNo), std::tuple(saved[1].billId, saved[1].serial, saved[1].billNo));
        EXPECT_EQ(storedBillNo(saved[0].billId), QString::fromLatin1(step.billNo));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fbillno FROM tblMaxBillNo WHERE fTypeId = 1")).toInt(), step.counter);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblBillNoAdd WHERE ftypeid = 1")).toInt(), 0);
        EXPECT_EQ(written(*asClerk), written(*file));
    }
}

TEST_F(ServerBillSaveTest, FieldsAddedToTheBillTablesAreWritten)
{
    logInWith({11});
    db().execute(QStringLiteral("ALTER TABLE icstockbill ADD COLUMN fhead1 TEXT DEFAULT ''"));
    db().execute(QStringLiteral("ALTER TABLE icstockbillentry ADD COLUMN fline1 REAL DEFAULT 0"));
    db::Transaction tx(*asClerk);
    const db::Recordset saved = asClerk->query(
        QStringLiteral("SELECT reason, finterid FROM api.save_bill(1, '2024-05-14', false, '', "
                       "CAST('{\"fsupplyid\": 43, \"FHead1\": \"批号A\"}' AS jsonb), "
                       "CAST('[{\"fitemid\": 13, \"fqty\": 1, \"fLine1\": 2.5}, {\"fitemid\": 14, \"fqty\": 2, \"FLINE1\": 0}]' AS jsonb), '', 0)"));
    tx.commit();
    ASSERT_EQ(saved.row(0).value(0).toInt(), 0);
    const qint64 bill = saved.row(0).value(1).toLongLong();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fhead1 FROM icstockbill WHERE finterid = ?"), {bill}).toString(), QStringLiteral("批号A"));
    EXPECT_EQ(db().query(QStringLiteral("SELECT fitemid, fline1 FROM icstockbillentry WHERE finterid = ? ORDER BY forderid"), {bill}).rows(),
              QList<QVariantList>({{13, 2.5}, {14, 0.0}}));
}

} // namespace
