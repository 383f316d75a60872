// Bill-kind views and their caption rows, generated from the layout rows of a kind.
#include "common/BillKindView.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"

namespace {

using billview::CaptionRow;
using testing_support::AccountSetFixture;

// Column names as both engines agree on them: a server folds the names it is given to lower case.
QStringList lowered(QStringList names)
{
    // The list came in by value, so the caller's names keep their case.
    for (QString& name : names)
        name = name.toLower();
    return names;
}

// Fixture for tests that change a kind's layout and look at the view generated from it. The add
// helpers only write the table column and the layout row; the view and the stored captions follow
// once the test calls recreateBillKindView. After that, storedCaptions reads the caption rows and
// viewRow reads a bill through the view.
class BillKindView : public AccountSetFixture {
protected:
    // A column added by the layout designer: a real column of the line table and a stored,
    // user-added layout row at the end of the grid.
    void addLineColumn(int kind, const QString& field, const char* sqlType, const QString& caption, int dataType,
                       int linkKind = 0, int classId = 0, int stored = 1)
    {
        // With stored at 0 the table gets no column, and the layout row below carries fIsInsert 0
        // to match.
        if (stored)
            db().execute(QStringLiteral("ALTER TABLE icstockbillentry ADD %1 %2").arg(field, QLatin1String(sqlType)));
        // The aggregate yields one row, placed one past the kind's last column: if the highest
        // fCol is 9, the new one gets 10. The kind is bound twice, once as the value to insert and
        // once to find that maximum.
        db().execute(QStringLiteral(
            "INSERT INTO tblBillInfoEntry (ftypeid, fCol, fcaption, fFieldName, fType, fFieldType, fColId,"
            " fSystemType, fSystemTypeId, fIsInsert, fIsVisible)"
            " SELECT ?, max(fCol) + 1, ?, ?, ?, ?, ?, 0, 0, ?, 1 FROM tblBillInfoEntry WHERE ftypeid = ?"),
            {kind, caption, field, dataType, linkKind, classId, stored, kind});
    }

    void addHeadField(int kind, const QString& field, const QString& caption, int linkKind, int classId)
    {
        // A linked head field holds the id of the row it points to, hence INTEGER; an unlinked one
        // holds text.
        db().execute(QStringLiteral("ALTER TABLE icstockbill ADD %1 %2").arg(field, linkKind ? QStringLiteral("INTEGER") : QStringLiteral("TEXT")));
        // Numbered like the line columns, one past the kind's highest findex, so the new field
        // comes last among the head fields.
        db().execute(QStringLiteral(
            "INSERT INTO tblBillInfo (ftypeid, findex, fcaption, ffieldname, fCanNull, fFieldType, fitemclassid,"
            " fsystemtype, fisinsert, fisvisible)"
            " SELECT ?, max(findex) + 1, ?, ?, 1, ?, ?, 0, 1, 1 FROM tblBillInfo WHERE ftypeid = ?"),
            {kind, caption, field, linkKind, classId, kind});
    }

    QList<CaptionRow> storedCaptions(int kind)
    {
        QList<CaptionRow> rows;
        // Tests compare the whole list by position, so the rows must come back in the order they
        // were written; rowid gives that.
        db::Recordset rs = db().query(
            QStringLiteral("SELECT fFieldName, fFieldDesc, fFieldType FROM tblViewDesc WHERE ftypeid = ? ORDER BY rowid"), {kind});
        for (; !rs.eof(); rs.moveNext())
            rows << CaptionRow{rs.text(QStringLiteral("fFieldName")), rs.text(QStringLiteral("fFieldDesc")),
                               int(rs.integer(QStringLiteral("fFieldType")))};
        return rows;
    }

