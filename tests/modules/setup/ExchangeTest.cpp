/*
 * Checks the exchange of basic data with spreadsheets: building a sheet from a class, importing
 * one row by row, and carrying both through real xlsx files. A test usually prepares the set by
 * SQL, builds or reads a SheetTable, runs the import and compares its counts, errors and notes
 * with the rows then stored. Workbooks are also put together as raw XML, to feed in cells the
 * program's own writer would not produce. The columns offered depend on the session's default
 * stock id, so tests about barcodes set it before asking for the fields.
 */
#include "app/mainwindow/StockAlert.h"
#include "basedata/ClassSetup.h"
#include "basedata/ItemStore.h"
#include "basedata/Refusal.h"
#include "common/Session.h"
#include "common/stockbooks/InitialStock.h"
#include "modules/setup/BasicDataExport.h"
#include "modules/setup/BasicDataImport.h"
#include "modules/setup/SetupLists.h"
#include "platform/sheet/SheetFigure.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/modules/setup/SetupFixture.h"
#include "tests/platform/sheet/ZipWorkbook.h"
#include "tests/support/RowErrorPrinter.h"
#include "tests/support/StoredText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using Mode = BasicDataImport::Mode;
using RowError = BasicDataImport::RowError;

// Goods sheets in the export's column order.
const QStringList GoodsHeadings{QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"),
                                QStringLiteral("所属分类"), QStringLiteral("规格型号"), QStringLiteral("计量单位"),
                                QStringLiteral("最低库存"), QStringLiteral("最高库存"), QStringLiteral("采购单价"),
                                QStringLiteral("销售单价"), QStringLiteral("期初数量"), QStringLiteral("期初金额")};

// One goods row: code, name, flag, parent, unit, quantity, amount; the other columns empty.
QStringList goodsRow(const QString& code, const QString& name, const QString& flag, const QString& parent,
                     const QString& unit = {}, const QString& qty = {}, const QString& amount = {})
{
    // Twelve cells in the order of GoodsHeadings. Model, both limits and both prices stay empty,
    // so quantity and amount land at indexes 10 and 11.
    return {code, name, flag, parent, QString(), unit, QString(), QString(), QString(), QString(), qty, amount};
}

// The heading becomes row 1 of the sheet as the import counts rows, so the k-th data row, counted
// from 1, is reported as row k + 1.
sheet::SheetTable sheetOf(const QStringList& headings, const QList<QStringList>& rows)
{
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow(headings);
    for (const QStringList& row : rows)
        table.appendRow(row);
    return table;
}

class ExchangeTest : public SetupFixture {
protected:
    // Dereferences the result of load() unchecked, so the class has to exist in the set.
    basedata::ItemClass itemClass(int id, db::Connection& connection)
    {
        return *basedata::ItemClass::load(connection, id);
    }

    // Imports as the wizard does with an untouched arrangement: the k-th headed column feeds
    // the k-th field.
    BasicDataImport::Result importInto(db::Connection& connection, int classId, const sheet::SheetTable& table, Mode mode)
    {
        const basedata::ItemClass c = itemClass(classId, connection);
        // The fields are worked out for this connection and the current session, so a change of
        // session must come before this call.
        const QList<ExchangeField> fields = exchangefields::forImport(connection, c);
        // Columns with a blank heading are passed over and later ones move up: if only column 2
        // had no heading, column 3 would feed field 2. For an unaltered goods sheet columns 0 to
        // 11 feed fields 0 to 11.
        QList<int> listed;
        for (int col = 0; col < table.columnCount(); ++col)
            if (!table.cell(0, col).trimmed().isEmpty())
                listed << col;
        BasicDataImport import(connection, c, fields, mode);
        return import.run(table, BasicDataImport::positional(listed, int(fields.size())));
    }

    // A new account set: the same template without goods, balances or bills.
    db::ConnectionPtr setWithoutGoods(const QString& name)
    {
        // Rows that refer to goods go before the goods: bill lines, bills and stock first, then
        // icitem and last the tree rows of class 3. Units, departments and the other classes stay,
        // so the names a goods sheet refers to can still be found.
        const db::ConnectionPtr other = openFreshSet(name);
        other->executeScript(QStringLiteral("DELETE FROM icstockbillentry; DELETE FROM icstockbill; DELETE FROM tblStockBal; "
                                            "DELETE FROM tblTimeStock; DELETE FROM icitem; DELETE FROM tblItem WHERE fitemclassid = 3;"));
        return other;
    }

    // Every tree row of the class whose keys disagree with its parent's.
    QStringList brokenTreeRows(db::Connection& connection, int classId)
    {
        // A path is the parent's path, the row's own id and a dot, so item 13 under category 10
        // must read .10.13. and a top row starts from a single dot. Depth is one more than the
        // parent's, and a parent must be a category of the same class. IS DISTINCT FROM and the
        // ifnull around fislock make a NULL path or lock count as broken too.
        QStringList broken;
        const db::Recordset rs = connection.query(
            QStringLiteral("SELECT a.fname FROM tblItem AS a LEFT JOIN tblItem AS p ON p.fitemid = a.fparentid "
                           "WHERE a.fitemclassid = ? AND (a.fNBNumber IS DISTINCT FROM (ifnull(p.fNBNumber, '.') || a.fitemid || '.') "
                           "OR a.fdepth <> ifnull(p.fdepth, 0) + 1 OR (a.fparentid <> 0 AND (p.fisdetail <> 0 OR p.fitemclassid <> a.fitemclassid)) "
                           "OR ifnull(a.fislock, 1) <> 0)"),
            {classId});
        for (const QVariantList& row : rs.rows())
            broken << row.at(0).toString();
        return broken;
    }

