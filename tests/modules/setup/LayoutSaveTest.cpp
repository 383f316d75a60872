/*
 * Saves edited bill layouts and checks what a save reaches: the layout's own rows, the bill
 * tables' columns, the view over them, the field lists and the bill editor. A test loads a layout,
 * changes it in memory and passes it to save(), and nothing is stored before that call. Where a
 * save must change nothing or is refused, everythingASaveTouches() is taken before and after and
 * the two are compared. The tests share the fixture's database helpers.
 */
#include "billframe/store/BillReader.h"
#include "billframe/store/BillSaver.h"
#include "billframe/journal/JournalLayout.h"
#include "common/BillKindView.h"
#include "common/FieldDescriptions.h"
#include "platform/db/DbError.h"
#include "tests/modules/setup/SetupFixture.h"
#include "tests/support/InjectedFault.h"

#include <QLabel>
#include <functional>

namespace {

using LayoutSaveTest = SetupFixture;

// Follows one added field and one added column through the places that use a layout, from the
// table definitions to a stored bill read back.
TEST_F(LayoutSaveTest, UserFieldAndFloatColumnReachEditorBillsViewsAndFieldLists)
{
    DesignerLayout layout = load();
    // The counts matter for the names below: with three fields and nine columns present, the next
    // ones are numbered 4 and 10.
    ASSERT_EQ(layout.fields.size(), 3);
    ASSERT_EQ(layout.columns.size(), 9);
    EXPECT_EQ(layout.addField(QStringLiteral("A")).fieldName, QStringLiteral("fMainSelfAA4"));
    // The reference points into the layout, so the settings made through it are part of what
    // save() receives.
    DesignerColumn& column = layout.addColumn(QStringLiteral("A"), 1300);
    EXPECT_EQ(column.fieldName, QStringLiteral("fEntrySelfBA10"));
    column.caption = QStringLiteral("重量");
    column.dataType = QStringLiteral("2");
    column.decimals = QStringLiteral("2");
    save(layout);

    // The field was left as addField() made it, and its column in the table is text; the column
    // set to data type 2 becomes REAL.
    EXPECT_EQ(declaredType(QStringLiteral("icstockbill"), QStringLiteral("fMainSelfAA4")), QStringLiteral("VARCHAR(200)"));
    EXPECT_EQ(declaredType(QStringLiteral("icstockbillentry"), QStringLiteral("fEntrySelfBA10")), QStringLiteral("REAL"));
    EXPECT_EQ(rows(QStringLiteral("SELECT findex, fcaption, fleft, ftop, fwidth, ftabindex, fsystemtype, fisinsert, fisvisible, fCanNull"
                                  " FROM tblBillInfo WHERE ftypeid = 1 AND findex = 4")),
              QStringList{QStringLiteral("4|自定义项目:|200|800|1755|3|0|1|1|0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT fCol, fcaption, fType, fNumberDec, fWidth, fIsInsert, fIsVisible, fSystemTypeId"
                                  " FROM tblBillInfoEntry WHERE ftypeid = 1 AND fCol = 10")),
              QStringList{QStringLiteral("10|重量|2|2|1300|1|1|0")});

    // The print designers' field list and the journal's columns offer both.
    const QList<FieldDescription> fields = readFieldDescriptions(db(), 1);
    EXPECT_TRUE(fields.contains(FieldDescription{QStringLiteral("fMainSelfAA4"), QStringLiteral("自定义项目:")}));
    EXPECT_TRUE(fields.contains(FieldDescription{QStringLiteral("fEntrySelfBA10"), QStringLiteral("重量")}));
    // The journal reads its columns from this table, so both names are entered by hand with entry
    // numbers 900 and 901. They are then expected as the last two, in that order.
    db().execute(QStringLiteral("INSERT INTO tblFindInfoEntry (ftypeid, fEntryId, fFieldName, fTitleName, fAlign) VALUES"
                                " (1, 900, 'fEntrySelfBA10', '重量', 7), (1, 901, 'fMainSelfAA4', '自定义', 1)"));
    const QList<JournalColumn> journal = JournalLayout::read(db(), 1, db().columnsOf(QStringLiteral("vGIn")));
    EXPECT_EQ(journal.at(journal.size() - 2).field, QStringLiteral("fEntrySelfBA10"));
    EXPECT_EQ(journal.last().field, QStringLiteral("fMainSelfAA4"));

    // The editor builds both from the saved layout.
    frmMainBill editor(state);
    // Row 0 of the editor's grid holds the captions, and the grid column has the same number as
    // the layout column, 10.
    EXPECT_EQ(editor.fps1->text(0, 10), QStringLiteral("重量"));
    bool labelShown = false;
    for (const QLabel* label : editor.findChildren<QLabel*>())
        labelShown = labelShown || label->text() == QStringLiteral("自定义项目:");
    EXPECT_TRUE(labelShown);

    // A bill keeps the fraction; the stock moves as before.
    const BillLayout saved = BillLayout::read(db(), 1);
    // One line of item 13 with quantity 10 at price 0.5, which is why the stock must rise by 10
    // and its amount by 5 further down.
    BillData b = bill({{13, 10, 0.5}});
    b.fieldTexts = {QStringLiteral("备注"), QStringLiteral("头字段值")};
    // Cells are keyed by column number, so key 10 is the added column. It carries 1.25 because a
    // fraction would be lost in an integer column.
    b.lines[0].cells.insert(10, LineCell{QStringLiteral("1.25"), QString(), 1.25});
    const StockPosting::Level before = StockPosting::current(db()).value(13);
    BillSaver saver(db(), saved);
    const SaveResult r = saver.insertBill(b, context());
    ASSERT_TRUE(r.saved());
    // The value is read through the view and not the table, so this also shows that the save gave
    // the view the new columns.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fEntrySelfBA10 FROM vGIn WHERE finterid = ?"), {r.billId}).toDouble(), 1.25);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fMainSelfAA4 FROM vGIn WHERE finterid = ?"), {r.billId}).toString(), QStringLiteral("头字段值"));
    const std::optional<StoredBill> back = BillReader::read(db(), saved, QStringLiteral("vGIn"), r.billId);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->data.lines.at(0).cells.value(10).text.toDouble(), 1.25);
    EXPECT_EQ(back->data.fieldTexts.value(1), QStringLiteral("头字段值"));
    const StockPosting::Level after = StockPosting::current(db()).value(13);
    EXPECT_DOUBLE_EQ(after.qty - before.qty, 10);
    EXPECT_DOUBLE_EQ(after.amount - before.amount, 5);
    // The level kept up to date by posting must agree with the one worked out anew, so the extra
    // column has not disturbed the stock.
    EXPECT_EQ(StockPosting::current(db()), StockPosting::rebuild(db()));
}