    // A new bill of `kind` with one empty line of item `item`; returns its id.
    qint64 addBill(int kind, qint64 item)
    {
        // Ids continue from the highest one present, so bills added one after another in a test
        // get different ids.
        const qint64 id = db().scalar(QStringLiteral("SELECT max(finterid) + 1 FROM icstockbill")).toLongLong();
        // The bill number is the letter T and the id, for example T12, and so differs from bill to
        // bill. Columns not named here, frob among them, keep what the table gives them.
        db().execute(QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype, fOperator)"
                                    " VALUES (?, 'T' || ?, '2024-05-01', ?, 1)"), {id, id, kind});
        // Quantity, price and added columns are left unset on purpose: tests read through the view
        // what an unfilled column shows.
        db().execute(QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid) VALUES (?, 1, 1, ?)"),
                     {id, item});
        return id;
    }

    db::Recordset viewRow(int kind, qint64 billId)
    {
        // The view has one row per bill line and addBill writes one line, so one row is expected.
        // A join that dropped the line for want of a linked row, or doubled it, would show up
        // here.
        db::Recordset rs = db().query(
            QStringLiteral("SELECT * FROM %1 WHERE finterid = ?").arg(billview::viewNameOfKind(kind)), {billId});
        EXPECT_EQ(rs.recordCount(), 1);
        return rs;
    }

    qint64 anyGoodsItem() { return db().scalar(QStringLiteral("SELECT min(fitemid) FROM icitem")).toLongLong(); }
};

// Kind 1 as the template lays it out: line columns by role, then head fields by number.
TEST_F(BillKindView, CaptionsAndColumnsOfTheTemplateInboundLayout)
{
    // Order counts here. A linked field gives two captions, code and name, and none for its id:
    // fsupplyid appears only as fsupplyidNumber and fsupplyidName. The last value is 1 for
    // quantity, price and amount and 0 for the rest.
    const QList<CaptionRow> expected = {
        {"fbillno", "单据编号", 0}, {"fdate", "单据日期", 0}, {"fstatusName", "状态", 0},
        {"fcancellationName", "作废情况", 0}, {"fcheckername", "审核人", 0}, {"fOperatorName", "制单人", 0},
        {"fModel", "规格型号", 0}, {"fUnit", "计量单位", 0}, {"frobname", "采购/退货", 0},
        {"fMemory", "备注", 0}, {"fitemidNumber", "货品代码编码", 0}, {"fitemidName", "货品代码名称", 0},
        {"fQty", "数量", 1}, {"fPrice", "单价", 1}, {"fAmount", "金额", 1}, {"fbatchno", "批次", 0},
        {"fsupplyidNumber", "供应商：编码", 0}, {"fsupplyidName", "供应商：名称", 0},
        {"fstockid1Number", "仓库：编码", 0}, {"fstockid1Name", "仓库：名称", 0}, {"fnote", "备注：", 0},
    };
    // The same list is checked twice: as computed from the layout now, and as already stored in
    // the account set, since this test never regenerates the view.
    EXPECT_EQ(billview::captionRows(billview::readKindLayout(db(), 1)), expected);
    EXPECT_EQ(storedCaptions(1), expected);

    // Only the end of the column list is compared, from frobname on. Unlike the captions, the view
    // does hold the id of each linked field, ahead of its code and name.
    const QStringList columns = db().columnsOf(QStringLiteral("vGIn"));
    const QStringList tail = {"frobname", "fMemory", "fitemid", "fitemidNumber", "fitemidName", "fQty", "fPrice",
                              "fAmount", "fbatchno", "fsupplyid", "fsupplyidNumber", "fsupplyidName", "fstockid1",
                              "fstockid1Number", "fstockid1Name", "fnote"};
    EXPECT_EQ(lowered(columns.mid(columns.size() - tail.size())), lowered(tail));
}