    // Describes goods by code, name and the parent's name and leaves item ids out, since two sets
    // number their rows differently. Only opening balances, those with a NULL year, are summed;
    // total() gives 0 where there is no row, so a missing balance equals one of zero. Locked rows
    // are left out, as the export leaves them out.
    QStringList goodsState(db::Connection& connection)
    {
        QStringList out;
        const db::Recordset rs = connection.query(QStringLiteral(
            "SELECT a.fisdetail, a.fnumber, a.fname, a.fdepth, ifnull(p.fname, ''), ifnull(g.fmodel, ''), ifnull(g.funit, ''), "
            "ifnull(g.funitid, 0), ifnull(g.fMinQty, 0), ifnull(g.fMaxQty, 0), ifnull(g.fInPrice, 0), ifnull(g.fOutPrice, 0), "
            "(SELECT total(fqty) FROM tblStockBal WHERE fitemid = a.fitemid AND fyear IS NULL), "
            "(SELECT total(famount) FROM tblStockBal WHERE fitemid = a.fitemid AND fyear IS NULL) "
            "FROM tblItem AS a LEFT JOIN tblItem AS p ON p.fitemid = a.fparentid LEFT JOIN icitem AS g ON g.fitemid = a.fitemid "
            "WHERE a.fitemclassid = 3 AND a.fislock = 0 ORDER BY a.fisdetail, a.fname"));
        for (const QVariantList& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(ExchangeTest, ExportThenImportIntoANewSetGivesTheSameGoodsCategoriesAndOpeningQuantities)
{
    // Each row gives the item id, then quantity, price and amount: 100 at 0.02 is 2, and 50 at
    // 0.03 is 1.5.
    InitialStock::save(db(), {InitialStock::Row{13, {}, {}, {}, {}, 100, 0.02, 2, {}},
                              InitialStock::Row{21, {}, {}, {}, {}, 50, 0.03, 1.5, {}}});
    // A close's period row must not repeat the item in the export.
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod) VALUES (13, 7, 1, 2, 2024, 1)"));
    // Locking one good keeps it out of the export, which is why 29 goods and not 30 are expected
    // below.
    db().execute(QStringLiteral("UPDATE tblItem SET fislock = 1 WHERE fnumber = '0409' AND fitemclassid = 3"));

    const sheet::SheetTable exported = basicexport::build(db(), itemClass(3, db()));
    EXPECT_EQ(exported.rows().first(), GoodsHeadings);
    EXPECT_EQ(exported.rowCount(), 1 + 4 + 29);   // four categories, thirty goods less the locked one
    // Tree order: a category precedes its goods (".10." sorts before ".9.").
    EXPECT_EQ(exported.rows().at(1), goodsRow(QStringLiteral("02"), QStringLiteral("五金配件"), QStringLiteral("是"), QString()));
    // Codes, figures and the parent's name are all texts at this stage, and the category flag of a
    // good is empty instead of 否. The last two cells are the opening balance saved above for item
    // 21.
    EXPECT_EQ(exported.rows().at(2), (QStringList{QStringLiteral("0201"), QStringLiteral("螺丝"), QString(), QStringLiteral("五金配件"),
                                                 QStringLiteral("M3x8 十字盘头"), QStringLiteral("个"), QStringLiteral("1000"),
                                                 QStringLiteral("10000"), QStringLiteral("0.03"), QStringLiteral("0.06"),
                                                 QStringLiteral("50"), QStringLiteral("1.5")}));

    const QString path = folder() + QStringLiteral("/货品.xlsx");
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(path, {exported}, &error)) << error.toStdString();
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, error, QStringLiteral("Sheet1"));
    ASSERT_TRUE(read) << error.toStdString();

    const db::ConnectionPtr other = setWithoutGoods(QStringLiteral("新账套.qv"));
    const BasicDataImport::Result result = importInto(*other, 3, *read, Mode::Append);
    // Four categories and 29 goods; the heading row is not counted.
    EXPECT_EQ(result.correct, 33);
    EXPECT_EQ(result.failed, 0);

    db().execute(QStringLiteral("DELETE FROM tblStockBal WHERE fyear IS NOT NULL"));
    EXPECT_EQ(goodsState(*other), goodsState(db()));
    EXPECT_TRUE(brokenTreeRows(*other, 3).isEmpty()) << brokenTreeRows(*other, 3).join(QLatin1Char(',')).toStdString();
    // The current stock table must be filled from the opening balance, and storedRow() shows the
    // values as they are kept, here as real numbers and not as text.
    EXPECT_EQ(testing_support::storedRow(*other, QStringLiteral("SELECT t.fqty, t.famount FROM tblTimeStock AS t JOIN icitem AS i "
                                                                "ON i.fitemid = t.fitemid WHERE i.fnumber = '0101'")),
              QStringLiteral("100.0/2.0"));
    // Goods without an opening quantity have a current stock row as well, so the count equals all
    // 29 goods.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM tblTimeStock")).toInt(), 29);
    // The id counter covers every row given out.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'")).toLongLong(),
              other->scalar(QStringLiteral("SELECT max(fitemid) FROM tblItem")).toLongLong());
}

TEST_F(ExchangeTest, EveryBadRowIsListedWithItsReasonWhileTheGoodRowsAreImported)
{
    // Keeps the current stock of every item before the import, since the import rebuilds this
    // table and may change nothing but the goods it adds.
    const QMap<QString, double> stockBefore = [&] {
        QMap<QString, double> m;
        const db::Recordset rs = db().query(QStringLiteral("SELECT fitemid, fqty FROM tblTimeStock"));
        for (const QVariantList& r : rs.rows())
            m.insert(r.at(0).toString(), r.at(1).toDouble());
        return m;
    }();
    // The rows are numbered 2 to 13 in the messages. Row 3 relies on the category that row 2 adds
    // in the same run, and 是 with blanks around it still makes a category. Row 10 names a category
    // that does not exist and is stored at the top level, not refused. Row 11 has its quantity in
    // full-width digits, and row 12 has a quote and a percent sign in its name.
    const sheet::SheetTable table = sheetOf(GoodsHeadings, {
        goodsRow(QStringLiteral("90"), QStringLiteral("新分类"), QStringLiteral(" 是 "), QString()),
        goodsRow(QStringLiteral("9001"), QStringLiteral("新货"), QString(), QStringLiteral("新分类"), QStringLiteral("个"), QStringLiteral("5"), QStringLiteral("1.5")),
        goodsRow(QStringLiteral("9002"), QStringLiteral("桶装"), QString(), QStringLiteral("新分类"), QStringLiteral("桶"), QStringLiteral("1")),
        goodsRow(QStringLiteral("0101"), QStringLiteral("重复"), QString(), QString()),
        goodsRow(QStringLiteral("9001"), QStringLiteral("表内重复"), QString(), QString()),
        goodsRow(QStringLiteral("01"), QStringLiteral("分类的代码"), QString(), QString()),
        goodsRow(QStringLiteral("9003"), QStringLiteral("文字数量"), QString(), QString(), QString(), QStringLiteral("五个")),
        goodsRow(QString(), QStringLiteral("无代码"), QString(), QString()),
        goodsRow(QStringLiteral("9004"), QStringLiteral("空数量"), QString(), QStringLiteral("不存在的分类")),
        goodsRow(QStringLiteral("9005"), QStringLiteral("全角数量"), QString(), QStringLiteral("电子元件"), QString(), QStringLiteral("１２")),
        goodsRow(QStringLiteral("9006"), QStringLiteral("引号'%"), QString(), QString()),
        goodsRow(QStringLiteral("91"), QStringLiteral("电子元件"), QStringLiteral("是"), QString()),
    });
    const BasicDataImport::Result result = importInto(db(), 3, table, Mode::Append);

    EXPECT_EQ(result.rows, 12);
    EXPECT_EQ(result.correct, 5);
    // The errors come in sheet order with one reason each. Row 6 clashes with row 3 of the same
    // sheet, so codes just imported count as taken; rows 7 and 13 clash with categories, by code
    // and by name.
    EXPECT_EQ(result.errors, (QList<RowError>{
        {4, QStringLiteral("计量单位输入不正确：没有“桶”这个计量单位，请输入已有的计量单位，或先在 基础资料 → 其它资料 的“计量单位”里增加它。")},
        {5, QStringLiteral("0101代码已经存在")},
        {6, QStringLiteral("9001代码已经存在")},
        {7, QStringLiteral("01代码已被分类使用")},
        {8, QStringLiteral("初始数量输入不正确：“五个”不是数字，请输入数字（如 12 或 3.5）。")},
        {9, QStringLiteral("代码不能为空")},
        {13, QStringLiteral("电子元件已经存在")},
    }));
    EXPECT_EQ(result.failed, 7);

    // The last column tells goods from categories: goods without a quantity get a stock row of 0,
    // while category 90 has none and reads <null>. 9004 shows its unknown parent as '-' at depth
    // 1, and the full-width １２ is stored as 12.
    EXPECT_EQ(rows(QStringLiteral("SELECT a.fnumber, a.fname, ifnull(p.fname, '-'), a.fdepth, ifnull(g.funit, ''), ifnull(g.funitid, 0), "
                                  "(SELECT total(fqty) FROM tblStockBal WHERE fitemid = a.fitemid), t.fqty "
                                  "FROM tblItem AS a LEFT JOIN tblItem AS p ON p.fitemid = a.fparentid "
                                  "LEFT JOIN icitem AS g ON g.fitemid = a.fitemid LEFT JOIN tblTimeStock AS t ON t.fitemid = a.fitemid "
                                  "WHERE a.fnumber LIKE '9%' ORDER BY a.fnumber")),
              (QStringList{QStringLiteral("90|新分类|-|1||0|0|<null>"), QStringLiteral("9001|新货|新分类|2|个|2|5|5"),
                           QStringLiteral("9004|空数量|-|1||0|0|0"), QStringLiteral("9005|全角数量|电子元件|2||0|12|12"),
                           QStringLiteral("9006|引号'%|-|1||0|0|0")}));
    EXPECT_TRUE(brokenTreeRows(db(), 3).isEmpty()) << brokenTreeRows(db(), 3).join(QLatin1Char(',')).toStdString();
    // The rebuild kept every other item's stock.
    for (auto it = stockBefore.begin(); it != stockBefore.end(); ++it)
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fqty FROM tblTimeStock WHERE fitemid = ?"), {it.key()}).toDouble(), it.value())
            << it.key().toStdString();
}

