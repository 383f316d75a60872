// Structure of the template account set: tables, views and the columns their readers use.
#include "common/BillKindView.h"
#include "common/Session.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"

#include <QSet>

namespace {

using testing_support::AccountSetFixture;

// Compared as a whole with the set's own tables, so a table added to the schema or dropped from it
// must be changed here too. Spelling counts, letter case does not.
const QStringList kPermanentTables = {
    "icstockbill", "icstockbillentry", "icorderbill", "icnoticebill", "icsale",
    "tblTimeStock", "tblWarehouseStock", "tblStockBal", "tblInInfo", "tblOutInfo", "tblFifoRestart", "tblFifoLayer", "tblSetMark", "tblWriteKey",
    "tblMaxBillNo", "tblBillNoAdd", "tblMaxNum",
    "tblItemClass", "tblItem", "icitem", "tblOrganization", "tblCustomerPrice", "tblSupply", "tblStock",
    "tblDepartment", "tblEmp", "tblMeasureUnit", "tblSubType",
    "tblUser", "tblSystemPrivillenge", "tblUserPrivillenge", "tblSystemInfo", "tblStockInfo",
    "tblBillInfo", "tblBillInfoEntry", "tblViewDesc", "tblFindInfo", "tblFindInfoEntry",
    "tblFindInfoEntry2", "tblTableInfo", "tblBillPrint", "tblReportPrint", "tblPrintInfo",
    "tblSelfReport", "tblReportKey", "tblItemInput", "t_GS_tableInfo",
    "tblPayment", "tblPaymentEntry", "tblOwedBal", "tblCreditLimit", "tblPayAccount",
};

// Serves two tests: the exact comparison with the views the set holds, and the one that selects
// from each name in turn.
const QStringList kViews = {
    "vInitData", "vGIn", "vGWGIn", "vGSCOut", "vGProductOut", "vPD", "vGMore", "vGOtherIn",
    "vGOtherOut", "vGMove", "vICItem", "vOrganization", "vSupply", "vStock", "vDepartment",
    "vEmp", "vMeasureUnit", "vGoodsInOutDetail", "vGBillSum1", "vGNotice", "vGNoticeBatchno",
};

// Works on its own copy and lowers the names before sorting, so that neither spelling nor order
// depends on case: PostgreSQL folds unquoted names to lower case, SQLite keeps them as written.
// Duplicates stay, so a name listed twice makes the comparison fail.
QStringList lowerSorted(QStringList names)
{
    for (QString& n : names)
        n = n.toLower();
    names.sort();
    return names;
}

// The set's own tables ("table") or views ("view"), as a file or a server lists them.
QStringList namesOfType(db::Connection& c, const char* type)
{
    QStringList names;
    // One bound value serves both catalogues. SQLite stores "table" or "view" as it is; on a
    // server the CASE turns "view" into VIEW and anything else into BASE TABLE. The NOT LIKE drops
    // SQLite's internal tables, such as sqlite_sequence, which no schema script declares.
    db::Recordset rs = c.query(c.isServer() ? QStringLiteral("SELECT table_name AS name FROM information_schema.tables"
                                                             " WHERE table_schema = current_schema()"
                                                             " AND table_type = CASE CAST(? AS TEXT) WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END")
                                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite%'"),
                               {QString::fromLatin1(type)});
    for (; !rs.eof(); rs.moveNext())
        names << rs.text(QStringLiteral("name"));
    return names;
}

// Ignores case because the tables, the dictionary rows and the lists here spell the same column
// differently, for instance FQTY and fQty.
bool hasColumn(const QStringList& columns, const QString& name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

// Each test gets a fresh set from the fixture, so the tests below that insert rows cannot disturb
// the others.
class TemplateSchema : public AccountSetFixture {};

TEST_F(TemplateSchema, OpensWithIntactStructureAndReferences)
{
    PELVAN_FILE_SET_ONLY();
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(db().query(QStringLiteral("PRAGMA foreign_key_check")).eof()) << "a bill line without its bill";
}

// Equality works both ways: a missing name fails, and so does an extra one, such as a work table
// left behind by the build.
TEST_F(TemplateSchema, HoldsExactlyThePermanentTablesAndViews)
{
    EXPECT_EQ(lowerSorted(namesOfType(db(), "table")), lowerSorted(kPermanentTables));
    EXPECT_EQ(lowerSorted(namesOfType(db(), "view")), lowerSorted(kViews));
}

// SQLite does not resolve a view's columns when the view is created, so one that names a missing
// column fails only when it is selected from.
TEST_F(TemplateSchema, EveryViewSelects)
{
    for (const QString& view : kViews) {
        SCOPED_TRACE(view.toStdString());
        EXPECT_NO_THROW(db().query(QStringLiteral("SELECT * FROM %1").arg(view)));
    }
}

// The first columns of every bill-kind view, in this order.
const QStringList kFixedBillViewColumns = {
    "fIsAdjustAmount", "frob", "finterid", "fstatus", "fbillno", "fcancellation", "fdate",
    "foperator", "fchecker", "fhookinterid", "fyear", "fperiod", "fStatusname",
    "fcancellationName", "fcheckerName", "foperatorName", "fentryid", "forderid", "fmodel",
    "fUnit", "fBillNumber",
};

// What one bill kind's view must offer. hasRobName is checked in both directions, while ownColumns
// only have to be present.
struct BillViewCase {
    int kind;
    bool hasRobName;
    QStringList ownColumns;  // beyond those every kind has
};

// The fixed columns are checked by position, the remaining ones by name only, so a view may order
// those freely and may hold more than are listed.
TEST_F(TemplateSchema, BillKindViewsHaveTheColumnsReadersUse)
{
    const QStringList everyKind = {"fitemid", "fitemidNumber", "fitemidName", "fbatchno", "fQty",
                                   "fPrice", "fAmount", "fMemory", "fstockid1", "fstockid1Number",
                                   "fstockid1Name", "fnote"};
    const BillViewCase cases[] = {
        {0, false, {}},
        {1, true, {"fsupplyid", "fsupplyidNumber", "fsupplyidName"}},
        {2, false, {"fdeptid", "fdeptidNumber", "fdeptidName"}},
        {3, true, {"fdeptid", "fdeptidNumber", "fdeptidName", "femperid", "femperidNumber", "femperidName"}},
        {4, false, {"fcustomerid", "fcustomeridNumber", "fcustomeridName", "famountTax"}},
        {5, false, {"femperid", "femperidNumber", "femperidName"}},
        {6, false, {}},
        {7, false, {}},
        {8, false, {}},
        {9, false, {"fstockid2", "fstockid2Number", "fstockid2Name"}},
    };
    for (const BillViewCase& c : cases) {
        const QString view = billview::viewNameOfKind(c.kind);
        SCOPED_TRACE(view.toStdString());
        const QStringList columns = db().columnsOf(view);
        // Guards the at(i) calls below, which need at least as many columns as the fixed list has.
        // Being an ASSERT, it ends the whole test, and later kinds go unchecked.
        ASSERT_GT(columns.size(), kFixedBillViewColumns.size());
        for (int i = 0; i < kFixedBillViewColumns.size(); ++i)
            EXPECT_EQ(columns.at(i).toLower(), kFixedBillViewColumns.at(i).toLower()) << "position " << i;
        // Kinds 1 and 3 must have this column and the other eight must not, so adding it to
        // another view fails here.
        EXPECT_EQ(hasColumn(columns, QStringLiteral("frobname")), c.hasRobName);
        for (const QString& name : everyKind + c.ownColumns)
            EXPECT_TRUE(hasColumn(columns, name)) << name.toStdString();
    }
}

// Fields that list setup, query dialogs and template designers offer must be columns of the
// view they are read from.
TEST_F(TemplateSchema, ListSetupAndCaptionRowsNameColumnsOfTheirViews)
{
    const char* sources[] = {"tblFindInfoEntry", "tblFindInfoEntry2", "tblViewDesc"};
    int checked = 0;
    for (const char* table : sources) {
        // A type below 6000 is a bill kind; above that it is 6000 plus a class id, so 6004 joins
        // class 4. The LEFT JOIN keeps rows whose class does not exist: their view name comes out
        // empty and fails the check below, where an inner join would silently lose them.
        db::Recordset rs = db().query(QStringLiteral(
            "SELECT t.ftypeid, t.fFieldName, k.fviewname FROM %1 AS t"
            " LEFT JOIN tblItemClass AS k ON k.fitemclassid = t.ftypeid - 6000"
            " WHERE t.ftypeid <> 3000").arg(QLatin1String(table)));
        for (; !rs.eof(); rs.moveNext()) {
            const int type = int(rs.integer(QStringLiteral("ftypeid")));
            const QString view = type < 6000 ? billview::viewNameOfKind(type) : rs.text(QStringLiteral("fviewname"));
            const QString field = rs.text(QStringLiteral("fFieldName"));
            ASSERT_FALSE(view.isEmpty()) << table << " type " << type;
            EXPECT_TRUE(hasColumn(db().columnsOf(view), field))
                << table << ": " << field.toStdString() << " is not a column of " << view.toStdString();
            ++checked;
        }
    }
    // Without this the test would pass on empty tables, as the loop would check nothing.
    EXPECT_GT(checked, 100);
}

// The basic-data export reads one column per visible dictionary field (linked ones by name)
// and the parent's name from the class view.
TEST_F(TemplateSchema, ClassViewsCarryTheirDictionaryFields)
{
    db::Recordset rs = db().query(QStringLiteral(
        "SELECT k.fviewname, t.fFieldName, t.fItemType FROM tblItemClass AS k"
        " JOIN tblTableInfo AS t ON t.fitemclassid = k.fitemclassid"
        " WHERE k.fitemtype = '0' AND t.fisvisible = 1"));
    // An empty join would leave the loop with nothing to check and the test passing.
    ASSERT_FALSE(rs.eof());
    for (; !rs.eof(); rs.moveNext()) {
        const QString view = rs.text(QStringLiteral("fviewname"));
        const bool linked = !rs.text(QStringLiteral("fItemType")).isEmpty();
        // A field with an item type holds a link, so its readable column is looked for: fdeptid
        // would become fdeptidName. A field without one is looked for under its own name.
        const QString field = rs.text(QStringLiteral("fFieldName")) + (linked ? QStringLiteral("Name") : QString());
        const QStringList columns = db().columnsOf(view);
        for (const QString& name : {field, QStringLiteral("fitemid"), QStringLiteral("fParentIdName"), QStringLiteral("fislock")})
            EXPECT_TRUE(hasColumn(columns, name)) << view.toStdString() << " lacks " << name.toStdString();
    }
}

TEST_F(TemplateSchema, CodesAndKeysCompareWithoutRegardToCase)
{
    struct Lookup { const char* sql; const char* value; int rows; };
    // Each value is written in a case of its own, and the exact count shows that the comparison
    // finds every matching row, not just some.
    const Lookup lookups[] = {
        {"SELECT count(*) FROM tblMaxNum WHERE ftablename = ?", "icstockbill", 1},
        {"SELECT count(*) FROM tblBillInfoEntry WHERE fFieldName = ?", "FQTY", 10},
        {"SELECT count(*) FROM tblBillInfo WHERE ffieldname = ?", "FSTOCKID1", 10},
        {"SELECT count(*) FROM tblFindInfoEntry WHERE fFieldName = ?", "FAMOUNT", 8},   // one a journal
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(db().scalar(QString::fromLatin1(l.sql), {QString::fromLatin1(l.value)}).toInt(), l.rows) << l.sql;

    // The first insert must succeed. The second has a new id and differs from the first name only
    // in case, so only the name can make it fail.
    db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername) VALUES (2, 'Clerk')"));
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO tblUser (fuserid, fusername) VALUES (3, 'CLERK')")), db::DbError);
}

// Any item already in the table will do. A second row for it must be refused by the database
// itself, whatever its quantity and amount.
TEST_F(TemplateSchema, CurrentStockKeepsOneRowPerItem)
{
    const QVariant item = db().scalar(QStringLiteral("SELECT fitemid FROM tblTimeStock LIMIT 1"));
    ASSERT_TRUE(item.isValid());
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, 1, 1)"), {item}),
                 db::DbError);
}

