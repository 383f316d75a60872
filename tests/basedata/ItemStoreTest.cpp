/*
 * Runs ItemStore against the fixture's account set and checks the results both through the store's
 * own reading and by SQL on tblItem, the class's own table and the id counter in tblMaxNum. A
 * store is built for one class; records go in through save, come back through load or items, and
 * leave through remove. A write that breaks a rule throws Refusal, and its exact text is compared.
 * Parameterised suites repeat one test body over classes, bad input and items in use. Many
 * expected ids, names and counts rest on the data the account set starts with, so changing that
 * data changes them.
 */
#include "basedata/ItemStore.h"
#include "basedata/Refusal.h"
#include "tests/support/AccountSetFixture.h"

using basedata::ItemClass;
using basedata::ItemRecord;
using basedata::ItemStore;
using basedata::Refusal;

namespace {

class basedataItemStore : public testing_support::AccountSetFixture {
protected:
    // The loaded class is dereferenced without a check, so classId must name a class that the
    // account set holds.
    ItemStore store(int classId) { return ItemStore(db(), *ItemClass::load(db(), classId)); }

    // The id stays unset, which makes save add a new item instead of changing one. A parentId of 0
    // puts the item at the top level, outside any category.
    static ItemRecord record(const QString& number, const QString& name, qint64 parentId = 0)
    {
        ItemRecord r;
        r.number = number;
        r.name = name;
        r.parentId = parentId;
        return r;
    }

    // Reads the last id handed out for tblItem. Tests compare it before and after a write to see
    // whether the write took an id.
    qint64 counter() { return db().scalar(QStringLiteral("SELECT fmaxnum FROM tblMaxNum WHERE ftablename = 'tblItem'")).toLongLong(); }
    int count(const QString& sql, const QVariantList& params) { return db().scalar(sql, params).toInt(); }

    // Turns a refusal into its message so that a test can compare text. A write that goes through
    // gives the marker instead, so a missing refusal shows up as a readable mismatch. Other
    // exceptions are not caught and fail the test.
    QString refusal(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const Refusal& refused) {
            return refused.message();
        }
        return QStringLiteral("<not refused>");
    }
};

struct ClassTable {
    int classId;
    const char* table;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// ClassTable. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ClassTable& c, std::ostream* os) { *os << "class " << c.classId; }

class basedataEveryBuiltInClass : public basedataItemStore, public ::testing::WithParamInterface<ClassTable> {};

// Add, change, lock and delete run the same way for every class the program brings.
TEST_P(basedataEveryBuiltInClass, AddChangeLockDelete)
{
    const ClassTable c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    ItemStore items = store(c.classId);
    // Read before the first save, because the expected id is worked out from it.
    const qint64 before = counter();

    ItemRecord added = record(QStringLiteral("T-01"), QStringLiteral("测试项目"));
    // Classes differ in what they require beyond code and name. Taking the required fields from
    // the store's own list lets one test body serve them all; a field left empty here would make
    // the save be refused.
    for (const basedata::ClassField& field : items.fields())
        if (field.required && !field.isCodeOrName())
            added.setValue(field.fieldName, QStringLiteral("1"));   // the unit's factor
    const qint64 id = items.save(added);
    // The new id is the counter's next value: with the counter at 100, the item gets 101 and the
    // counter then stands at 101.
    EXPECT_EQ(id, before + 1);
    EXPECT_EQ(counter(), before + 1);
    // fNBNumber is the path of ids from the top level down, with a dot before the first id and
    // after each one. An item 101 outside any category therefore has ".101." and depth 1.
    // fisdetail is 1 for an item and 0 for a category.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fitemclassid = ? AND fisdetail = 1 "
                                   "AND fNBNumber = ? AND fdepth = 1"),
                    {id, c.classId, QStringLiteral(".%1.").arg(id)}), 1);
    // The item has a second row under the same id in its class's own table. Code and name stand in
    // both rows, so both are checked after the add and again after the change.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE fitemid = ? AND fnumber = 'T-01' AND fname = '测试项目'").arg(table),
                    {id}), 1);

    // A loaded record carries its id, so saving it updates the item and returns the same id. The
    // spaces around the new name must be gone in both tables.
    ItemRecord changed = *items.load(id);
    changed.name = QStringLiteral("  改名项目 ");
    EXPECT_EQ(items.save(changed), id);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fname = '改名项目'"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE fitemid = ? AND fname = '改名项目'").arg(table), {id}), 1);
    EXPECT_EQ(counter(), before + 1) << "a change takes no new id";

    items.setLocked({id}, true);
    EXPECT_TRUE(items.load(id)->locked);
    // A default filter lists locked items as well, so the flag has to be switched off to leave
    // them out.
    ItemStore::Filter unlockedOnly;
    unlockedOnly.withLocked = false;
    for (const ItemRecord& r : items.items(unlockedOnly))
        EXPECT_NE(r.id, id) << "a locked item is not offered";
    items.setLocked({id}, false);
    EXPECT_FALSE(items.load(id)->locked);

    // Removal has to clear the row in the class's own table too, or it would stay behind with no
    // item to belong to.
    items.remove(id);
    EXPECT_FALSE(items.load(id).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE fitemid = ?").arg(table), {id}), 0);
}