// A goods sheet as Excel saves it: texts shared, numbers as the doubles they are, to 17 digits
// (9.8 as 9.8000000000000007), openpyxl's shortest form of a computed 9.8, a formula's saved
// result. Each number goes in as the digits typed, rounded to the decimals its column keeps;
// a price typed as text keeps its 15-digit limit, and a unit the set lacks refuses the row.
TEST_F(ExchangeTest, AWorkbookAsExcelSavesItGoesInAsTheNumbersTyped)
{
    // The position of a text in this list is its number in the shared string table, and the
    // headings come first, so heading k is also string k.
    const QStringList texts = GoodsHeadings + QStringList{QStringLiteral("螺母"), QStringLiteral("个"), QStringLiteral("钢丝"),
                                                          QStringLiteral("吨"), QStringLiteral("垫片")};
    QByteArray shared = "<sst>";
    for (const QString& text : texts)
        shared += "<si><t>" + text.toUtf8() + "</t></si>";
    shared += "</sst>";
    // A cell of type s holds the index of its text, not the text. The value must be in the list
    // above, as indexOf would otherwise write -1.
    const auto text = [&texts](const char* cell, const QString& value) {
        return QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(QLatin1String(cell)).arg(texts.indexOf(value)).toUtf8();
    };
    // The headings fill A1 to L1, one letter for each of the twelve columns.
    QByteArray xml = R"(<row r="1" spans="1:12">)";
    for (int col = 0; col < GoodsHeadings.size(); ++col)
        xml += text(QStringLiteral("%1%2").arg(QChar(u'A' + col)).arg(1).toLatin1().constData(), texts.at(col));
    xml += R"(</row><row r="2" spans="1:12"><c r="A2"><v>9201</v></c>)" + text("B2", QStringLiteral("螺母")) + text("F2", QStringLiteral("个"))
          + R"(<c r="G2"><v>10</v></c><c r="I2" s="1"><v>9.8000000000000007</v></c><c r="J2" s="1"><v>9.800000000000001</v></c>)"
            R"(<c r="K2"><v>3.0000000000000004</v></c><c r="L2" s="1"><f>I2*K2</f><v>29.400000000000002</v></c></row>)"
            R"(<row r="3" spans="1:12"><c r="A3"><v>9202</v></c>)" + text("B3", QStringLiteral("钢丝")) + text("F3", QStringLiteral("吨"))
          + R"(<c r="I3" s="1"><v>9.8000000000000007</v></c></row>)"
            R"(<row r="4" spans="1:12"><c r="A4"><v>9203</v></c>)" + text("B4", QStringLiteral("垫片"))
          + R"(<c r="I4" t="inlineStr"><is><t>9.8000000000000007</t></is></c></row>)";
    // The helper builds a workbook with the one sheet; the shared strings have to be added by
    // hand, because the cells only hold indexes into them.
    zipbook::Entries entries = zipbook::oneSheet(xml);
    entries.append({"xl/sharedStrings.xml", shared});
    const QString path = folder() + QStringLiteral("/Excel.xlsx");
    zipbook::write(path, entries);
    QString error;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, error, QStringLiteral("Sheet1"));
    ASSERT_TRUE(read) << error.toStdString();

    const BasicDataImport::Result result = importInto(db(), 3, *read, Mode::Append);
    // Row 4 holds the same 9.8000000000000007 that row 2 has in a number cell. As typed text it
    // has 17 significant digits and breaks the limit of 15; as a number cell it is only the long
    // form of 9.8.
    EXPECT_EQ(result.errors, (QList<RowError>{
        {3, QStringLiteral("计量单位输入不正确：没有“吨”这个计量单位，请输入已有的计量单位，或先在 基础资料 → 其它资料 的“计量单位”里增加它。")},
        {4, QStringLiteral("采购单价输入不正确：数字位数太多，最多 15 位有效数字。")},
    }));
    EXPECT_EQ(result.correct, 1);
    // The saved digits are gone everywhere: 3.0000000000000004 is stored as 3, and the formula's
    // 29.400000000000002 as 29.4, in the opening balance and in the current stock alike.
    EXPECT_EQ(rows(QStringLiteral("SELECT g.fnumber, g.funit, g.fMinQty, g.fInPrice, g.fOutPrice, b.fqty, b.famount, t.fqty, t.famount "
                                  "FROM icitem AS g JOIN tblStockBal AS b ON b.fitemid = g.fitemid AND b.fyear IS NULL "
                                  "JOIN tblTimeStock AS t ON t.fitemid = g.fitemid WHERE g.fnumber LIKE '92%'")),
              QStringList{QStringLiteral("9201|个|10|9.8|9.8|3|29.4|3|29.4")});
    // Two decimals of price: 0.12345 goes in as 0.12.
    ASSERT_EQ(importInto(db(), 3, sheetOf(GoodsHeadings, {{QStringLiteral("9204"), QStringLiteral("垫圈"), QString(), QString(), QString(),
                                                          QString(), QString(), QString(), QStringLiteral("0.12345")}}),
                         Mode::Append).correct, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fInPrice FROM icitem WHERE fnumber = '9204'")).toDouble(), 0.12);
}

