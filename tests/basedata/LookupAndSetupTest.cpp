/*
 * Checks the smaller stores and the set-up of classes against the fixture's account set: the id
 * counter, the pick list of chosen goods, the entries of lookup classes, and adding, changing and
 * removing classes and their fields. ClassSetup writes the classes and fields that ItemStore and
 * SubTypeStore then work by, so the longer tests set up a class first, fill it through a store,
 * and go back to ClassSetup to see what it still allows. Rules are checked by the exact text of
 * the Refusal, and their effects by SQL.
 */
#include "basedata/ClassSetup.h"
#include "basedata/ItemStore.h"
#include "basedata/MaxNum.h"
#include "basedata/PickList.h"
#include "basedata/Refusal.h"
#include "basedata/SubTypeStore.h"
#include "tests/support/AccountSetFixture.h"

using namespace basedata;

namespace {

class basedataData : public testing_support::AccountSetFixture {
protected:
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }

    // Gives the text of the refusal, or a marker when the write went through, so that a missing
    // refusal fails with a readable difference.
    QString refusal(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const Refusal& refused) {
            return refused.message();
        }
        return QStringLiteral("<not refused>");
    }

    // An id of 0 makes save add an entry; the id of an existing entry makes it change that one.
    static ItemRecord entry(const QString& number, const QString& name, qint64 id = 0)
    {
        ItemRecord r;
        r.id = id;
        r.number = number;
        r.name = name;
        return r;
    }
};

TEST_F(basedataData, MaxNumStartsAMissingCounterAtOne)
{
    // With its row gone, the counter must be created by the first call, which returns 1. The
    // second call spells the table name in capitals and must find the same counter; a new one
    // would return 1 again instead of 2.
    db().execute(QStringLiteral("DELETE FROM tblMaxNum WHERE ftablename = 'tblSubType'"));
    EXPECT_EQ(MaxNum::next(db(), QStringLiteral("tblSubType")), 1);
    EXPECT_EQ(MaxNum::next(db(), QStringLiteral("TBLSUBTYPE")), 2);
}