TEST_F(LayoutSaveTest, NewColumnsGetTheSqlTypeOfTheirDataType)
{
    struct Case { const char* type; const char* link; const char* expected; };
    // The last case has the same data type as the second but is linked to a class, and the link
    // decides: it gives INTEGER where the type alone gives REAL.
    const Case cases[] = {
        {"1", "0", "INTEGER"}, {"2", "0", "REAL"}, {"3", "0", "VARCHAR(200)"},
        {"6", "0", "DATETIME"}, {"7", "0", "REAL"}, {"2", "1", "INTEGER"},
    };
    DesignerLayout layout = load();
    for (const Case& c : cases) {
        DesignerColumn& column = layout.addColumn(QStringLiteral("A"), 1000);
        column.dataType = QString::fromLatin1(c.type);
        column.linkKind = QString::fromLatin1(c.link);
        // A linked column needs the class it refers to; the unlinked ones carry 0.
        column.classId = column.linkKind == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("0");
    }
    DesignerField& linked = layout.addField(QStringLiteral("A"));
    linked.linkKind = QStringLiteral("2");
    linked.classId = QStringLiteral("100");
    save(layout);
    // The six columns are added in one save after the existing nine, so case i has number 10 + i,
    // and the linked one at i = 5 is fEntrySelfBA15.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(declaredType(QStringLiteral("icstockbillentry"), QStringLiteral("fEntrySelfBA%1").arg(10 + i)),
                  QLatin1String(cases[i].expected)) << i;
    EXPECT_EQ(declaredType(QStringLiteral("icstockbill"), QStringLiteral("fMainSelfAA4")), QStringLiteral("INTEGER"));
    // A server keeps names in lower case.
    const QStringList view = db().columnsOf(QStringLiteral("vGIn"));
    // In the view a linked column or field also appears as a number and a name, so both are looked
    // for under the two linked names.
    for (const char* name : {"fEntrySelfBA15Number", "fEntrySelfBA15Name", "fMainSelfAA4Number", "fMainSelfAA4Name"})
        EXPECT_TRUE(view.contains(QLatin1String(name), Qt::CaseInsensitive)) << name;
}

// Saving a layout that was only loaded must give back the same rows, even for values that were put
// there by other means than the designer.
TEST_F(LayoutSaveTest, UnchangedLayoutIsRewrittenAsItWasWithValuesTheDesignerDoesNotOffer)
{
    // A money column and the parameters dialog's captions and decimals are kept by a save.
    db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fType = 4, fNumberDec = 3 WHERE ftypeid = 1 AND fFieldName = 'fAmount'"));
    db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fcaption = '商品代码' WHERE ftypeid = 1 AND fFieldName = 'fitemid'"));
    db().execute(QStringLiteral("UPDATE tblBillInfoEntry SET fNumberDec = 4 WHERE ftypeid = 1 AND fFieldName = 'fQty'"));
    // The rows were edited directly, without a save. The view is built again first, so that the
    // state taken as before already belongs to the edited rows.
    billview::recreateBillKindView(db(), 1);
    for (int kind : {1, 3, 5}) {
        SCOPED_TRACE(kind);
        const QStringList before = everythingASaveTouches(kind);
        // The letter follows from the kind: 1 gives A, 3 gives C and 5 gives E.
        save(load(kind), kind, QString(QChar(u'A' + kind - 1)));
        EXPECT_EQ(everythingASaveTouches(kind), before);
    }
}