// Cells the import cannot store as they read, into a set that keeps no barcodes (启用多仓库与全部单据
// off): a logical cell reads as the spreadsheet shows it, so TRUE is no price and FALSE a model
// as typed; an amount past the largest a good takes is refused for that, not for its digits; a
// barcode the set does not keep leaves its row noted. Each row is stored as it reads, or refused
// or noted with the rule it broke.
TEST_F(ExchangeTest, EachCellIsStoredAsItReadsOrItsRowRefusedOrNotedWithItsReason)
{
    // Stock id 0 switches the barcode field off before the fields are worked out, though the sheet
    // built below still carries a column for it.
    setSession([](Session& s) { s.gDefaultStockId = 0; });
    const auto inline_ = [](const QString& cell, const QString& value) -> QByteArray {
        return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(cell, value).toUtf8();
    };
    // Writes the first two cells of a row, code in A and name in B, the two texts a good cannot do
    // without.
    const auto code = [&](int row, const char* number, const char* name) -> QByteArray {
        return inline_(QStringLiteral("A%1").arg(row), QLatin1String(number)) + inline_(QStringLiteral("B%1").arg(row), QString::fromUtf8(name));
    };
    QByteArray xml = "<row r=\"1\">";
    // The thirteenth heading lands in column M. It is one column more than there are fields, which
    // is what makes the import leave it out and note it.
    const QStringList headings = GoodsHeadings + QStringList{QStringLiteral("条码")};
    for (int col = 0; col < headings.size(); ++col)
        xml += inline_(QString(QChar(u'A' + col)) + QLatin1Char('1'), headings.at(col));
    // A cell of type b holds 1 or 0 and is read as TRUE or FALSE. It stands under the purchase
    // price in row 2 and under the model in row 3; row 4 has quantity 1 and an amount of 1E+16;
    // row 5 has a barcode.
    xml += "</row><row r=\"2\">" + code(2, "9301", "逻辑单价") + R"(<c r="I2" t="b"><v>1</v></c></row>)"
         + "<row r=\"3\">" + code(3, "9302", "逻辑型号") + R"(<c r="E3" t="b"><v>0</v></c></row>)"
         + "<row r=\"4\">" + code(4, "9303", "过大金额") + R"(<c r="K4"><v>1</v></c><c r="L4"><v>1E+16</v></c></row>)"
         + "<row r=\"5\">" + code(5, "9304", "带条码") + inline_(QStringLiteral("M5"), QStringLiteral("6901234567892")) + "</row>";
    const QString path = folder() + QStringLiteral("/逐格.xlsx");
    zipbook::write(path, zipbook::oneSheet(xml));
    QString error;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, error, QStringLiteral("Sheet1"));
    ASSERT_TRUE(read) << error.toStdString();

    const BasicDataImport::Result result = importInto(db(), 3, *read, Mode::Append);
    EXPECT_EQ(result.errors, (QList<RowError>{
        {2, QStringLiteral("采购单价输入不正确：“TRUE”不是数字，请输入数字（如 12 或 3.5）。")},
        {4, QStringLiteral("初始金额输入不正确：不能大于 99999999.99。")},
    }));
    // A note is not a failure: row 5 is stored without its barcode and counted as correct,
    // together with row 3.
    EXPECT_EQ(result.notes, (QList<RowError>{
        {5, QStringLiteral("“条码”列的“6901234567892”没有导入：本账套没有启用“多仓库与全部单据”，不保存货品的条码")},
    }));
    EXPECT_EQ(result.correct, 2);
    EXPECT_EQ(result.failed, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT fnumber, fmodel, ifnull(fInPrice, 0) FROM icitem WHERE fnumber LIKE '93%' ORDER BY fnumber")),
              (QStringList{QStringLiteral("9302|FALSE|0"), QStringLiteral("9304||0")}));
}

// Figures of six digits and more, and below a thousandth, go out as the number cells they are,
// never as "3e+06" text, and the program's own import takes them back.
TEST_F(ExchangeTest, LargeAndSmallFiguresGoOutAsNumberCellsAndComeBackIn)
{
    QStringList codes;
    for (const QVariantList& row : db().query(QStringLiteral("SELECT fnumber FROM icitem ORDER BY fnumber LIMIT 5")).rows())
        codes << row.at(0).toString();
    ASSERT_EQ(codes.size(), 5);
    // One price for each of the five goods, in the order of their codes. They run from six digits,
    // where a short number format starts to turn to exponents, down to 0.0001, which is smaller
    // than the stored price can hold after an import.
    const QStringList prices{QStringLiteral("100000"), QStringLiteral("1000000"), QStringLiteral("3000000"),
                             QStringLiteral("30000000"), QStringLiteral("0.0001")};
    for (int i = 0; i < 5; ++i)
        db().execute(QStringLiteral("UPDATE icitem SET fOutPrice = ? WHERE fnumber = ?"), {prices.at(i).toDouble(), codes.at(i)});
    const qint64 first = db().scalar(QStringLiteral("SELECT fitemid FROM icitem WHERE fnumber = ?"), {codes.first()}).toLongLong();
    // The first good gets 100000 pieces at 100, so its amount of 10000000 tests the quantity and
    // amount columns as well.
    InitialStock::save(db(), {InitialStock::Row{first, {}, {}, {}, {}, 100000, 100, 10000000, {}}});

    const sheet::SheetTable exported = basicexport::build(db(), itemClass(3, db()));
    // The outer loop runs over the codes, so rowsOf has their order and not the sheet's, and
    // rowsOf.at(i) belongs to prices.at(i). The size check catches a code that is missing.
    QList<int> rowsOf;
    for (const QString& code : codes)
        for (int r = 1; r < exported.rowCount(); ++r)
            if (exported.cell(r, 0) == code)
                rowsOf << r;
    ASSERT_EQ(rowsOf.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(exported.cell(rowsOf.at(i), 9), prices.at(i)) << codes.at(i).toStdString();
    EXPECT_EQ(exported.cell(rowsOf.first(), 10), QStringLiteral("100000"));
    EXPECT_EQ(exported.cell(rowsOf.first(), 11), QStringLiteral("10000000"));

    const QString path = folder() + QStringLiteral("/大数.xlsx");
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(path, {exported}, &error)) << error.toStdString();
    // The types are looked up by cell name. Sheet rows count from 1 and table rows from 0, hence
    // the + 1; J, K and L are the columns 9, 10 and 11 of the table, the selling price, quantity
    // and amount.
    const QHash<QString, QString> types = zipbook::cellTypes(path);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(types.value(QStringLiteral("J%1").arg(rowsOf.at(i) + 1)), QStringLiteral("n")) << codes.at(i).toStdString();
    EXPECT_EQ(types.value(QStringLiteral("K%1").arg(rowsOf.first() + 1)), QStringLiteral("n"));
    EXPECT_EQ(types.value(QStringLiteral("L%1").arg(rowsOf.first() + 1)), QStringLiteral("n"));
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, error, QStringLiteral("Sheet1"));
    ASSERT_TRUE(read) << error.toStdString();

    const db::ConnectionPtr other = setWithoutGoods(QStringLiteral("大数.qv"));
    const BasicDataImport::Result result = importInto(*other, 3, *read, Mode::Append);
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.value(0).reason.toStdString();
    // Every row after the heading went in, categories included.
    EXPECT_EQ(result.correct, exported.rowCount() - 1);
    QStringList stored;
    for (const QString& code : codes)
        stored << sheet::figureText(other->scalar(QStringLiteral("SELECT fOutPrice FROM icitem WHERE fnumber = ?"), {code}).toDouble());
    // The set keeps two decimals of price: 0.0001 goes in as 0.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("100000"), QStringLiteral("1000000"), QStringLiteral("3000000"),
                                   QStringLiteral("30000000"), QStringLiteral("0")}));
    // The subquery finds the good by its code, as its id in the new set need not be the one it had
    // in the first.
    EXPECT_EQ(testing_support::storedRow(*other, QStringLiteral("SELECT fqty, famount FROM tblStockBal WHERE fitemid = "
                                                                "(SELECT fitemid FROM icitem WHERE fnumber = ?)"), {codes.first()}),
              QStringLiteral("100000.0/10000000.0"));
}