TEST_F(TemplateSchema, ParametersSuitThisProgram)
{
    auto parameter = [&](int id) { return db().scalar(QStringLiteral("SELECT fvalue FROM tblSystemInfo WHERE ftypeid = ?"), {id}); };
    EXPECT_EQ(parameter(18).toString(), QLatin1String(Session::ProgramDataVersion));
    EXPECT_EQ(parameter(21).toString(), QLatin1String(Session::ProgramEditionCode));
    // Rows 4 and 5 are compared with rows 1 and 2 rather than with constants, so the starting
    // values may change as long as both of a pair change together.
    EXPECT_EQ(parameter(4).toString(), parameter(1).toString());
    EXPECT_EQ(parameter(5).toString(), parameter(2).toString());
    // There must be no value at all; an empty string would still be a valid QVariant and fail
    // here.
    EXPECT_FALSE(parameter(45).isValid());
    // Every numeric row the log-in converts must hold a number.
    for (int id : {1, 2, 4, 5, 7, 8, 14, 19, 30, 31, 34, 42, 100}) {
        bool ok = false;
        // A missing row fails too: its value becomes an empty string, which toInt does not accept.
        parameter(id).toString().toInt(&ok);
        EXPECT_TRUE(ok) << "row " << id;
    }
}

TEST_F(TemplateSchema, PrintTemplateRowsExistForEveryReportAndIssuedKind)
{
    // The 18 report ids that must have a row. The comparison below fails on a missing id as well
    // as on an extra one.
    const QSet<int> reports = {60, 62, 63, 64, 65, 66, 67, 68, 70, 71, 74, 100, 102, 104, 106, 108, 110, 111};
    QSet<int> present;
    db::Recordset rs = db().query(QStringLiteral("SELECT finterid, fFileName FROM tblReportPrint"));
    for (; !rs.eof(); rs.moveNext()) {
        present << int(rs.integer(QStringLiteral("finterid")));
        EXPECT_TRUE(rs.text(QStringLiteral("fFileName")).endsWith(QLatin1String(".grf")));
    }
    EXPECT_EQ(present, reports);
    // The set of ids cannot show two reports sharing one file. That would leave 17 distinct names
    // for 18 reports and fail here.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(DISTINCT fFileName) FROM tblReportPrint")).toInt(), reports.size());

    // Unlike the column checks, this comparison minds case: the stored view name must be spelled
    // as viewNameOfKind gives it.
    for (int kind : {1, 3, 5})
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT fViewName FROM tblBillPrint WHERE ftypeid = ?"), {kind}).toString(),
                  billview::viewNameOfKind(kind));
}

} // namespace