// Each id must be paired with the table of that very class, since the test puts the table name
// straight into its SQL.
INSTANTIATE_TEST_SUITE_P(Classes, basedataEveryBuiltInClass,
                         ::testing::Values(ClassTable{1, "tblOrganization"}, ClassTable{2, "tblSupply"},
                                           ClassTable{3, "icitem"}, ClassTable{4, "tblStock"},
                                           ClassTable{5, "tblDepartment"}, ClassTable{7, "tblMeasureUnit"},
                                           ClassTable{9, "tblEmp"}));

TEST_F(basedataItemStore, GoodsFieldsAreWrittenAndReadBackByTheDictionary)
{
    // Values are given as text and land in typed columns: "2.5" is read back from fInPrice as the
    // number 2.5. The columns are read by SQL first, so a mistake in writing cannot be hidden by a
    // matching one in reading.
    ItemStore goods = store(ItemClass::Goods);
    ItemRecord r = record(QStringLiteral("0999"), QStringLiteral("新货品"), 9);
    r.setValue(QStringLiteral("fmodel"), QStringLiteral("M-1"));
    r.setValue(QStringLiteral("funit"), QStringLiteral("个"));
    r.setValue(QStringLiteral("fMinQty"), QStringLiteral("10"));
    r.setValue(QStringLiteral("fInPrice"), QStringLiteral("2.5"));
    const qint64 id = goods.save(r);

    const db::Recordset row = db().query(QStringLiteral("SELECT * FROM icitem WHERE fitemid = ?"), {id});
    EXPECT_EQ(row.text(QStringLiteral("fmodel")), QStringLiteral("M-1"));
    EXPECT_DOUBLE_EQ(row.number(QStringLiteral("fMinQty")), 10);
    EXPECT_TRUE(row.isNull(QStringLiteral("fMaxQty"))) << "an empty limit stays NULL: no limit";
    EXPECT_DOUBLE_EQ(row.number(QStringLiteral("fInPrice")), 2.5);
    // The parent, 9, is a top-level category, so its id comes first in the path: an item 70 in it
    // gets ".9.70.".
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fNBNumber FROM tblItem WHERE fitemid = ?"), {id}).toString(),
              QStringLiteral(".9.%1.").arg(id));

    const ItemRecord back = *goods.load(id);
    // Field names are matched without regard to case: the value set as "fmodel" is found as
    // "FMODEL". A NULL column comes back as an empty text.
    EXPECT_EQ(back.value(QStringLiteral("FMODEL")), QStringLiteral("M-1"));
    EXPECT_EQ(back.value(QStringLiteral("fMaxQty")), QString());
    EXPECT_EQ(back.parentId, 9);
}

TEST_F(basedataItemStore, EmployeeDepartmentIsStoredAsIdAndShownByName)
{
    ItemStore employees = store(9);
    // value gives what is stored, the department's id as text, while shown gives the name that
    // belongs to that id.
    const ItemRecord zhang = *employees.load(57);
    EXPECT_EQ(zhang.value(QStringLiteral("fdeptid")), QStringLiteral("54"));
    EXPECT_EQ(zhang.shown(QStringLiteral("fdeptid")), QStringLiteral("生产部"));
}

// field is "number" or "name" for the record's own members, and otherwise the name of a dictionary
// field.
struct RefusedSave {
    const char* field;
    const char* value;
    const char* message;
};

class basedataRefusedSaves : public basedataItemStore, public ::testing::WithParamInterface<RefusedSave> {};