// The goods list exported and printed from a spreadsheet program shows every figure as the list
// shows it: 99999999.99 and 12345678.123456 whole, never as 1E+08 or 12345678, and no figure
// cut to "###". Needs LibreOffice, which the build machines install; skipped where it is missing.
TEST_F(ExchangeTest, AnExportedGoodsListPrintsEveryFigureAsTheListShowsIt)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    const QString code = db().scalar(QStringLiteral("SELECT min(fnumber) FROM icitem")).toString();
    // The four figures cover the largest price, six decimals, a half and a value below a
    // thousandth. They are written by SQL because the import would round the prices to two
    // decimals.
    db().execute(QStringLiteral("UPDATE icitem SET fInPrice = 99999999.99, fOutPrice = 12345678.123456, fMinQty = 1234567.5, "
                                "fMaxQty = 0.000125 WHERE fnumber = ?"), {code});
    const qint64 item = db().scalar(QStringLiteral("SELECT fitemid FROM icitem WHERE fnumber = ?"), {code}).toLongLong();
    InitialStock::save(db(), {InitialStock::Row{item, {}, {}, {}, {}, 100000, 100, 10000000, {}}});
    const sheet::SheetTable exported = basicexport::build(db(), itemClass(3, db()));
    const QString path = folder() + QStringLiteral("/goods.xlsx");
    QString error;
    ASSERT_TRUE(sheet::XlsxWriter::write(path, {exported}, &error)) << error.toStdString();

    QProcess convert;
    convert.setWorkingDirectory(folder());
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + folder() + QStringLiteral("/office-profile"),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), folder(), path});
    // Ten minutes are allowed, since the first start has to create the profile. That the process
    // ended does not show that it converted anything, so the PDF is looked for as well.
    ASSERT_TRUE(convert.waitForFinished(600000)) << "LibreOffice did not finish";
    const QString pdf = folder() + QStringLiteral("/goods.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << convert.readAllStandardError().toStdString();
    QProcess text;
    // The dash sends the text to standard output, so no further file is needed.
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Splitting at white space makes each printed figure one word. A figure that was cut or broken
    // over two lines then fails to match, where a search in the whole text might still find part
    // of it.
    const QStringList words = printed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);

    int figures = 0;
    // Heading rows, empty cells and columns that hold no numbers are passed over; each figure left
    // must be printed exactly as the table has it.
    for (int row = exported.headingRows(); row < exported.rowCount(); ++row)
        for (int col = 0; col < exported.columnCount(); ++col) {
            const QString cell = exported.cell(row, col);
            if (!exported.isNumberColumn(col) || cell.isEmpty())
                continue;
            ++figures;
            EXPECT_TRUE(words.contains(cell)) << cell.toStdString() << " in row " << row;
        }
    // Guards the loop: if no column were marked as a number column, nothing would have been
    // compared and the test would still pass.
    EXPECT_GT(figures, 40);
    for (const char* whole : {"99999999.99", "12345678.123456", "1234567.5", "0.000125", "10000000"})
        EXPECT_TRUE(words.contains(QLatin1String(whole))) << whole;
    EXPECT_FALSE(printed.contains(QStringLiteral("E+"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("###"))) << printed.toStdString();
}

// A goods list kept in a spreadsheet program: every row that holds anything is imported or
// refused with its reason, and the counts add up. A number cell loses a code's or barcode's
// leading zeros and its digits past 15, and a model the program took for a date is a day's
// number: such rows are refused, or, for a code, imported with a note that says so.
TEST_F(ExchangeTest, EveryRowOfASpreadsheetsListIsImportedOrRefusedWithItsReason)
{
    // A default stock id of 1 makes the import offer the barcode field. The session is a shared
    // setting, so the end of the test puts it back to 0.
    Session s = session();
    s.gDefaultStockId = 1;
    publishSession(s);
    QStringList headings = GoodsHeadings;
    headings << QStringLiteral("条码");
    const auto text = [](const char* cell, const QString& value) {
        return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(QLatin1String(cell), value).toUtf8();
    };
    // The style is an index into the cell formats of the styles part added below: 0 is a plain
    // number, 1 a date.
    const auto number = [](const char* cell, const char* value, int style = 0) {
        return QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>").arg(QLatin1String(cell)).arg(style).arg(QLatin1String(value)).toUtf8();
    };
    QByteArray xml = zipbook::inlineRow(1, headings);
    xml += "<row r=\"2\">" + text("A2", QStringLiteral("9301")) + text("B2", QStringLiteral("正常")) + "</row>";
    xml += "<row r=\"3\">" + text("A3", QStringLiteral("9302")) + "</row>";
    xml += "<row r=\"4\">" + text("B4", QStringLiteral("无代码")) + "</row>";
    xml += "<row r=\"5\">" + number("A5", "901") + text("B5", QStringLiteral("数字代码")) + "</row>";
    // Day number 45731 in the date format reads as 2025-03-15, the text the refusal quotes.
    xml += "<row r=\"6\">" + text("A6", QStringLiteral("9303")) + text("B6", QStringLiteral("日期型号")) + number("E6", "45731", 1) + "</row>";
    // The only cell of this row is empty, so it is neither imported nor refused.
    xml += "<row r=\"7\">" + text("A7", QString()) + "</row>";
    // Eighteen digits are more than a number cell keeps, so what is read back, 123456789012346000,
    // is no longer the barcode typed.
    xml += "<row r=\"8\">" + text("A8", QStringLiteral("9304")) + text("B8", QStringLiteral("长条码")) + number("M8", "123456789012345678") + "</row>";
    // The five digits are what a number cell leaves of the eight-digit 00012348.
    xml += "<row r=\"9\">" + text("A9", QStringLiteral("9305")) + text("B9", QStringLiteral("八位条码")) + number("M9", "12348") + "</row>";
    xml += "<row r=\"10\">" + text("A10", QStringLiteral("9306")) + text("B10", QStringLiteral("数字条码")) + number("M10", "6901234567892") + "</row>";
    zipbook::Entries entries = zipbook::oneSheet(xml);
    // The workbook needs a styles part before style 1 means anything: its second cell format
    // points to number format 164, the date pattern declared just before.
    entries.append({QByteArray("xl/styles.xml"), QByteArray(R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="YYYY/MM/DD"/></numFmts>)"
                                     R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)")});
    const QString path = folder() + QStringLiteral("/货品清单.xlsx");
    zipbook::write(path, entries);
    QString error;
    const std::optional<sheet::SheetTable> read = zipbook::readSheet(path, error, QStringLiteral("Sheet1"));
    ASSERT_TRUE(read) << error.toStdString();

    const BasicDataImport::Result result = importInto(db(), 3, *read, Mode::Append);
    // The advice that ends all three refusals of cells whose content the spreadsheet changed.
    const QString retype = QStringLiteral("，请在 Excel 中把该列设为文本格式，重新输入后再导入");
    EXPECT_EQ(result.errors, (QList<RowError>{
        {3, QStringLiteral("名称不能为空")},
        {4, QStringLiteral("代码不能为空")},
        {6, QStringLiteral("规格型号“2025-03-15”在表格中是日期，不是所填的内容") + retype},
        {8, QStringLiteral("条码“123456789012346000”在表格中是数字，第15位以后的数字已经丢失") + retype},
        {9, QStringLiteral("条码“12348”在表格中是数字，开头的0已经丢失或位数不对") + retype},
    }));
    // A code that was a number cell may have lost leading zeros, but 901 may also be what was
    // meant, so the row is imported and the doubt noted.
    EXPECT_EQ(result.notes, (QList<RowError>{
        {5, QStringLiteral("代码“901”在表格中是数字，已按“901”导入；如原代码以0开头，请把该列设为文本格式，重新输入后覆盖导入")}}));
    EXPECT_EQ(result.correct, 3);
    EXPECT_EQ(result.failed, 5);
    // Rows 2 to 10 are nine; without the blank row 7 that leaves eight, three imported and five
    // refused.
    EXPECT_EQ(result.rows, result.correct + result.failed) << "the blank row 7 is no row";
    // A barcode of thirteen digits fits into a number cell without loss, so 9306 keeps its own
    // although the cell was not text.
    EXPECT_EQ(rows(QStringLiteral("SELECT fnumber, ifnull(fbarcode, '') FROM icitem WHERE fnumber IN ('9301', '901', '9306') ORDER BY fnumber")),
              (QStringList{QStringLiteral("901|"), QStringLiteral("9301|"), QStringLiteral("9306|6901234567892")}));
    s.gDefaultStockId = 0;
    publishSession(s);
}

TEST_F(ExchangeTest, OverwriteReplacesOnlyRowsOfTheSameKindAndOnlyTheInitialBalance)
{
    InitialStock::save(db(), {InitialStock::Row{13, {}, {}, {}, {}, 100, 0.02, 2, {}}});
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount, ftypeid, fyear, fperiod) VALUES (13, 7, 1, 2, 2024, 1)"));
    // One category and one good are locked. The sheet names only the category, so overwriting must
    // unlock 9 and leave 14 as it is.
    db().execute(QStringLiteral("UPDATE tblItem SET fislock = 1 WHERE fitemid IN (9, 14)"));
    // The bill lines of item 13 must survive the overwrite; the check that there are any keeps the
    // later comparison from holding with zero on both sides.
    const qint64 lines = db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE fitemid = 13")).toLongLong();
    ASSERT_GT(lines, 0);

    // Row 2 finds its category by name and changes its code from 01 to 0X. Row 3 finds its good by
    // code and gives it a new name, category, unit and opening balance. Row 4 is a good whose code
    // belongs to a category, and a row of one kind may not replace one of the other.
    const sheet::SheetTable table = sheetOf(GoodsHeadings, {
        goodsRow(QStringLiteral("0X"), QStringLiteral("电子元件"), QStringLiteral("是"), QString()),
        goodsRow(QStringLiteral("0101"), QStringLiteral("贴片电阻改"), QString(), QStringLiteral("五金配件"), QStringLiteral("件"), QStringLiteral("40"), QStringLiteral("4")),
        goodsRow(QStringLiteral("02"), QStringLiteral("想替换分类"), QString(), QString()),
    });
    const BasicDataImport::Result result = importInto(db(), 3, table, Mode::Overwrite);
    EXPECT_EQ(result.errors, (QList<RowError>{{4, QStringLiteral("02代码已被分类使用")}}));
    EXPECT_EQ(result.correct, 2);

    // The category keeps its id and its goods and is unlocked; the item keeps its id and moves.
    EXPECT_EQ(rows(QStringLiteral("SELECT fitemid, fnumber, fname, fparentid, fdepth, fNBNumber, fislock FROM tblItem "
                                  "WHERE fitemid IN (9, 10, 13, 14) ORDER BY fitemid")),
              (QStringList{QStringLiteral("9|0X|电子元件|0|1|.9.|0"), QStringLiteral("10|02|五金配件|0|1|.10.|0"),
                           QStringLiteral("13|0101|贴片电阻改|10|2|.10.13.|0"), QStringLiteral("14|0102|贴片电容|9|2|.9.14.|1")}));
    // The opening balance of 100 for 2 is replaced by 40 for 4, not added to, and the row of the
    // closed period keeps its 7 for 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT fqty, famount, fyear FROM tblStockBal WHERE fitemid = 13 ORDER BY fyear NULLS FIRST")),
              (QStringList{QStringLiteral("40|4|<null>"), QStringLiteral("7|1|2024")}));
    // The unit is kept twice, as name and as id, and both must change together.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT funit || '/' || funitid FROM icitem WHERE fitemid = 13")).toString(), QStringLiteral("件/3"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icstockbillentry WHERE fitemid = 13")).toLongLong(), lines);
    // Four categories and thirty goods, as before: overwriting added no second row for either
    // match.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemclassid = 3")).toInt(), 34);
}