// The first save keeps the widths the layout came with: a width dragged then or in a later save
// counts as set in the designer, so the editor keeps it; an added column's only once dragged.
TEST_F(LayoutSaveTest, WidthsDraggedInTheDesignerCountAsSet)
{
    DesignerLayout layout = load();
    layout.widths[2] = 1300;
    layout.addColumn(QStringLiteral("A"), BillColumn::DefaultWidthTwips);
    save(layout);
    // Widths are indexed from 0 and columns numbered from 1, so widths[2] is column 3. Column 10
    // is missing here because it still has the width it was added with.
    EXPECT_EQ(widthsChosen(1), QList<int>{3});

    // Loading again brings in the stored state with the added column, so there are now ten widths
    // and index 9 is valid.
    layout = load();
    ASSERT_EQ(layout.widths.size(), 10);
    layout.widths[1] = 3000;
    layout.widths[9] = 1500;
    save(layout);
    // Column 3 was not touched in this save, so its mark must have been kept from the first one.
    EXPECT_EQ(widthsChosen(1), (QList<int>{2, 3, 10}));
}

// A save that fails late must undo what it had already done. The layout has a new field, a new
// column and a changed caption, so there are both rows and table definitions to take back.
TEST_F(LayoutSaveTest, AFailureInTheMiddleLeavesRowsTablesAndViewAsTheyWere)
{
    DesignerLayout layout = load();
    layout.addField(QStringLiteral("A"));
    layout.addColumn(QStringLiteral("A"), 1000).dataType = QStringLiteral("2");
    layout.columns[1].caption = QStringLiteral("改过的名称");
    // The captions are written after the rows and the new columns.
    const testing_support::InjectedFault fault(db(), QStringLiteral("tblViewDesc"), QStringLiteral("INSERT"));
    const QStringList before = everythingASaveTouches();
    EXPECT_THROW(save(layout), db::DbError);
    EXPECT_EQ(everythingASaveTouches(), before);
    // Checked by itself because the column is a change to the table's structure, which has to be
    // undone along with the rows.
    EXPECT_FALSE(db().columnExists(QStringLiteral("icstockbillentry"), QStringLiteral("fEntrySelfBA10")));
}

TEST_F(LayoutSaveTest, NamesThatAreNotPlainAreRefusedBeforeReachingSql)
{
    // The change is applied to a freshly loaded layout. It may also alter the database, as the
    // first case does, or only prepare the layout, as the last one does.
    struct Case { const char* what; std::function<void(DesignerLayout&)> change; };
    const Case cases[] = {
        {"class table", [&](DesignerLayout&) {
             db().execute(QStringLiteral("UPDATE tblItemClass SET fitemtable = 'tblItem; drop table icitem' WHERE fitemclassid = 2"));
         }},
        {"new column", [](DesignerLayout& l) {
             // Placed unchecked into a statement that adds a column, this name would close it and
             // start a second one that drops a table. The count of icitem taken below would show
             // that.
             l.addColumn(QStringLiteral("A"), 1000).fieldName = QStringLiteral("x INTEGER); DROP TABLE icitem; --");
         }},
        {"new field", [](DesignerLayout& l) { l.addField(QStringLiteral("A")).fieldName = QStringLiteral("fMainSelfAA4\"x"); }},
        {"letter", [](DesignerLayout& l) { l.addField(QStringLiteral("A")); }},
    };
    const qint64 goods = db().scalar(QStringLiteral("SELECT count(*) FROM icitem")).toLongLong();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An outer transaction surrounds each case, so the rollback at its end also takes back the
        // altered class table and the next case starts from the original data.
        db().begin();
        DesignerLayout layout = load();
        c.change(layout);
        // Taken after the change, so that the altered class table is part of both states and only
        // the effect of save() can make them differ.
        const QStringList before = everythingASaveTouches();
        // In this case the layout itself is plain and the bad name is the letter handed to save().
        const QString letter = QLatin1String(c.what) == QLatin1String("letter") ? QStringLiteral("A\"") : QStringLiteral("A");
        try {
            save(layout, 1, letter);
            ADD_FAILURE() << "saved";
        } catch (const db::DbError& e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
        // These checks come before the rollback on purpose: they see what the refused save left
        // behind, not what the rollback restores.
        EXPECT_EQ(everythingASaveTouches(), before);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM icitem")).toLongLong(), goods);
        db().rollback();
    }
}

} // namespace