// A refused save names the field and leaves the account set as it was.
TEST_P(basedataRefusedSaves, NameTheFieldAndWriteNothing)
{
    // The dictionary decides which fields are required. The model is optional in the data as it
    // comes, so it is made required here to have a field besides code and name that may not be
    // empty.
    db().execute(QStringLiteral("UPDATE tblTableInfo SET fisNull = 0 WHERE fitemclassid = 3 AND fFieldName = 'fmodel'"));
    ItemStore goods = store(ItemClass::Goods);
    // The record is acceptable as it stands. Each case then spoils one value, so the refusal can
    // have no other cause.
    ItemRecord r = record(QStringLiteral("0998"), QStringLiteral("货品甲"));
    r.setValue(QStringLiteral("fmodel"), QStringLiteral("X"));
    const RefusedSave c = GetParam();
    const QString field = QString::fromLatin1(c.field);
    if (field == QLatin1String("number"))
        r.number = QString::fromUtf8(c.value);
    else if (field == QLatin1String("name"))
        r.name = QString::fromUtf8(c.value);
    else
        r.setValue(field, QString::fromUtf8(c.value));
    // Taken right before the attempt. An unchanged counter shows that a refused save does not use
    // up an id, and an unchanged row count shows that no item was left half written.
    const qint64 before = counter();
    const int items = count(QStringLiteral("SELECT count(*) FROM tblItem"), {});

    EXPECT_EQ(refusal([&] { goods.save(r); }), QString::fromUtf8(c.message));
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblItem"), {}), items);
}

// Values made of spaces count as empty, so "  " is refused just like "". The number case quotes
// the bad input in its message, and the field is named by its caption, not by its column.
INSTANTIATE_TEST_SUITE_P(Cases, basedataRefusedSaves, ::testing::Values(
    RefusedSave{"number", "  ", "代码不能为空！"},
    RefusedSave{"name", "", "名称不能为空！"},
    RefusedSave{"fmodel", " ", "规格型号不能为空！"},
    RefusedSave{"fMinQty", "十", "最低库存输入不正确：“十”不是数字，请输入数字（如 12 或 3.5）。"},
    RefusedSave{"number", "0101", "代码“0101”已经存在！"},
    RefusedSave{"number", "01", "代码“01”已经存在！"}));   // a category's code counts too

TEST_F(basedataItemStore, CodesAreUniqueWithinAClassWithoutRegardToCase)
{
    ItemStore suppliers = store(2);
    suppliers.save(record(QStringLiteral("ab-1"), QStringLiteral("甲")));
    // The code is trimmed before it is compared, and the comparison ignores case: " AB-1 " becomes
    // "AB-1" and clashes with the stored "ab-1". The message quotes the trimmed code as typed, not
    // the stored one.
    EXPECT_EQ(refusal([&] { suppliers.save(record(QStringLiteral(" AB-1 "), QStringLiteral("乙"))); }),
              QStringLiteral("代码“AB-1”已经存在！"));
    // The same code in another class is no clash.
    EXPECT_NO_THROW(store(1).save(record(QStringLiteral("AB-1"), QStringLiteral("丙"))));
    // Saving an item under its own code is no clash either.
    ItemRecord own = *suppliers.load(suppliers.items({0, QStringLiteral("fNumber"), QStringLiteral("ab-1"), true}).first().id);
    // The record still has its id and its code "ab-1". The check for duplicates must leave out the
    // item being saved, or no item could be changed without a new code.
    own.name = QStringLiteral("甲二");
    EXPECT_NO_THROW(suppliers.save(own));
}

struct UsedItem {
    int classId;
    qint64 id;
    const char* message;
};

void PrintTo(const UsedItem& c, std::ostream* os) { *os << "class " << c.classId << " item " << c.id; }

class basedataUsedItems : public basedataItemStore, public ::testing::WithParamInterface<UsedItem> {};

// The refusal has to come before anything is deleted, which is why the item is loaded again
// afterwards.
TEST_P(basedataUsedItems, AreNotDeleted)
{
    const UsedItem c = GetParam();
    ItemStore items = store(c.classId);
    EXPECT_EQ(refusal([&] { items.remove(c.id); }), QString::fromUtf8(c.message));
    EXPECT_TRUE(items.load(c.id).has_value());
}