TEST_F(ExchangeTest, LinkedFieldsTravelByNameAndOtherClassesExchangeAlike)
{
    // Employees name their department; the export writes the name and the import finds it again.
    const sheet::SheetTable exported = basicexport::build(db(), itemClass(9, db()));
    ASSERT_GT(exported.rowCount(), 1);
    // The department is a link, but the heading and cells carry its caption and name, not the id
    // that is stored.
    EXPECT_EQ(exported.rows().first(), (QStringList{QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"),
                                                    QStringLiteral("所属分类"), QStringLiteral("部门")}));
    // Takes the name of a department the set really has, so the test does not depend on what the
    // template calls it.
    const QString department = db().scalar(QStringLiteral("SELECT fname FROM tblItem WHERE fitemclassid = 5 AND fisdetail = 1 ORDER BY fitemid LIMIT 1")).toString();
    const sheet::SheetTable table = sheetOf(exported.rows().first(), {
        {QStringLiteral("E901"), QStringLiteral("新职员"), QString(), QString(), department},
        {QStringLiteral("E902"), QStringLiteral("无部门"), QString(), QString(), QString()},
        {QStringLiteral("E903"), QStringLiteral("错部门"), QString(), QString(), QStringLiteral("不存在的部门")},
    });
    const BasicDataImport::Result result = importInto(db(), 9, table, Mode::Append);
    // An empty link is allowed and leaves E902 without a department; only a name that cannot be
    // found refuses its row.
    EXPECT_EQ(result.errors, (QList<RowError>{{4, QStringLiteral("部门输入不正确")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT e.fnumber, ifnull(d.fname, '-') FROM tblEmp AS e LEFT JOIN tblItem AS d "
                                  "ON d.fitemid = e.fdeptid WHERE e.fnumber LIKE 'E9%' ORDER BY e.fnumber")),
              (QStringList{QStringLiteral("E901|") + department, QStringLiteral("E902|-")}));
    // Looks the new employee up in a fresh export, as its place in tree order is not known
    // beforehand; -1 means it is missing and stops the test at the next check.
    const int row = [&] {
        const sheet::SheetTable again = basicexport::build(db(), itemClass(9, db()));
        for (int r = 1; r < again.rowCount(); ++r)
            if (again.cell(r, 0) == QLatin1String("E901"))
                return r;
        return -1;
    }();
    ASSERT_GT(row, 0);
    EXPECT_EQ(basicexport::build(db(), itemClass(9, db())).cell(row, 4), department);
}

// An item with stock and no limits is neither short nor over: empty limit cells store no
// limit, as the item window does, not a limit of 0 that every stock exceeds.
TEST_F(ExchangeTest, EmptyCellsStoreNoValueAndAColumnThatTakesNoNullKeepsItsDefault)
{
    // The first good has stock but no limits, the second nothing beyond code and name.
    const BasicDataImport::Result goods = importInto(db(), 3, sheetOf(GoodsHeadings, {
        goodsRow(QStringLiteral("9101"), QStringLiteral("无限量"), QString(), QString(), QStringLiteral("个"), QStringLiteral("3")),
        goodsRow(QStringLiteral("9102"), QStringLiteral("无期初"), QString(), QString()),
    }), Mode::Append);
    ASSERT_EQ(goods.errors, QList<RowError>{});
    // Empty limits and prices are stored as NULL and so is the id of a missing unit, while opening
    // quantity and amount become 0 and the model an empty text.
    EXPECT_EQ(rows(QStringLiteral("SELECT fnumber, fmodel, funit, funitid, fMinQty, fMaxQty, fInPrice, fOutPrice, fQty, fAmount "
                                  "FROM icitem WHERE fnumber LIKE '91%' ORDER BY fnumber")),
              (QStringList{QStringLiteral("9101||个|2|<null>|<null>|<null>|<null>|3|0"),
                           QStringLiteral("9102|||<null>|<null>|<null>|<null>|<null>|0|0")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT fItemNumber, fQty, fMinQty, fMaxQty FROM vGNotice WHERE fItemNumber LIKE '91%' "
                                  "ORDER BY fItemNumber")),
              (QStringList{QStringLiteral("9101|3|<null>|<null>"), QStringLiteral("9102|0|<null>|<null>")}));
    // Neither good may turn up in the alert: 3 pieces against a maximum of 0 would have listed
    // 9101 as over its limit.
    for (const StockAlertRow& alert : loadStockAlert(db(), stockAlertIds(db())))
        EXPECT_FALSE(alert.number.startsWith(QLatin1String("91"))) << alert.number.toStdString();

    // A unit's factor takes no NULL: an empty cell keeps the column's 1.
    const BasicDataImport::Result units = importInto(db(), basedata::ItemClass::Units, sheetOf(
        {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"), QStringLiteral("换算率")},
        {{QStringLiteral("0103"), QStringLiteral("双"), QString(), QStringLiteral("计数单位"), QString()},
         {QStringLiteral("0303"), QStringLiteral("吨"), QString(), QStringLiteral("重量单位"), QStringLiteral("0.001")}}), Mode::Append);
    ASSERT_EQ(units.errors, QList<RowError>{});
    EXPECT_EQ(rows(QStringLiteral("SELECT fname, fxs FROM tblMeasureUnit WHERE fnumber IN ('0103', '0303') ORDER BY fnumber")),
              (QStringList{QStringLiteral("双|1"), QStringLiteral("吨|0.001")}));
}

// The six texts a person would type for one good, in the order of the sheet's columns from model
// to selling price. The same instance fills both a sheet row and an item window, so the two can
// only differ in how they treat it.
struct GoodsTexts {
    const char* model;
    const char* unit;
    const char* minQty;
    const char* maxQty;
    const char* inPrice;
    const char* outPrice;
};

// A good that comes in by the sheet and one typed into the item window from the same texts
// are stored alike, or refused with the same words.
TEST_F(ExchangeTest, ASheetRowAndTheItemWindowTakeTheSameTextsAlike)
{
    // The first three cases are stored, the last four refused: for a negative limit, an unknown
    // unit, a price far too large and letters in place of a number. Case 1 mixes blanks around
    // texts, full-width digits and a negative zero.
    const GoodsTexts cases[] = {
        {"", "个", "", "", "", ""},
        {" M3 ", " 箱 ", "１０", "０", "0.5", "-0"},
        {"", "", "0", "100", "", "２"},
        {"", "个", "-5", "", "", ""},
        {"", "箱子", "", "", "", ""},
        {"", "个", "", "", "1e308", ""},
        {"", "千克", "", "abc", "", ""},
    };
    basedata::ItemStore window(db(), itemClass(3, db()));
    QList<QStringList> sheetRows;
    QStringList typedInOutcome;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const GoodsTexts& c = cases[i];
        const QStringList texts{QString::fromUtf8(c.model), QString::fromUtf8(c.unit), QString::fromUtf8(c.minQty),
                                QString::fromUtf8(c.maxQty), QString::fromUtf8(c.inPrice), QString::fromUtf8(c.outPrice)};
        // Four leading cells, the six texts, then empty quantity and amount make up the twelve
        // columns. The codes S and W with the same number belong to the same case.
        sheetRows << (QStringList{QStringLiteral("S%1").arg(i), QStringLiteral("表格%1").arg(i), QString(), QString()} + texts
                      + QStringList{QString(), QString()});
        basedata::ItemRecord typed;
        typed.number = QStringLiteral("W%1").arg(i);
        typed.name = QStringLiteral("窗口%1").arg(i);
        // The field names stand in the same order as texts, because the loop pairs them by
        // position.
        const QStringList boxes{QStringLiteral("fmodel"), QStringLiteral("funit"), QStringLiteral("fMinQty"),
                                QStringLiteral("fMaxQty"), QStringLiteral("fInPrice"), QStringLiteral("fOutPrice")};
        for (int k = 0; k < boxes.size(); ++k)
            typed.setValue(boxes.at(k), texts.at(k));
        // A refusal is kept as its message, so that the words can be compared and not just the
        // fact of it.
        try {
            window.save(typed);
            typedInOutcome << QStringLiteral("stored");
        } catch (const basedata::Refusal& refused) {
            typedInOutcome << refused.message();
        }
    }
    const BasicDataImport::Result result = importInto(db(), 3, sheetOf(GoodsHeadings, sheetRows), Mode::Append);
    // Starts with every case as stored, since the import lists only the refused rows. Data begins
    // in sheet row 2, so case i is reported as row i + 2 and the 2 is taken off again.
    QStringList importedOutcome(int(std::size(cases)), QStringLiteral("stored"));
    for (const RowError& error : result.errors)
        importedOutcome[error.row - 2] = error.reason;
    EXPECT_EQ(importedOutcome, typedInOutcome);
    EXPECT_EQ(typedInOutcome.count(QStringLiteral("stored")), 3);

    const QString columns = QStringLiteral("fmodel, funit, funitid, fMinQty, fMaxQty, fInPrice, fOutPrice");
    // For a refused case both queries find no row, so the comparison also shows that neither way
    // left anything behind.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM icitem WHERE fnumber = 'S%2'").arg(columns).arg(i)),
                  rows(QStringLiteral("SELECT %1 FROM icitem WHERE fnumber = 'W%2'").arg(columns).arg(i)))
            << "case " << i;
    // Comparing the two ways would not notice a mistake they share, so one case is checked against
    // fixed values: the blanks are trimmed, １０ is 10, and -0 is stored as 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM icitem WHERE fnumber = 'S1'").arg(columns)),
              QStringList{QStringLiteral("M3|箱|5|10|0|0.5|0")});
}