TEST_F(basedataData, PickListHoldsExactlyTheChosenGoodsInOrder)
{
    // Both users have a row beforehand. The one of user 1 must disappear, since replace drops the
    // old list, and the one of user 2 must stay.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, 20, 9), (2, 21, 4)"));
    // Pairs of good and quantity. The ids are in neither rising nor falling order, so a list
    // sorted by id would be noticed, and a quantity of 0 is kept like any other.
    PickList::replace(db(), 1, {{30, 5}, {14, 1.5}, {22, 0}});

    const db::Recordset rows = db().query(
        QStringLiteral("SELECT a.fitemid, a.fqty, a.fstockid, a.funitid, b.funitid FROM tblItemInput AS a "
                       "JOIN icitem AS b ON b.fitemid = a.fitemid WHERE a.fuserid = 1 ORDER BY a.fEntryId"));
    // Stops the test here if the count is wrong, because the loop reads rows 0 to 2 without
    // checking.
    ASSERT_EQ(rows.recordCount(), 3);
    const QList<QVariantList> expected{{30, 5.0}, {14, 1.5}, {22, 0.0}};
    // The columns are read by position because two of them are both called funitid: 3 is the unit
    // in the pick list and 4 the unit of the good itself.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.row(i).at(0).toLongLong(), expected[i][0].toLongLong());
        EXPECT_DOUBLE_EQ(rows.row(i).at(1).toDouble(), expected[i][1].toDouble());
        EXPECT_EQ(rows.row(i).at(2).toInt(), 0);
        EXPECT_EQ(rows.row(i).at(3).toInt(), rows.row(i).at(4).toInt()) << "each row carries its goods' unit";
        EXPECT_NE(rows.row(i).at(3).toInt(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblItemInput WHERE fuserid = 2 AND fitemid = 21")), 1)
        << "another user's pick list is left alone";
}

TEST_F(basedataData, LookupEntriesAddChangeDeleteWithUniqueCodes)
{
    SubTypeStore others(db(), *ItemClass::load(db(), 100));
    const qint64 first = others.save(entry(QStringLiteral(" a1 "), QStringLiteral("甲")));
    EXPECT_EQ(first, 1) << "ids come from tblMaxNum 'tblSubType'";
    EXPECT_EQ(others.save(entry(QStringLiteral("B1"), QStringLiteral("乙"))), 2);
    // "A1" clashes with the stored "a1", which was trimmed from " a1 " on saving. Neither this
    // refusal nor the next may move the counter past 2.
    EXPECT_EQ(refusal([&] { others.save(entry(QStringLiteral("A1"), QStringLiteral("丙"))); }),
              QStringLiteral("代码“A1”已经存在！"));
    EXPECT_EQ(refusal([&] { others.save(entry(QStringLiteral("C1"), QStringLiteral(" "))); }),
              QStringLiteral("名称不能为空！"));
    EXPECT_EQ(count(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblSubType'")), 2)
        << "a refused add takes no id";

    // The entry keeps its own code, which must not count as a duplicate of itself.
    others.save(entry(QStringLiteral("a1"), QStringLiteral("甲改"), first));
    QStringList shown;
    for (const ItemRecord& r : others.entries(QStringLiteral("改")))
        shown << r.number + QLatin1Char('/') + r.name;
    EXPECT_EQ(shown, QStringList{QStringLiteral("a1/甲改")});

    others.remove(first);
    EXPECT_EQ(others.entries().size(), 1);
}

TEST_F(basedataData, LookupEntryUsedOnABillIsKept)
{
    SubTypeStore others(db(), *ItemClass::load(db(), 100));
    const qint64 id = others.save(entry(QStringLiteral("01"), QStringLiteral("加急")));
    // The test gives the bills an extra column and declares it in tblBillInfo as holding entries
    // of class 100. The check for use has to go by that declaration, as the column is not one the
    // bills have from the start. Bill 1 then refers to the entry.
    db().execute(QStringLiteral("ALTER TABLE icstockbill ADD COLUMN fMainSelfAA9 INTEGER"));
    db().execute(QStringLiteral("INSERT INTO tblBillInfo (ftypeid, findex, fcaption, ffieldname, fFieldType, fitemclassid) "
                                "VALUES (1, 9, '类型：', 'fMainSelfAA9', 2, 100)"));
    db().execute(QStringLiteral("UPDATE icstockbill SET fMainSelfAA9 = ? WHERE finterid = 1"), {id});
    EXPECT_EQ(refusal([&] { others.remove(id); }), QStringLiteral("“加急”已被单据使用，不能删除！"));
    EXPECT_EQ(others.entries().size(), 1);
}

TEST_F(basedataData, BuiltInClassesAreNeitherRenamedNorRemoved)
{
    ClassSetup setup(db());
    // The name is read again after both attempts, so a refusal that came after the renaming would
    // be noticed.
    for (int classId : {1, 2, 3, 4, 5, 7, 9}) {
        const QString name = ItemClass::load(db(), classId)->name;
        const QString expected = QStringLiteral("“%1”是系统预设的类别，不能修改或删除！").arg(name);
        EXPECT_EQ(refusal([&] { setup.renameClass(classId, QStringLiteral("新名")); }), expected);
        EXPECT_EQ(refusal([&] { setup.removeClass(classId); }), expected);
        EXPECT_EQ(ItemClass::load(db(), classId)->name, name);
    }
}

TEST_F(basedataData, UserClassLivesInItsOwnTableUntilRemoved)
{
    ClassSetup setup(db());
    EXPECT_EQ(refusal([&] { setup.addClass(QStringLiteral("供应商"), QStringLiteral("0")); }),
              QStringLiteral("类别“供应商”已经存在！"));
    // The second argument is the kind of class: "0" for one with items in a table of its own, "1"
    // for a lookup class. The name is trimmed before it is stored.
    const int id = setup.addClass(QStringLiteral(" 项目 "), QStringLiteral("0"));
    EXPECT_EQ(id, 101) << "after the highest class id";
    const ItemClass created = *ItemClass::load(db(), id);
    EXPECT_EQ(created.name, QStringLiteral("项目"));
    EXPECT_TRUE(db().tableExists(created.table));

    // The returned number is what renameField and removeField take later. The fourth argument is
    // the linked class, 5 for departments and 0 where there is none; the last one makes the field
    // required.
    const int phone = setup.addField(id, QStringLiteral("负责人电话"), ClassField::Kind::Text, 0, true);
    const int dept = setup.addField(id, QStringLiteral("部门"), ClassField::Kind::Item, 5, false);
    ItemStore store(db(), created);
    // Code and name come first and the added fields follow in the order they were added, so the
    // phone is at 2 and the department at 3. The test stops if there are not four, since those
    // positions are read below.
    ASSERT_EQ(store.fields().size(), 4);
    ItemRecord r = entry(QStringLiteral("P1"), QStringLiteral("一号工程"));
    EXPECT_EQ(refusal([&] { store.save(r); }), QStringLiteral("负责人电话不能为空！"));
    r.setValue(store.fields().at(2).fieldName, QStringLiteral("123"));
    r.setValue(store.fields().at(3).fieldName, QStringLiteral("54"));
    const qint64 item = store.save(r);
    EXPECT_EQ(store.load(item)->shown(store.fields().at(3).fieldName), QStringLiteral("生产部"));

    setup.renameField(id, phone, QStringLiteral("电话"));
    setup.renameClass(id, QStringLiteral("工程"));
    EXPECT_EQ(ItemClass::load(db(), id)->name, QStringLiteral("工程"));
    EXPECT_EQ(refusal([&] { setup.removeField(id, 1); }), QStringLiteral("系统预设的字段不能删除！"));
    setup.removeField(id, dept);
    // A new store is built to see the fields as they are now. The next check looks at the table
    // itself: four columns, one more than the three fields left.
    EXPECT_EQ(ItemStore(db(), created).fields().size(), 3);
    EXPECT_EQ(db().columnsOf(created.table).size(), 4);

    // A class can go once its items are gone. Removing it must clear the class, its table and its
    // rows in the field dictionary.
    EXPECT_EQ(refusal([&] { setup.removeClass(id); }), QStringLiteral("类别“工程”下还有项目，不能删除！"));
    ItemStore(db(), created).remove(item);
    setup.removeClass(id);
    EXPECT_FALSE(ItemClass::load(db(), id).has_value());
    EXPECT_FALSE(db().tableExists(created.table));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblTableInfo WHERE fitemclassid = ?"), {id}), 0);
}

TEST_F(basedataData, LookupClassInUseIsKept)
{
    ClassSetup setup(db());
    const int id = setup.addClass(QStringLiteral("颜色"), QStringLiteral("1"));
    EXPECT_TRUE(ItemClass::load(db(), id)->isLookup());
    // Suppliers get a field that picks from the new class. That link is enough to keep the class,
    // although no supplier has a value in it yet.
    setup.addField(2, QStringLiteral("颜色"), ClassField::Kind::Lookup, id, false);
    EXPECT_EQ(refusal([&] { setup.removeClass(id); }),
              QStringLiteral("类别“颜色”已被单据、报表或其它基础资料使用，不能删除！"));
    EXPECT_TRUE(ItemClass::load(db(), id).has_value());
}

TEST_F(basedataData, GoodsFieldsUseTheSpareColumnsOfTheirKind)
{
    ClassSetup setup(db());
    const int a = setup.addField(3, QStringLiteral("产地"), ClassField::Kind::Text, 0, false);
    setup.addField(3, QStringLiteral("品牌"), ClassField::Kind::Text, 0, false);
    setup.addField(3, QStringLiteral("等级"), ClassField::Kind::Text, 0, false);
    // Goods have a fixed set of spare columns for each kind of field. Three text fields use up the
    // text columns, so the fourth is refused, while number and date fields still find room.
    EXPECT_EQ(refusal([&] { setup.addField(3, QStringLiteral("备注"), ClassField::Kind::Text, 0, false); }),
              QStringLiteral("“货品”已没有这种类型的备用字段！"));
    setup.addField(3, QStringLiteral("重量"), ClassField::Kind::Number, 0, false);
    setup.addField(3, QStringLiteral("有效期"), ClassField::Kind::Date, 0, false);
    // No text column is free at this point either, yet the message is about the name, so a
    // repeated caption is reported before the lack of columns.
    EXPECT_EQ(refusal([&] { setup.addField(3, QStringLiteral("产地"), ClassField::Kind::Text, 0, false); }),
              QStringLiteral("字段“产地”已经存在！"));

    QStringList columns;
    const ItemStore goods(db(), *ItemClass::load(db(), 3));
    for (const ClassField& f : goods.fields())
        columns << f.fieldName;
    // The first eight fields are the preset ones. The three text fields took fA to fC, the number
    // fD and the date fF.
    EXPECT_EQ(columns.mid(8), (QStringList{"fA", "fB", "fC", "fD", "fF"}));

    // Goods columns are not dropped with a field but used again. A value left in fA would turn up
    // under the next field that gets the column, so removal has to empty it.
    db().execute(QStringLiteral("UPDATE icitem SET fA = '深圳' WHERE fitemid = 13"));
    EXPECT_EQ(refusal([&] { setup.removeField(3, 3); }), QStringLiteral("系统预设的字段不能删除！"));
    setup.removeField(3, a);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT fA FROM icitem WHERE fitemid = 13")).isNull())
        << "a removed field's values go with it";
    // The column given back makes room for a text field again. Eight preset and five added fields
    // make 13, and this one is numbered 14.
    EXPECT_EQ(setup.addField(3, QStringLiteral("产地"), ClassField::Kind::Text, 0, false), 14);
}

} // namespace