// The message tells what holds the item: bills, other base data or, for a category, the items
// below it. Categories go through the same remove as items, as id 9 shows.
INSTANTIATE_TEST_SUITE_P(Demo, basedataUsedItems, ::testing::Values(
    UsedItem{3, 13, "“贴片电阻”已被单据使用，不能删除！"},       // bill line
    UsedItem{2, 43, "“深圳华强电子有限公司”已被单据使用，不能删除！"},   // bill head
    UsedItem{4, 53, "“辅料仓”已被单据使用，不能删除！"},
    UsedItem{5, 56, "“仓储部”已被单据使用，不能删除！"},
    UsedItem{9, 61, "“陈静”已被单据使用，不能删除！"},
    UsedItem{7, 2, "“个”已被其它基础资料使用，不能删除！"},       // a good's unit
    UsedItem{3, 9, "分类“电子元件”下还有项目，不能删除！"}));

// Each hindrance is put in place alone and taken away before the next one, so that every refusal
// has one possible cause and the message can be tied to it.
TEST_F(basedataItemStore, BalancesStockAndLinksKeepAnUnbilledItem)
{
    ItemStore goods = store(ItemClass::Goods);
    const qint64 id = goods.save(record(QStringLiteral("0997"), QStringLiteral("新料")));
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (?, 1, 1)"), {id});
    EXPECT_EQ(refusal([&] { goods.remove(id); }), QStringLiteral("“新料”已被期初或结存数据使用，不能删除！"));
    db().execute(QStringLiteral("DELETE FROM tblStockBal WHERE fitemid = ?"), {id});
    db().execute(QStringLiteral("INSERT INTO tblTimeStock (fitemid, fqty, famount) VALUES (?, 1, 1)"), {id});
    EXPECT_EQ(refusal([&] { goods.remove(id); }), QStringLiteral("“新料”已被库存使用，不能删除！"));
    db().execute(QStringLiteral("DELETE FROM tblTimeStock WHERE fitemid = ?"), {id});
    // A pick-list row does not keep the good, unlike the balance and stock rows above. The removal
    // goes through and takes the row with it.
    db().execute(QStringLiteral("INSERT INTO tblItemInput (fuserid, fitemid, fqty) VALUES (1, ?, 3)"), {id});
    goods.remove(id);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblItemInput WHERE fitemid = ?"), {id}), 0)
        << "no pick-list row points at a deleted good";

    // A department an employee still belongs to stays.
    ItemStore departments = store(5);
    // The new department is used by no bill, so the employee saved below is the one thing that can
    // keep it. The link is given as the department's id in text form.
    const qint64 dept = departments.save(record(QStringLiteral("09"), QStringLiteral("新部门")));
    ItemRecord emp = record(QStringLiteral("099"), QStringLiteral("新职员"));
    emp.setValue(QStringLiteral("fdeptid"), QString::number(dept));
    store(9).save(emp);
    EXPECT_EQ(refusal([&] { departments.remove(dept); }), QStringLiteral("“新部门”已被其它基础资料使用，不能删除！"));
}

TEST_F(basedataItemStore, SearchByCodeOrNameWithinACategory)
{
    ItemStore goods = store(ItemClass::Goods);
    // Gives the codes found, in list order. Category 0 means the whole class, seek names the field
    // to search, and the text may stand anywhere in that field.
    auto numbers = [&](qint64 category, const char* seek, const QString& text) {
        QStringList found;
        for (const ItemRecord& r : goods.items({category, QString::fromLatin1(seek), text, true}))
            found << r.number;
        return found;
    };
    EXPECT_EQ(numbers(0, "fNumber", QStringLiteral("010")), (QStringList{"0101", "0102", "0103", "0104", "0105", "0106", "0107", "0108"}));
    EXPECT_EQ(numbers(0, "fName", QStringLiteral("贴片")), (QStringList{"0101", "0102"}));
    // The same text is sought in two categories: 12 holds seven matches and 11 holds none, so the
    // category really narrows the search.
    EXPECT_EQ(numbers(12, "fName", QStringLiteral("线")), (QStringList{"0401", "0402", "0403", "0404", "0407", "0408", "0409"}));
    EXPECT_EQ(numbers(11, "fName", QStringLiteral("线")), QStringList{});
    EXPECT_EQ(numbers(0, "fNumber", QStringLiteral("%")), QStringList{}) << "wildcards are taken literally";
    EXPECT_EQ(goods.items({}).size(), 30);
}