TEST_F(ExchangeTest, ASheetOfAHundredThousandRowsImportsWhole)
{
    // Seven columns of the supplier class, with phone and contact left empty.
    sheet::SheetTable table(QStringLiteral("Sheet1"));
    table.appendRow({QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"),
                     QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("联系人")});
    // The codes are filled with zeros to six digits, S000000 to S099999, so all of them are
    // different and none is refused as a duplicate.
    for (int i = 0; i < 100000; ++i)
        table.appendRow({QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("供应商%1").arg(i), QString(),
                         QString(), QStringLiteral("地址"), QString(), QString()});
    const BasicDataImport::Result result = importInto(db(), 2, table, Mode::Append);
    EXPECT_EQ(result.correct, 100000);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblSupply WHERE fnumber LIKE 'S%'")).toInt(), 100000);
}

TEST_F(ExchangeTest, AnOperatorsOwnClassGetsAViewItsListsAndTheExchangeUse)
{
    basedata::ClassSetup setup(db());
    const int classId = setup.addClass(QStringLiteral("设备"), QStringLiteral("0"));
    // The returned place identifies the field when it is removed further down. The 5 makes it a
    // link to the class of departments.
    const int place = setup.addField(classId, QStringLiteral("存放部门"), basedata::ClassField::Kind::Item, 5, false);
    setup.addField(classId, QStringLiteral("功率"), basedata::ClassField::Kind::Number, 0, false);

    const QList<SetupListEntry> lists = setuplists::read(db(), SetupListSource::ItemClasses);
    // The lists of item classes are numbered 6000 plus the class id, and the class just added
    // comes last.
    ASSERT_EQ(lists.last().typeId, 6000 + classId);
    const QString view = lists.last().view;
    EXPECT_FALSE(view.isEmpty());
    QStringList offered;
    for (const FieldDescription& f : setuplists::viewFields(db(), 6000 + classId))
        offered << f.caption + QLatin1Char('=') + f.fieldName;
    offered.sort();
    // Five fields are offered, two of them the ones added here. A linked field is offered through
    // the column with its name, hence the ending Name, as a list has no use for a bare id.
    EXPECT_EQ(offered.size(), 5);
    EXPECT_TRUE(offered.contains(QStringLiteral("所属分类=fParentIdName")));
    EXPECT_TRUE(offered.filter(QStringLiteral("存放部门=")).value(0).endsWith(QStringLiteral("Name")));

    // Every offered field is a column of the view, and the exchange round-trips the class.
    const QString department = db().scalar(QStringLiteral("SELECT fname FROM tblItem WHERE fitemclassid = 5 AND fisdetail = 1 LIMIT 1")).toString();
    // The category row ends after four cells; the missing ones count as empty. It has no code
    // either, which a category may lack, and it must come before the good that names it as its
    // parent.
    const BasicDataImport::Result result = importInto(db(), classId, sheetOf(
        {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类"), QStringLiteral("所属分类"), QStringLiteral("存放部门"), QStringLiteral("功率")},
        {{QString(), QStringLiteral("机床"), QStringLiteral("是"), QString()},
         {QStringLiteral("D1"), QStringLiteral("车床"), QString(), QStringLiteral("机床"), department, QStringLiteral("7.5")}}), Mode::Append);
    EXPECT_EQ(result.correct, 2);
    // Selecting each field by itself shows which one is not a column of the view.
    for (const FieldDescription& f : setuplists::viewFields(db(), 6000 + classId))
        EXPECT_NO_THROW(db().query(QStringLiteral("SELECT %1 FROM %2").arg(db::Connection::quoteName(f.fieldName), db::Connection::quoteName(view))))
            << f.fieldName.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fParentIdName FROM %1").arg(db::Connection::quoteName(view))).toString(), QStringLiteral("机床"));
    const sheet::SheetTable exported = basicexport::build(db(), *basedata::ItemClass::load(db(), classId));
    // Heading, category and good, in that order, so the good is at index 2.
    ASSERT_EQ(exported.rowCount(), 3);
    EXPECT_EQ(exported.rows().at(2), (QStringList{QStringLiteral("D1"), QStringLiteral("车床"), QString(), QStringLiteral("机床"), department, QStringLiteral("7.5")}));

    // The view follows removed fields and goes with its class.
    setup.removeField(classId, place);
    EXPECT_EQ(setuplists::viewFields(db(), 6000 + classId).size(), 4);
    // The class is emptied first, its own table and its tree rows, and only then removed.
    db().execute(QStringLiteral("DELETE FROM tblUserItem%1").arg(classId));
    db().execute(QStringLiteral("DELETE FROM tblItem WHERE fitemclassid = ?"), {classId});
    setup.removeClass(classId);
    EXPECT_FALSE(db().tableExists(view));
}

// With all kinds kept the goods sheet carries 条码 last, so older sheets still read column by
// column; the import checks it as the goods window does, and the export writes it back.
TEST_F(ExchangeTest, GoodsBarcodesTravelInTheLastColumnAndAreCheckedOnTheWay)
{
    Session s = session();
    s.gDefaultStockId = 1;
    publishSession(s);
    // Asked for after the session was published, as the setting decides whether the barcode is
    // among the fields. It comes after the twelve others, so a sheet without it still fits by
    // position.
    const QList<ExchangeField> fields = exchangefields::forImport(db(), itemClass(3, db()));
    ASSERT_EQ(fields.last().caption, QStringLiteral("条码"));
    ASSERT_EQ(fields.size(), GoodsHeadings.size() + 1);
    db().execute(QStringLiteral("UPDATE icitem SET fbarcode = '4006381333931' WHERE fnumber = '0101'"));

    QStringList headings = GoodsHeadings;
    headings << QStringLiteral("条码");
    // Adds the barcode as a thirteenth cell behind the twelve of a plain goods row.
    const auto row = [](const QString& code, const QString& barcode) {
        return goodsRow(code, QStringLiteral("货品") + code, QString(), QString(), QStringLiteral("个")) << barcode;
    };
    // B2 ends in 0 where the check digit should be 2: the digits before it, weighted 1 and 3 in
    // turn, add up to 128. B3 repeats the barcode given to 0101 above, and B4 repeats that of B1
    // in the same sheet. An empty barcode and a shop's own text such as SHOP-7 are accepted.
    const BasicDataImport::Result result = importInto(db(), 3, sheetOf(headings, {
        row(QStringLiteral("B1"), QStringLiteral("6901234567892")),
        row(QStringLiteral("B2"), QStringLiteral("6901234567890")),
        row(QStringLiteral("B3"), QStringLiteral("4006381333931")),
        row(QStringLiteral("B4"), QStringLiteral("6901234567892")),
        row(QStringLiteral("B5"), QString()),
        row(QStringLiteral("B6"), QStringLiteral("SHOP-7")),
    }), Mode::Append);
    EXPECT_EQ(result.correct, 3);
    ASSERT_EQ(result.errors.size(), 3);
    EXPECT_EQ(result.errors.at(0).row, 3);
    EXPECT_TRUE(result.errors.at(0).reason.contains(QStringLiteral("应为 2"))) << result.errors.at(0).reason.toStdString();
    EXPECT_EQ(result.errors.at(1).row, 4);
    // The refusal names the good that holds the barcode already, so the user can find it: 0101
    // from the set here, B1 from the sheet below.
    EXPECT_TRUE(result.errors.at(1).reason.contains(QStringLiteral("0101"))) << result.errors.at(1).reason.toStdString();
    EXPECT_EQ(result.errors.at(2).row, 5);
    EXPECT_TRUE(result.errors.at(2).reason.contains(QStringLiteral("B1"))) << result.errors.at(2).reason.toStdString();

    const sheet::SheetTable exported = basicexport::build(db(), itemClass(3, db()));
    EXPECT_EQ(exported.rows().first().last(), QStringLiteral("条码"));
    QStringList barcodes;
    // Keeps the goods of this test and drops the rest, the heading row included. The refused B2,
    // B3 and B4 must not show up in the result.
    for (const QStringList& r : exported.rows())
        if (r.first().startsWith(QLatin1Char('B')) || r.first() == QLatin1String("0101"))
            barcodes << r.first() + QLatin1Char('=') + r.last();
    barcodes.sort();
    EXPECT_EQ(barcodes, (QStringList{QStringLiteral("0101=4006381333931"), QStringLiteral("B1=6901234567892"),
                                     QStringLiteral("B5="), QStringLiteral("B6=SHOP-7")}));

    // Puts the shared session back, and the last check shows that the extra field goes away with
    // the setting.
    s.gDefaultStockId = 0;
    publishSession(s);
    EXPECT_EQ(exchangefields::forImport(db(), itemClass(3, db())).size(), GoodsHeadings.size()) << "no column with the option off";
}

} // namespace
