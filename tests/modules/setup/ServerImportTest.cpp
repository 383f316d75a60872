// The import of basic data from a sheet into a server set, as an administrator's program does it
// once logged in, on a clerks' role that may not write the tables it fills: the rows go to the
// set's function a batch at a time, counted on the wire, and the set ends with the rows, the
// initial stock and the current stock the same import leaves in a file, with the same rows
// refused for the same reasons. An operator who is no administrator is refused.
#include "bench/LatencyRelay.h"
#include "modules/setup/BasicDataImport.h"
#include "platform/db/DbError.h"
#include "tests/support/ClerkTwinFixture.h"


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
// their case), then a category of a few hundred goods with their initial stock.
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
         })
        table.appendRow(row);
    for (int i = 1; i <= kGenerated; ++i)
        table.appendRow(goods(QStringLiteral("8%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("批量货%1").arg(i), QString(),
                              QStringLiteral("批量"), i % 3 == 0 ? QStringLiteral("千克") : QStringLiteral("个"),
                              QString::number(i % 7), QString::number(i * 1.25, 'f', 2)));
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
                                          const LatencyRelay* relay = nullptr, long* trips = nullptr)
    {
        const basedata::ItemClass goodsClass = *basedata::ItemClass::load(c, basedata::ItemClass::Goods);
        QList<int> columns;
        for (int col = 0; col < table.columnCount(); ++col)
            columns << col;
        const QList<ExchangeField> fields = exchangefields::forImport(c, goodsClass);
        BasicDataImport importing(c, goodsClass, fields, mode);
        const long before = relay ? relay->roundTrips() : 0;
        const BasicDataImport::Result result = importing.run(table, BasicDataImport::positional(columns, int(fields.size())));
        if (trips)
            *trips = relay->roundTrips() - before;
        return result;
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
    db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    LatencyRelay relay(setPath());
    QString error;
    const db::ConnectionPtr far = db::Connection::open(relay.route(clerk->set()), &error);
    ASSERT_TRUE(far) << error.toStdString();
    clerk->logInOn(*far);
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
