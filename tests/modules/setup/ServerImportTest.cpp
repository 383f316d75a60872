// The import of basic data from a sheet into a server set, as an administrator's program does it
// once logged in, on a clerks' role that may not write the tables it fills: the rows go to the
// set's function a batch at a time, counted on the wire, and the set ends with the rows, the
// initial stock and the current stock the same import leaves in a file, with the same rows
// refused for the same reasons; the owner of the set's database imports the same way. An
// operator who is no administrator is refused.
#include "bench/LatencyRelay.h"
#include "modules/setup/BasicDataImport.h"
#include "platform/db/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include "tests/support/ClerkTwinFixture.h"
#include "tests/support/RowErrorPrinter.h"


namespace {

using Mode = BasicDataImport::Mode;

constexpr int kY20 = 61;
constexpr int kGenerated = 300;

// Goods sheets in the export's column order.
const QStringList kHeadings{QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"),
                            QStringLiteral("规格型号"), QStringLiteral("计量单位"), QStringLiteral("最低库存"), QStringLiteral("最高库存"),
                            QStringLiteral("采购单价"), QStringLiteral("销售单价"), QStringLiteral("期初数量"), QStringLiteral("期初金额")};

QStringList goods(const QString& code, const QString& name, const QString& flag, const QString& parent, const QString& unit = {},
                  const QString& qty = {}, const QString& amount = {}, const QString& price = {})
{
    return {code, name, flag, parent, QStringLiteral("型号") + code, unit, QString(), QString(), price, QString(), qty, amount};
}

// Rows each of which a naive import gets wrong in its own way (codes and names match whatever
// their case, a name holds what JSON writes escaped), then a category of a few hundred goods
// with their initial stock.
sheet::SheetTable firstSheet()
{
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow(kHeadings);
    for (const QStringList& row : QList<QStringList>{
             goods(QStringLiteral("90"), QStringLiteral("新分类"), QStringLiteral(" 是 "), QString()),
             goods(QStringLiteral("9001"), QStringLiteral("新货"), QString(), QStringLiteral("新分类"), QStringLiteral("个"), QStringLiteral("5"),
                   QStringLiteral("1.5"), QStringLiteral("0.333")),
             goods(QStringLiteral("9002"), QStringLiteral("桶装"), QString(), QStringLiteral("新分类"), QStringLiteral("桶"), QStringLiteral("1")),
             goods(QStringLiteral("0101"), QStringLiteral("重复"), QString(), QString()),
             goods(QStringLiteral("9001"), QStringLiteral("表内重复"), QString(), QString()),
             goods(QStringLiteral("01"), QStringLiteral("分类的代码"), QString(), QString()),
             goods(QStringLiteral("9003"), QStringLiteral("文字数量"), QString(), QString(), QString(), QStringLiteral("五个")),
             goods(QString(), QStringLiteral("无代码"), QString(), QString()),
             goods(QStringLiteral("9004"), QStringLiteral("空数量"), QString(), QStringLiteral("不存在的分类")),
             goods(QStringLiteral("9006"), QStringLiteral("引号'%\""), QString(), QStringLiteral("电子元件")),
             goods(QStringLiteral("91"), QStringLiteral("电子元件"), QStringLiteral("是"), QString()),
             goods(QStringLiteral("92"), QStringLiteral("批量"), QStringLiteral("是"), QString()),
             goods(QStringLiteral("X9"), QStringLiteral("大写代码"), QString(), QString()),
             goods(QStringLiteral("x9"), QStringLiteral("小写代码"), QString(), QString()),
             goods(QStringLiteral("93"), QStringLiteral("Tools"), QStringLiteral("是"), QString()),
             goods(QStringLiteral("9300"), QStringLiteral("扳手"), QString(), QStringLiteral("tools")),
             goods(QStringLiteral("9007"), QStringLiteral("换行\n制表\t斜杠\\控制\x01符号😀\"尾"), QString(), QString(),
                   QStringLiteral("个"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.5")),
         })
        table.appendRow(row);
    for (int i = 1; i <= kGenerated; ++i)
        table.appendRow(goods(QStringLiteral("8%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("批量货%1").arg(i), QString(),
                              QStringLiteral("批量"), i % 3 == 0 ? QStringLiteral("千克") : QStringLiteral("个"),
                              QString::number(i % 7), QString::number(i * 1.25, 'f', 2)));
    return table;
}

// 1,234 goods and a category among them, refused rows on both sides of a batch's end and among
// rows that go in together: codes met before in the sheet or in the set, a text where a figure
// goes.
sheet::SheetTable severalBatches()
{
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow(kHeadings);
    for (int i = 1; i <= 1234; ++i) {
        const QString code = i % 250 == 0 ? QStringLiteral("7%1").arg(i - 1, 4, 10, QLatin1Char('0'))   // the row before's
                             : i == 499  ? QStringLiteral("0101")                                      // a stored good's
                                         : QStringLiteral("7%1").arg(i, 4, 10, QLatin1Char('0'));
        if (i == 700)
            table.appendRow(goods(QStringLiteral("97"), QStringLiteral("中途的分类"), QStringLiteral("是"), QString()));
        table.appendRow(goods(code, QStringLiteral("分批货%1").arg(i), QString(), i > 700 ? QStringLiteral("中途的分类") : QString(),
                              QStringLiteral("个"), i == 501 ? QStringLiteral("许多") : QString::number(i % 5),
                              QString::number(i % 9 * 0.5)));
    }
    return table;
}

// Replacing: every tenth generated good with a new name and stock, the new category in place
// (it keeps what lies under it), a good whose code a category has, and one new good.
sheet::SheetTable secondSheet()
{
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow(kHeadings);
    table.appendRow(goods(QStringLiteral("90B"), QStringLiteral("新分类"), QStringLiteral("是"), QString()));
    for (int i = 10; i <= kGenerated; i += 10)
        table.appendRow(goods(QStringLiteral("8%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("改名%1").arg(i), QString(),
                              QStringLiteral("新分类"), QStringLiteral("个"), QStringLiteral("2"), QStringLiteral("3")));
    table.appendRow(goods(QStringLiteral("92"), QStringLiteral("代码是分类的"), QString(), QString()));
    table.appendRow(goods(QStringLiteral("9100"), QStringLiteral("又一个"), QString(), QStringLiteral("电子元件"), QStringLiteral("个")));
    return table;
}

class ServerImportTest : public testing_support::ClerkTwinFixture {
protected:
    ServerImportTest() : ClerkTwinFixture({QStringLiteral("tblitem"), QStringLiteral("icitem"), QStringLiteral("tblmaxnum"), QStringLiteral("tblstockbal"),
                                            QStringLiteral("tbltimestock"), QStringLiteral("tblwarehousestock")}) {}

    // Imports `table` into the goods of the set of `c` as the wizard does; `trips`, where given,
    // counts the exchanges of the run on `relay`, after the class's fields and options are read.
    static BasicDataImport::Result import(db::Connection& c, const sheet::SheetTable& table, Mode mode,
                                          const LatencyRelay* relay = nullptr, long* trips = nullptr,
                                          const BasicDataImport::Progress& progress = {})
    {
        const basedata::ItemClass goodsClass = *basedata::ItemClass::load(c, basedata::ItemClass::Goods);
        QList<int> columns;
        for (int col = 0; col < table.columnCount(); ++col)
            columns << col;
        const QList<ExchangeField> fields = exchangefields::forImport(c, goodsClass);
        BasicDataImport importing(c, goodsClass, fields, mode);
        const long before = relay ? relay->roundTrips() : 0;
        const BasicDataImport::Result result = importing.run(table, BasicDataImport::positional(columns, int(fields.size())), progress);
        EXPECT_EQ(importing.savedRows(), result.correct);
        if (trips)
            *trips = relay->roundTrips() - before;
        return result;
    }

    // The clerk made an administrator, logged in on a connection through `relay`; none where
    // it cannot be opened.
    db::ConnectionPtr administratorThrough(const LatencyRelay& relay)
    {
        db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
        QString error;
        const db::ConnectionPtr far = db::Connection::open(relay.route(clerk->set()), &error);
        EXPECT_TRUE(far) << error.toStdString();
        if (far)
            clerk->logInOn(*far);
        return far;
    }

    // The goods, their initial and current stock and the id counter, a line each.
    static std::string written(db::Connection& c)
    {
        QStringList lines;
        for (const char* sql : {"SELECT * FROM tblItem WHERE fitemclassid = 3 ORDER BY fitemid",
                                "SELECT * FROM icitem ORDER BY fitemid",
                                "SELECT fitemid, round(fqty, 6), round(fprice, 6), round(famount, 6), fmemory, fstockid FROM tblStockBal "
                                "WHERE fyear IS NULL ORDER BY fitemid, fqty",
                                "SELECT fitemid, round(fqty, 6), round(famount, 6) FROM tblTimeStock ORDER BY fitemid",
                                "SELECT * FROM tblMaxNum WHERE ftablename = 'tblItem'"}) {
            for (const QVariantList& row : c.query(QString::fromLatin1(sql)).rows()) {
                QStringList cells;
                for (const QVariant& cell : row)
                    cells << (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
                lines << cells.join(QLatin1Char('|'));
            }
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

};

TEST_F(ServerImportTest, AnAdministratorsImportStoresWhatTheFileStoresInAFewExchanges)
{
    LatencyRelay relay(setPath());
    const db::ConnectionPtr far = administratorThrough(relay);
    ASSERT_TRUE(far);
    ASSERT_EQ(written(*far), written(*file));

    for (const auto& [what, table, mode] : {std::tuple{"appending", firstSheet(), Mode::Append},
                                            std::tuple{"replacing", secondSheet(), Mode::Overwrite}}) {
        const BasicDataImport::Result inFile = import(*file, table, mode);
        long trips = 0;
        const BasicDataImport::Result onServer = import(*far, table, mode, &relay, &trips);
        // Each unit named looked up once (个, 千克 and 桶, which the set lacks), each statement
        // prepared once, and every row in one call that commits.
        EXPECT_LE(trips, 6) << what;
        EXPECT_EQ(onServer.rows, inFile.rows) << what;
        EXPECT_EQ(onServer.correct, inFile.correct) << what;
        EXPECT_EQ(onServer.failed, inFile.failed) << what;
        EXPECT_EQ(onServer.errors, inFile.errors) << what;
        EXPECT_EQ(written(*far), written(*file)) << what;
    }
    EXPECT_EQ(far->scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fname LIKE '批量货%'")).toInt(), kGenerated * 9 / 10);
    EXPECT_EQ(far->scalar(QStringLiteral("SELECT p.fname FROM tblItem AS t JOIN tblItem AS p ON p.fitemid = t.fparentid "
                                         "WHERE t.fnumber = '9300'")).toString(), QStringLiteral("Tools"));
    EXPECT_EQ(far->scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fnumber = 'x9'")).toInt(), 1);
    EXPECT_EQ(far->scalar(QStringLiteral("SELECT fname FROM tblItem WHERE fnumber = '9007'")).toString(),
              QStringLiteral("换行\n制表\t斜杠\\控制\x01符号😀\"尾"));
}

// The owner of the set's database, with no operator logged in, imports through the function in
// as few exchanges as an administrator, and stores what the file stores.
TEST_F(ServerImportTest, TheOwnersImportGoesInBatchesToo)
{
    LatencyRelay relay(setPath());
    QString error;
    const db::ConnectionPtr owner = db::Connection::open(relay.route(setPath()), &error);
    ASSERT_TRUE(owner) << error.toStdString();
    const BasicDataImport::Result inFile = import(*file, firstSheet(), Mode::Append);
    long trips = 0;
    const BasicDataImport::Result onServer = import(*owner, firstSheet(), Mode::Append, &relay, &trips);
    EXPECT_LE(trips, 6);
    EXPECT_EQ(onServer.correct, inFile.correct);
    EXPECT_EQ(onServer.errors, inFile.errors);
    EXPECT_EQ(written(*owner), written(*file));
}

// A sheet of several batches whose refused rows fall on both sides of a batch's end and among
// rows that go in together: codes met before in the sheet or in the set, a category in the
// middle, a text where a figure goes. The server stores and refuses what the file does, the ids
// following on from batch to batch.
TEST_F(ServerImportTest, ASheetOfSeveralBatchesStoresWhatTheFileStores)
{
    db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    clerk->logInOn(*asClerk);
    const sheet::SheetTable table = severalBatches();
    const BasicDataImport::Result inFile = import(*file, table, Mode::Append);
    const BasicDataImport::Result onServer = import(*asClerk, table, Mode::Append);
    // 1,235 rows, the category among them; refused: rows 250, 750 and 1000 (the code before
    // theirs), 499 (a stored good's code) and 501 (a text for the quantity).
    EXPECT_EQ(inFile.correct, 1230);
    EXPECT_EQ(onServer.correct, inFile.correct);
    EXPECT_EQ(onServer.failed, inFile.failed);
    EXPECT_EQ(onServer.errors, inFile.errors);
    EXPECT_EQ(written(*asClerk), written(*file));
}

// The answer to one batch of an import is lost on the way after the server committed it, and
// then to another before it reached the server: the import finds the first in and what it
// refused, the second not in, and goes on; it counts and refuses what the file does, every row
// once, and the set holds what the file holds. Imported again, the sheet stores nothing twice.
TEST_F(ServerImportTest, ABatchWhoseAnswerIsLostIsFoundInOrNotAndCountedOnce)
{
    LatencyRelay relay(setPath());
    const db::ConnectionPtr far = administratorThrough(relay);
    ASSERT_TRUE(far);
    EXPECT_EQ(far->scalar(QStringLiteral("SELECT api.import_batch_limit()")).toInt(), ImportBatch::MostRows);
    const sheet::SheetTable table = severalBatches();
    int batches = 0;
    const auto cutting = [&](const BasicDataImport::Result&) {
        ++batches;
        if (batches <= 2)
            relay.atNextCommit(batches == 1 ? LatencyRelay::AtCommit::Cut : LatencyRelay::AtCommit::Drop);
    };
    for (const char* round : {"first", "again"}) {
        SCOPED_TRACE(round);
        batches = 0;
        const BasicDataImport::Result inFile = import(*file, table, Mode::Append);
        const BasicDataImport::Result onServer = import(*far, table, Mode::Append, nullptr, nullptr, cutting);
        EXPECT_TRUE(relay.commitMet());
        EXPECT_GE(batches, 3);
        EXPECT_EQ(onServer.rows, 1235);
        EXPECT_EQ(onServer.correct, inFile.correct);
        EXPECT_EQ(onServer.failed, inFile.failed);
        EXPECT_EQ(onServer.errors, inFile.errors);
        EXPECT_EQ(written(*far), written(*file));
    }
    EXPECT_EQ(far->scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fname LIKE '分批货%' OR fname = '中途的分类'")).toInt(), 1230);
}

// Each batch holds the set's writers' turn from its start to its commit: the next is sized for
// about a second at the pace the last one went, growing at most twofold, within 20 and the
// function's limit.
TEST(ImportBatchTest, EachBatchIsSizedForAboutASecondAtTheLastOnesPace)
{
    struct Case {
        int rows;
        qint64 tookMs;
        int next;
    };
    const Case cases[] = {
        {125, 100, 250},    // fast: twice as many, not ten times
        {500, 3100, 161},   // a loaded server: a second's worth
        {161, 1000, 161},
        {300, 1200, 250},
        {250, 0, 500},      // too quick to time
        {400, 400, 500},    // never past the limit
        {20, 5000, 20},     // never below 20
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportBatch::nextRows(c.rows, c.tookMs), c.next) << c.rows << " rows in " << c.tookMs << " ms";
    EXPECT_EQ(ImportBatch::FirstRows, 500);
}

// A failed comparison of an import's refused rows shows each row and its reason.
TEST(RowErrorPrinterTest, PrintsTheRowAndItsReason)
{
    EXPECT_EQ(testing::PrintToString(QList<BasicDataImport::RowError>{{7, QStringLiteral("H1代码已经存在")}}),
              "{ row 7: H1代码已经存在 }");
}

// What a psql user logged in as an administrator may send the function: no array, too many rows,
// rows that are no rows and figures no column takes. A call that is refused writes nothing; a
// row that is refused is named with its reason, the rows beside it stored.
TEST_F(ServerImportTest, TheFunctionTakesOnlyABoundedArrayAndRefusesRowsItCannotStore)
{
    db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    clerk->logInOn(*asClerk);
    const QString call = QStringLiteral("SELECT CAST(api.import_basic_data(3, false, CAST(? AS jsonb)) AS text)");
    const std::string before = written(*asClerk);
    EXPECT_TRUE(asClerk->scalar(QStringLiteral("SELECT api.import_basic_data(3, false, NULL)")).isNull());
    QString many = QStringLiteral("[");
    for (int i = 0; i < 501; ++i)
        many += QStringLiteral(R"({"row": %1, "category": false, "code": "H%1", "name": "多"},)").arg(i);
    many.back() = QLatin1Char(']');
    for (const auto& [rows, refusal] : {std::pair{QStringLiteral("{}"), QStringLiteral("导入的行不是一个数组。")},
                                        std::pair{QStringLiteral("\"行\""), QStringLiteral("导入的行不是一个数组。")},
                                        std::pair{QStringLiteral("null"), QStringLiteral("导入的行不是一个数组。")},
                                        std::pair{many, QStringLiteral("一次最多导入 500 行。")}}) {
        try {
            asClerk->query(call, {rows});
            ADD_FAILURE() << rows.left(20).toStdString() << " was taken";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("服务器拒绝了这项操作：") + refusal)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(written(*asClerk), before);

    const QString unfit = QStringLiteral("不是本程序能保存的数（不能为空、NaN、无穷大，也不能超出允许的范围）。请改正后再保存。");
    const QString answer = asClerk->scalar(call, {QStringLiteral(R"([
        {"row": 2, "category": false, "code": "H1", "name": "好", "qty": 2, "amount": 3},
        {"row": 3, "category": false, "code": "H2", "name": "数量", "qty": "NaN"},
        {"row": 4, "category": false, "code": "H3", "name": "下限", "values": {"fminqty": "NaN"}},
        {"row": 5, "category": false, "code": "H4", "name": "金额", "amount": "Infinity"},
        7,
        {"row": 7, "category": false, "code": "H5", "name": "也好", "values": {"FMinQty": 1e300}},
        {"row": 8, "category": false, "code": "h1", "name": "重复"},
        {"row": 9, "category": false, "code": "H6", "name": "又好"}])")}).toString();
    const QJsonArray refused = QJsonDocument::fromJson(answer.toUtf8()).array();
    QStringList reasons;
    for (const QJsonValue& row : refused)
        reasons << QString::number(row[QStringLiteral("row")].toInt(-1)) + QLatin1Char(' ') + row[QStringLiteral("reason")].toString();
    // A quantity of NaN makes the price NaN too, the first figure named.
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("3 服务器拒绝了这项操作：初始数据的 price") + unfit,
                                    QStringLiteral("4 服务器拒绝了这项操作：字段“fminqty”") + unfit,
                                    QStringLiteral("5 服务器拒绝了这项操作：初始数据的 amount") + unfit,
                                    QStringLiteral("-1 这一行不是资料。"),
                                    QStringLiteral("7 服务器拒绝了这项操作：字段“fminqty”") + unfit,
                                    QStringLiteral("8 H1代码已经存在")}));
    EXPECT_EQ(asClerk->query(QStringLiteral("SELECT t.fnumber, i.fqty, i.famount FROM tblItem AS t JOIN tblTimeStock AS i USING (fitemid) "
                                            "WHERE t.fnumber LIKE 'H%' ORDER BY t.fnumber")).rows(),
              (QList<QVariantList>{{QStringLiteral("H1"), 2.0, 3.0}, {QStringLiteral("H6"), 0.0, 0.0}}));
}

// Rows that go in together with the first of a run, and rows that look like them but must each be
// stored or refused alone: a figure no column takes, a column named in capitals, a column the
// table lacks or may not be written, a code stored before in other case.
TEST_F(ServerImportTest, RowsUnlikeTheFirstOfABatchAreEachStoredOrRefusedAsAlone)
{
    db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    clerk->logInOn(*asClerk);
    const QString answer = asClerk->scalar(QStringLiteral("SELECT CAST(api.import_basic_data(3, false, CAST(? AS jsonb)) AS text)"),
                                           {QStringLiteral(R"([
        {"row": 2, "category": false, "code": "K1", "name": "甲", "values": {"fmodel": "a", "fminqty": 1}},
        {"row": 3, "category": false, "code": "K2", "name": "乙", "values": {"fmodel": "b", "fminqty": "2.5"}},
        {"row": 4, "category": false, "code": "K3", "name": "丙", "values": {"fmodel": "c", "fminqty": "NaN"}},
        {"row": 5, "category": false, "code": "K4", "name": "丁", "values": {"FModel": "d", "fminqty": 4}},
        {"row": 6, "category": false, "code": "K5", "name": "戊", "values": {"fmodel": "e", "fminqty": 5, "fitemid": 9}},
        {"row": 7, "category": false, "code": "K6", "name": "己", "values": {"fmodel": "f", "fnosuch": 6}},
        {"row": 8, "category": false, "code": "K7", "name": "庚", "values": {"fmodel": "g", "fminqty": 1e300}},
        {"row": 9, "category": false, "code": "K8", "name": "辛", "values": {"fmodel": "h", "fminqty": 8}},
        {"row": 10, "category": false, "code": "k1", "name": "壬", "values": {"fmodel": "i", "fminqty": 9}}])")})
                                 .toString();
    QStringList reasons;
    for (const QJsonValue& row : QJsonDocument::fromJson(answer.toUtf8()).array())
        reasons << QString::number(row[QStringLiteral("row")].toInt(-1)) + QLatin1Char(' ') + row[QStringLiteral("reason")].toString();
    const QString unfit = QStringLiteral("服务器拒绝了这项操作：字段“fminqty”不是本程序能保存的数（不能为空、NaN、无穷大，也不能超出允许的范围）。请改正后再保存。");
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("4 ") + unfit, QStringLiteral("6 服务器拒绝了这项操作：这类资料没有字段“fitemid”。"),
                                    QStringLiteral("7 服务器拒绝了这项操作：这类资料没有字段“fnosuch”。"), QStringLiteral("8 ") + unfit,
                                    QStringLiteral("10 K1代码已经存在")}));
    // New ids in the rows' order, the refused rows taking none.
    EXPECT_EQ(asClerk->query(QStringLiteral("SELECT t.fnumber, t.fname, i.fmodel, i.fminqty, t.fitemid - min(t.fitemid) OVER () "
                                            "FROM tblItem AS t JOIN icitem AS i USING (fitemid) WHERE t.fnumber LIKE 'K%' ORDER BY t.fitemid"))
                  .rows(),
              (QList<QVariantList>{{QStringLiteral("K1"), QStringLiteral("甲"), QStringLiteral("a"), 1.0, 0},
                                   {QStringLiteral("K2"), QStringLiteral("乙"), QStringLiteral("b"), 2.5, 1},
                                   {QStringLiteral("K4"), QStringLiteral("丁"), QStringLiteral("d"), 4.0, 2},
                                   {QStringLiteral("K8"), QStringLiteral("辛"), QStringLiteral("h"), 8.0, 3}}));
}

TEST_F(ServerImportTest, AnOperatorWhoIsNoAdministratorIsRefused)
{
    clerk->logInWith({kY20});
    const std::string before = written(*clerk->connection());
    try {
        import(*clerk->connection(), firstSheet(), Mode::Append);
        ADD_FAILURE() << "the import was not refused";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("服务器拒绝了这项操作：只有系统管理员可以导入基础资料。请以系统管理员登陆后再做。"));
    }
    EXPECT_EQ(written(*clerk->connection()), before);
}

} // namespace