TEST_F(basedataItemStore, CategoriesNestAndTheirItemsFollow)
{
    ItemStore goods = store(ItemClass::Goods);
    ItemRecord category = record(QStringLiteral("0105X"), QStringLiteral("芯片"), 9);
    // This flag alone makes save write a category. It gets an id and a path like an item, but no
    // row in the class's own table.
    category.detail = false;
    const qint64 sub = goods.save(category);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fisdetail = 0 AND fdepth = 2 "
                                   "AND fNBNumber = ?"), {sub, QStringLiteral(".9.%1.").arg(sub)}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM icitem WHERE fitemid = ?"), {sub}), 0)
        << "a category has no goods row";

    // Changing the parent must rewrite the stored path as well. If the new category has id 70, the
    // path of good 17 becomes ".9.70.17.", which still runs through 9, so the good is listed under
    // both categories.
    ItemRecord chip = *goods.load(17);
    chip.parentId = sub;
    goods.save(chip);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fNBNumber FROM tblItem WHERE fitemid = 17")).toString(),
              QStringLiteral(".9.%1.17.").arg(sub));
    EXPECT_EQ(goods.items({sub, QStringLiteral("fNumber"), {}, true}).size(), 1);
    EXPECT_EQ(goods.items({9, QStringLiteral("fNumber"), {}, true}).size(), 8) << "a category lists its whole subtree";

    ItemRecord elsewhere = record(QStringLiteral("0996"), QStringLiteral("错类"), 52);   // a warehouse, not a category
    EXPECT_EQ(refusal([&] { goods.save(elsewhere); }), QStringLiteral("所属分类不存在！"));
}

// A long list reads the ids of its items first and their rows a page at a time later: both
// must list the same items in the same order as reading the whole list at once.
TEST_F(basedataItemStore, IdsListTheItemsOfTheFilterInListOrder)
{
    ItemStore goods = store(ItemClass::Goods);
    // Code order is the codes' own order without regard to case: "ab1" before "AB2".
    const qint64 lower = goods.save(record(QStringLiteral("ab1"), QStringLiteral("小写代码"), 9));
    const qint64 upper = goods.save(record(QStringLiteral("AB2"), QStringLiteral("大写代码"), 9));
    // The underscore is there for the search cases below. Were it read as a wildcard, "01_" would
    // also match codes such as "0101".
    goods.save(record(QStringLiteral("01_9"), QStringLiteral("下划线代码"), 9));
    goods.setLocked({14}, true);
    // The counts follow from the 30 goods in the data plus the three added above: 33 in all, and
    // 32 without good 14, which has just been locked.
    const struct {
        const char* what;
        ItemStore::Filter filter;
        int count;
    } cases[] = {
        {"the whole class", {}, 33},
        {"unlocked only", {0, QStringLiteral("fNumber"), {}, false}, 32},
        {"a category by name", {12, QStringLiteral("fName"), QStringLiteral("线"), true}, 7},
        {"codes holding an underscore", {0, QStringLiteral("fNumber"), QStringLiteral("_"), true}, 1},
        {"codes holding 01_", {0, QStringLiteral("fNumber"), QStringLiteral("01_"), true}, 1},
        {"a category without those names", {11, QStringLiteral("fName"), QStringLiteral("线"), true}, 0},
    };
    // The two readings are compared as ordered lists. The fixed count is needed besides, because
    // two lists that are wrong in the same way would still be equal.
    for (const auto& c : cases) {
        QList<qint64> whole;
        for (const ItemRecord& r : goods.items(c.filter))
            whole << r.id;
        EXPECT_EQ(goods.itemIds(c.filter), whole) << c.what;
        EXPECT_EQ(whole.size(), c.count) << c.what;
    }
    const QList<qint64> all = goods.itemIds({});
    // The two codes must be neighbours, "ab1" first. A plain comparison of character codes would
    // put "AB2" first, since capitals come before small letters there.
    EXPECT_EQ(all.indexOf(lower) + 1, all.indexOf(upper));

    // Ids without a good of this class are skipped quietly: 999999 does not exist and 43 is a
    // supplier. The result is a hash and has no order, so list order has to come from the ids.
    const QHash<qint64, ItemRecord> read = goods.itemsWithIds({upper, 999999, 13, lower, 43});
    EXPECT_EQ(read.size(), 3) << "neither an id that is gone nor a supplier";
    EXPECT_EQ(read.value(13).name, QStringLiteral("贴片电阻"));
    EXPECT_EQ(read.value(upper).number, QStringLiteral("AB2"));
    EXPECT_EQ(read.value(lower).number, QStringLiteral("ab1"));
}

} // namespace