TEST_F(BillKindView, OnlyInboundAndRequisitionNameTheDirection)
{
    struct Case { int kind; const char* caption; const char* red; const char* blue; };
    // A null caption marks a kind that must have no direction at all, as with 5.
    const Case cases[] = {{1, "采购/退货", "退货", "采购"}, {3, "退库/出库", "退库", "出库"}, {5, nullptr, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QList<CaptionRow> rows = storedCaptions(c.kind);
        const bool hasRob = std::any_of(rows.begin(), rows.end(), [](const CaptionRow& r) { return r.fieldName == "frobname"; });
        ASSERT_EQ(hasRob, c.caption != nullptr);
        // Where the direction exists it is the ninth caption, after eight others; where it does
        // not, the ninth must be something else.
        EXPECT_EQ(rows.size() > 8 && rows.at(8).fieldName == "frobname", hasRob);
        const bool hasColumn = db().columnsOf(billview::viewNameOfKind(c.kind)).contains(QStringLiteral("frobname"));
        ASSERT_EQ(hasColumn, hasRob);
        // Kind 5 ends here, having neither caption nor view column to read.
        if (!hasRob)
            continue;
        EXPECT_EQ(rows.at(8).caption, QString::fromUtf8(c.caption));
        const qint64 blue = addBill(c.kind, anyGoodsItem());
        const qint64 red = addBill(c.kind, anyGoodsItem());
        // Only this bill gets frob 1. The other keeps the value it was inserted with and must read
        // as the ordinary direction.
        db().execute(QStringLiteral("UPDATE icstockbill SET frob = 1 WHERE finterid = ?"), {red});
        EXPECT_EQ(viewRow(c.kind, blue).text(QStringLiteral("frobname")), QString::fromUtf8(c.blue));
        EXPECT_EQ(viewRow(c.kind, red).text(QStringLiteral("frobname")), QString::fromUtf8(c.red));
    }
}

// A linked line column reads its class table, a linked head field of link kind 2 reads tblSubType.
TEST_F(BillKindView, UserAddedLinkedFieldsGiveIdCodeAndName)
{
    // Id 900 in class 100 is the row the head field added below will point to.
    db().execute(QStringLiteral("INSERT INTO tblSubType (fitemid, fitemclassid, fnumber, fname) VALUES (900, 100, 'Q1', '加急')"));
    // Link kind 1 with class 2 makes the line column point at suppliers, whose codes and names are
    // compared further down.
    addLineColumn(1, QStringLiteral("fEntrySelfBA10"), "INTEGER", QStringLiteral("承运商"), 1, 1, 2);
    addHeadField(1, QStringLiteral("fMainSelfAA4"), QStringLiteral("优先级："), 2, 100);
    // One call after both additions is enough, as the view is built from the whole layout of the
    // kind.
    billview::recreateBillKindView(db(), 1);

    const QStringList columns = db().columnsOf(QStringLiteral("vGIn"));
    const qsizetype added = lowered(columns).indexOf(QStringLiteral("fentryselfba10"));
    // A missing name gives -1, and the slice below starts one column earlier, so the index has to
    // be above 0.
    ASSERT_GT(added, 0);
    EXPECT_EQ(lowered(columns.mid(added - 1, 4)),
              lowered({"fbatchno", "fEntrySelfBA10", "fEntrySelfBA10Number", "fEntrySelfBA10Name"}))
        << "added columns follow the built-in ones";
    // The head field was numbered last, so its id, code and name close the view.
    EXPECT_EQ(lowered(columns.mid(columns.size() - 3)), lowered({"fMainSelfAA4", "fMainSelfAA4Number", "fMainSelfAA4Name"}));

    const QList<CaptionRow> captions = storedCaptions(1);
    // Captions are the field's own caption with 编码 or 名称 put after it, so the colon of a head
    // caption stays in the middle.
    EXPECT_TRUE(captions.contains(CaptionRow{"fEntrySelfBA10Number", "承运商编码", 0}));
    EXPECT_TRUE(captions.contains(CaptionRow{"fEntrySelfBA10Name", "承运商名称", 0}));
    EXPECT_TRUE(captions.contains(CaptionRow{"fMainSelfAA4Name", "优先级：名称", 0}));
    // The ids are columns of the view but must not be offered as captions.
    EXPECT_FALSE(std::any_of(captions.begin(), captions.end(), [](const CaptionRow& r) {
        return r.fieldName == "fEntrySelfBA10" || r.fieldName == "fMainSelfAA4";
    }));

    const qint64 supplier = db().scalar(QStringLiteral("SELECT min(fitemid) FROM tblSupply")).toLongLong();
    const qint64 filled = addBill(1, anyGoodsItem());
    db().execute(QStringLiteral("UPDATE icstockbillentry SET fEntrySelfBA10 = ? WHERE finterid = ?"), {supplier, filled});
    db().execute(QStringLiteral("UPDATE icstockbill SET fMainSelfAA4 = 900 WHERE finterid = ?"), {filled});
    db::Recordset row = viewRow(1, filled);
    EXPECT_EQ(row.integer(QStringLiteral("fEntrySelfBA10")), supplier);
    // Expected code and name are read from the supplier table itself, so the test does not depend
    // on which suppliers the account set holds.
    EXPECT_EQ(row.text(QStringLiteral("fEntrySelfBA10Number")),
              db().scalar(QStringLiteral("SELECT fnumber FROM tblSupply WHERE fitemid = ?"), {supplier}).toString());
    EXPECT_EQ(row.text(QStringLiteral("fEntrySelfBA10Name")),
              db().scalar(QStringLiteral("SELECT fname FROM tblSupply WHERE fitemid = ?"), {supplier}).toString());
    EXPECT_EQ(row.text(QStringLiteral("fMainSelfAA4Number")), QStringLiteral("Q1"));
    EXPECT_EQ(row.text(QStringLiteral("fMainSelfAA4Name")), QStringLiteral("加急"));

    // A bill with neither link filled must still appear in the view, with 0 for the id and empty
    // text for code and name instead of NULL.
    db::Recordset empty = viewRow(1, addBill(1, anyGoodsItem()));
    EXPECT_EQ(empty.value(QStringLiteral("fEntrySelfBA10")), QVariant(qint64(0)));
    EXPECT_EQ(empty.value(QStringLiteral("fEntrySelfBA10Name")), QVariant(QString()));
    EXPECT_EQ(empty.value(QStringLiteral("fMainSelfAA4Number")), QVariant(QString()));
}

TEST_F(BillKindView, UnlinkedColumnsShowTheEmptyValueOfTheirType)
{
    struct Case { const char* field; const char* sqlType; int dataType; QVariant empty; int captionType; };
    // The caption type does not follow the empty value: data type 7 shows 0 like types 1 and 2,
    // yet its caption type is 0 where theirs is 1. Type 6 shows a date, 1900-01-01, though its
    // column is TEXT.
    const Case cases[] = {
        {"fEntrySelfBE10", "TEXT", 3, QString(), 0},
        {"fEntrySelfBE11", "INTEGER", 1, qint64(0), 1},
        {"fEntrySelfBE12", "REAL", 2, qint64(0), 1},
        {"fEntrySelfBE13", "REAL", 7, qint64(0), 0},
        {"fEntrySelfBE14", "TEXT", 6, QStringLiteral("1900-01-01"), 0},
    };
    // The field name doubles as the caption, which is why the check below looks for the same text
    // in both places.
    for (const Case& c : cases)
        addLineColumn(5, QString::fromLatin1(c.field), c.sqlType, QString::fromLatin1(c.field), c.dataType);
    billview::recreateBillKindView(db(), 5);

    db::Recordset row = viewRow(5, addBill(5, anyGoodsItem()));
    const QList<CaptionRow> captions = storedCaptions(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        EXPECT_EQ(row.value(field), c.empty);
        EXPECT_TRUE(captions.contains(CaptionRow{field, field, c.captionType}));
    }
}

TEST_F(BillKindView, DisplayOnlyColumnIsNeitherViewColumnNorCaption)
{
    addLineColumn(3, QStringLiteral("fEntrySelfBC10"), "", QStringLiteral("说明"), 3, 0, 0, /*stored*/ 0);
    billview::recreateBillKindView(db(), 3);
    // Case is ignored because a server may fold the name; an exact comparison could then miss a
    // column that is there.
    EXPECT_FALSE(db().columnsOf(QStringLiteral("vGSCOut")).contains(QStringLiteral("fEntrySelfBC10"), Qt::CaseInsensitive));
    const QList<CaptionRow> captions = storedCaptions(3);
    // The search goes by caption text, so a row stored under some other field name would be found
    // as well.
    EXPECT_FALSE(std::any_of(captions.begin(), captions.end(), [](const CaptionRow& r) { return r.caption == "说明"; }));
}

// Names from layout rows reach SQL text only after a check against the schema; a refused
// layout leaves view and captions as they were.
TEST_F(BillKindView, LayoutsTheViewCannotExpressAreRefused)
{
    // The setup statements spoil a layout that is otherwise valid, and message is the part of the
    // refusal that names the cause.
    struct Case { const char* what; QStringList setup; const char* message; };
    const Case cases[] = {
        {"line field that is no column", {"UPDATE tblBillInfoEntry SET fFieldName = 'fNoSuch' WHERE ftypeid = 1 AND fCol = 6"}, "“fNoSuch”不是 icstockbillentry 的列"},
        {"head field that is no column", {"UPDATE tblBillInfo SET ffieldname = 'fNoSuch' WHERE ftypeid = 1 AND findex = 3"}, "“fNoSuch”不是 icstockbill 的列"},
        {"field name carrying SQL", {"UPDATE tblBillInfoEntry SET fFieldName = 'fqty) AS x FROM tblUser --' WHERE ftypeid = 1 AND fCol = 6"}, "“fqty) AS x FROM tblUser --”不是 icstockbillentry 的列"},
        {"linked class without a row", {"UPDATE tblBillInfo SET fitemclassid = 77 WHERE ftypeid = 1 AND findex = 1"}, "类别 77 不存在"},
        {"class whose table is missing",
         {"INSERT INTO tblItemClass VALUES (50, '旧类别', '0', 'tblGone', 'vGone')",
          "UPDATE tblBillInfoEntry SET fColId = 50 WHERE ftypeid = 1 AND fCol = 1"}, "“tblGone”不存在"},
        {"head link kind without a class", {"UPDATE tblBillInfo SET fitemclassid = 0 WHERE ftypeid = 1 AND findex = 1"}, "“fsupplyid”的关联类型与关联类别不一致"},
        {"head class without a link kind", {"UPDATE tblBillInfo SET fFieldType = 0 WHERE ftypeid = 1 AND findex = 2"}, "“fstockid1”的关联类型与关联类别不一致"},
        {"unknown data type", {"UPDATE tblBillInfoEntry SET fType = 5 WHERE ftypeid = 1 AND fCol = 9"}, "“fMemory”的数据类型 5 无效"},
    };
    // Taken once, before the first case: each refusal is measured against this same state.
    const QStringList columnsBefore = db().columnsOf(QStringLiteral("vGIn"));
    const QList<CaptionRow> captionsBefore = storedCaptions(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own transaction and never commits it, so its spoiled layout is not
        // meant to reach the next case.
        db::Transaction tx(db());
        for (const QString& sql : c.setup)
            db().execute(sql);
        try {
            billview::recreateBillKindView(db(), 1);
            // Reached only if the call did not throw, which means the layout was taken.
            ADD_FAILURE() << "accepted";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        // Still inside the transaction, with the spoiled layout in place. Unchanged columns and
        // captions are therefore due to the refusal itself and not to a rollback.
        EXPECT_EQ(db().columnsOf(QStringLiteral("vGIn")), columnsBefore);
        EXPECT_EQ(storedCaptions(1), captionsBefore);
    }
    // No layout is altered for this one: kind 10 must be refused as the account set stands.
    EXPECT_THROW(billview::recreateBillKindView(db(), 10), db::DbError);
}

// Linked fields take the aliases d..z, lines before heads.
TEST(BillKindViewSql, AliasesRunOutAfterTwentyThreeLinkedFields)
{
    // Built by hand, since createViewSql needs only the layout and no database.
    billview::KindLayout layout;
    layout.kind = 7;
    // Counting from d, field 0 gets d and field 22 gets z, so 23 linked fields use up the letters
    // exactly.
    for (int i = 0; i < 23; ++i)
        layout.headFields << billview::LayoutField{QStringLiteral("fMainSelfAG%1").arg(i), QString(), 0, 1, 4, QStringLiteral("tblStock")};
    const QString sql = billview::createViewSql(layout);
    EXPECT_TRUE(sql.contains(QStringLiteral("AS d ON d.fitemid = a.\"fMainSelfAG0\"")));
    EXPECT_TRUE(sql.contains(QStringLiteral("AS z ON z.fitemid = a.\"fMainSelfAG22\"")));

    // The limit covers lines and heads together: one linked line column on top of the 23 head
    // fields makes 24, and no letter is left for the last.
    layout.lineColumns << billview::LayoutField{QStringLiteral("fitemid"), QString(), 3, 1, 3, QStringLiteral("icitem")};
    EXPECT_THROW(billview::createViewSql(layout), db::DbError);
}

} // namespace
