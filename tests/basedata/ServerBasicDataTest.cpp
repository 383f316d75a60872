// The basic data of a server set written as a clerk's program writes it once logged in, on a
// clerks' role that may not write the basic data's tables: through the set's functions, which
// check the right Y20. With it each write stores what the same write stores in a file; without
// it each is refused and the set stays as it was. Called as they stand, the functions check
// again what the program checks.
#include "basedata/ClassSetup.h"
#include "basedata/CustomerPriceList.h"
#include "basedata/ItemStore.h"
#include "basedata/PickList.h"
#include "basedata/SubTypeStore.h"
#include "basedata/frmItemEdit.h"
#include "platform/db/DbError.h"
#include "tests/support/ClerkTwinFixture.h"
#include "tests/support/TypeText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "tests/support/ServerRefusal.h"


using basedata::ItemClass;
using basedata::ItemRecord;

namespace {

// Granted by logInWith({kY20}), and taken away by deleting the clerk's rows in tblUserPrivillenge.
constexpr int kY20 = 61;          // the template's id of the right
constexpr int kOthers = 100;      // the template's look-up class 其它
// The customer whose prices are written, through the program in kWrites and by calling
// api.replace_customer_prices directly.
constexpr qint64 kCustomer = 48;
constexpr qint64 kResistor = 13;  // 0101 贴片电阻, in the template's bills

// The fixture is built with this list and written() reads the same one. A table a write reaches
// but that is not named here escapes the comparisons between the two sets and the checks that a
// refusal changed nothing.
const QStringList kTables{QStringLiteral("tblitem"), QStringLiteral("icitem"), QStringLiteral("tblorganization"),
                          QStringLiteral("tblstock"), QStringLiteral("tblsubtype"), QStringLiteral("tblmaxnum"),
                          QStringLiteral("tblcustomerprice"), QStringLiteral("tbliteminput")};

// Puts the fixed lead-in before a refusal's own words, so a test states just the words. The result
// is compared for equality, punctuation and quotation marks included.
QString refusal(const char* words)
{
    return QStringLiteral("服务器拒绝了这项操作：") + QString::fromUtf8(words);
}

// The id is left as ItemRecord sets it, so saving the result adds an entry. To change one, a test
// sets the id first or starts from a record that load() gave.
ItemRecord record(const QString& number, const QString& name, qint64 parentId = 0, bool detail = true)
{
    ItemRecord r;
    r.number = number;
    r.name = name;
    r.parentId = parentId;
    r.detail = detail;
    return r;
}

// The loaded class is dereferenced unchecked, so classId must be a class the set of `c` already
// has.
basedata::ItemStore items(db::Connection& c, int classId) { return {c, *ItemClass::load(c, classId)}; }
basedata::SubTypeStore entries(db::Connection& c) { return {c, *ItemClass::load(c, kOthers)}; }

// The tests work on three connections: asClerk, where the clerk's writes run; file, the twin set
// in a file that takes the same writes for comparison; and db(), through which the tests change
// what the clerk does not, such as granted rights, stock balances and the owner's classes.
class ServerBasicDataTest : public testing_support::ClerkTwinFixture {
protected:
    ServerBasicDataTest() : ClerkTwinFixture(kTables) {}

    // Every row of the tables the basic data's writes reach, a line each, after its table's name.
    static std::string written(db::Connection& c)
    {
        QStringList lines;
        for (const QString& table : kTables) {
            // Sorting by the first two columns keeps the text independent of the order in which
            // either engine happens to return its rows. SELECT * takes in the ids too, so both
            // sets must also hand out the same ids.
            for (const QVariantList& row : c.query(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)).rows()) {
                QStringList cells{table};
                // NULL is spelled out so that it differs from an empty text: a tblstock row of 5,
                // NULL and an empty text becomes "tblstock|5|NULL|". Without this, one engine
                // could store NULL where the other stores '' and the sets would still seem equal.
                for (const QVariant& cell : row)
                    cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toString());
                lines << cells.join(QLatin1Char('|'));
            }
        }
        // A std::string, because GoogleTest prints it as readable text when two dumps differ.
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // What the server says to `sql` run as it stands on the clerk's connection.
    QString refusalOf(const QString& sql, const QVariantList& params = {}) { return testing_support::serverRefusal(*asClerk, sql, params); }

};

// One write of the basic data as a window makes it, on the set of `c`.
struct Write {
    // Added to the failure messages, to tell which step of the list went wrong.
    const char* what;
    // Runs on either set, so it takes nothing from the other one: it finds earlier rows by their
    // codes on `c` itself. A refused write leaves it as a db::DbError.
    std::function<void(db::Connection& c)> run;
};

// Goods, a category, customers, warehouses, look-up entries and a price list, added, changed,
// moved, locked and deleted: the server's rows are the file's after each step.
const QList<Write> kWrites = {
    {"a category of goods", [](db::Connection& c) { items(c, ItemClass::Goods).save(record(QStringLiteral("09"), QStringLiteral("五金"), 0, false)); }},
    {"goods in it, with a unit, a model and prices, one picked for bills",
     [](db::Connection& c) {
         basedata::ItemStore goods = items(c, ItemClass::Goods);
         // The category comes from the step before and is found by its code. The class is part of
         // the condition so that an entry coded 09 in another class cannot be taken for it.
         const qint64 category = c.scalar(QStringLiteral("SELECT fitemid FROM tblItem WHERE fnumber = '09' AND fitemclassid = 3")).toLongLong();
         ItemRecord screw = record(QStringLiteral("0901"), QStringLiteral("螺丝"), category);
         screw.setValue(QStringLiteral("fmodel"), QStringLiteral("M6"));
         screw.setValue(QStringLiteral("funit"), QStringLiteral("个"));
         // Values are handed over as text, numbers too, so the comparison also covers how each
         // side turns "1.25" into a stored price.
         screw.setValue(QStringLiteral("fInPrice"), QStringLiteral("1.25"));
         screw.setValue(QStringLiteral("fMinQty"), QStringLiteral("10"));
         goods.save(screw);
         const qint64 nut = goods.save(record(QStringLiteral("0902"), QStringLiteral("螺母"), category));
         // Puts the nut on the clerk's pick list with a quantity of 2. The later step that deletes
         // 0902 relies on this row to show that pick-list rows go with their goods.
         basedata::PickList::replace(c, testing_support::ClerkOperator::kId, {{nut, 2.0}});
     }},
    {"the goods renamed, moved to the top and its price cleared",
     [](db::Connection& c) {
         basedata::ItemStore goods = items(c, ItemClass::Goods);
         const qint64 id = c.scalar(QStringLiteral("SELECT fitemid FROM tblItem WHERE fnumber = '0901'")).toLongLong();
         // Loading the whole record first keeps what is not touched here, such as the model and
         // the unit, in what is saved.
         ItemRecord screw = *goods.load(id);
         // The spaces are deliberate: the test with the right expects 螺丝钉 without them at the end.
         screw.name = QStringLiteral("  螺丝钉 ");
         screw.parentId = 0;
         // An empty text clears the price set two steps earlier, and both sets must store the
         // cleared value alike, NULL or not.
         screw.setValue(QStringLiteral("fInPrice"), QString());
         screw.setValue(QStringLiteral("fOutPrice"), QStringLiteral("2.5"));
         goods.save(screw);
     }},
    {"both locked, one freed",
     [](db::Connection& c) {
         basedata::ItemStore goods = items(c, ItemClass::Goods);
         const QList<qint64> ids{c.scalar(QStringLiteral("SELECT fitemid FROM tblItem WHERE fnumber = '0901'")).toLongLong(),
                                 c.scalar(QStringLiteral("SELECT fitemid FROM tblItem WHERE fnumber = '0902'")).toLongLong()};
         goods.setLocked(ids, true);
         // Freeing just the first leaves 0901 free and 0902 locked, so a function that ignored the
         // ids it was given would show in the comparison.
         goods.setLocked({ids.first()}, false);
     }},
    {"goods deleted, and its pick-list rows with it",
     [](db::Connection& c) {
         // When the steps run in order, 0902 is by now both locked and on the clerk's pick list,
         // so the deletion is tried on such an item.
         const qint64 id = c.scalar(QStringLiteral("SELECT fitemid FROM tblItem WHERE fnumber = '0902'")).toLongLong();
         items(c, ItemClass::Goods).remove(id);
     }},
    {"a customer and a warehouse",
     [](db::Connection& c) {
         ItemRecord customer = record(QStringLiteral("C09"), QStringLiteral("华东公司"));
         customer.setValue(QStringLiteral("fAddress"), QStringLiteral("上海"));
         items(c, ItemClass::Customers).save(customer);
         // Class 4 holds the warehouses. Customers and warehouses bring in tables of their own,
         // beside the goods' icitem.
         items(c, 4).save(record(QStringLiteral("W09"), QStringLiteral("五金仓")));
     }},
    {"look-up entries added, changed and deleted",
     [](db::Connection& c) {
         basedata::SubTypeStore others = entries(c);
         const qint64 first = others.save(record(QStringLiteral("A"), QStringLiteral("甲")));
         ItemRecord second = record(QStringLiteral("B"), QStringLiteral("乙"));
         // Keeping the returned id makes the next save change this entry; without it the same code
         // would be saved as a second new entry.
         second.id = others.save(second);
         second.name = QStringLiteral("乙二");
         others.save(second);
         // What remains of this step is the one entry B, named 乙二.
         others.remove(first);
     }},
    {"a customer's price list",
     [](db::Connection& c) {
         // The typed codes and prices pass through checked() on the same connection before they
         // are saved. Code 0901 exists only because the second step stored it, so this step cannot
         // run on a fresh set.
         basedata::CustomerPriceList::save(c, kCustomer, basedata::CustomerPriceList::checked(c, {{QStringLiteral("0901"), QStringLiteral("3.5")},
                                                                                                    {QStringLiteral("0101"), QStringLiteral("0.04")}}));
     }},
};

TEST_F(ServerBasicDataTest, EachWriteWithTheRightStoresWhatTheFilesSqlStores)
{
    clerk->logInWith({kY20});
    // The sets must be equal before the first write, or a difference that was there from the start
    // would be blamed on a step.
    ASSERT_EQ(written(*asClerk), written(*file));
    // The steps build on one another, so their order matters. The assertion ends the test at the
    // first difference, since later steps would only repeat it.
    for (const Write& write : kWrites) {
        write.run(*asClerk);
        write.run(*file);
        ASSERT_EQ(written(*asClerk), written(*file)) << write.what;
    }
    // Equal sets could both hold the same wrong name, so one value is checked by itself: the name
    // saved with spaces around it is stored without them.
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT fname FROM tblItem WHERE fnumber = '0901'")).toString(), QStringLiteral("螺丝钉"));
}

TEST_F(ServerBasicDataTest, EachWriteWithoutTheRightIsRefusedAndChangesNothing)
{
    // What the writes refused below would change, made by a clerk with the right.
    clerk->logInWith({kY20});
    for (const Write& write : kWrites.mid(0, 2))
        write.run(*asClerk);
    // The right is taken away while the clerk stays logged in. The refusals below must therefore
    // come from a check made at each write, not from what was known at login.
    db().execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    // Taken after the two prepared writes, so it holds the goods that the refused steps try to
    // rename, lock and delete.
    const auto before = written(*asClerk);
    const QString refused = refusal("操作员“仓管员”没有这项工作的权限（Y20）。请管理员在“权限设置”中授予后再做。");
    // The remaining six of the eight steps. The first two were needed with the right, because the
    // others look up 0901 and 0902.
    for (const Write& write : kWrites.mid(2)) {
        try {
            write.run(*asClerk);
            // Reached only if the write returned without throwing.
            ADD_FAILURE() << write.what << " was not refused";
        } catch (const db::DbError& e) {
            // The kind must be Denied as well as the words right, so that a caller can tell a
            // refusal from other database errors.
            EXPECT_EQ(e.kind(), db::DbError::Kind::Denied) << write.what;
            EXPECT_EQ(e.message(), refused) << write.what;
        }
        // Checked after each write, so a step that changed something before it was refused is
        // named by its own failure.
        EXPECT_EQ(written(*asClerk), before) << write.what;
    }
}

// The functions called as they stand, bypassing the program's own checks: what the program
// would have refused the server refuses, in the program's words, and a value can name only a
// column of the class's table.
TEST_F(ServerBasicDataTest, TheServerChecksAgainWhatTheProgramChecks)
{
    clerk->logInWith({kY20});
    // Stored with a code and a barcode that the cases below type again in other case and with
    // spaces: " shop-90  " must be found equal to SHOP-90, and " kc-90 " to KC-90.
    const qint64 stocked = asClerk->scalar(QStringLiteral("SELECT api.save_item(3, 0, 0, true, 'KC-90', '库存件', "
                                                          "'{\"fnumber\": \"KC-90\", \"fname\": \"库存件\", \"fbarcode\": \"SHOP-90\"}')"))
                               .toLongLong();
    // The balance row is what makes deleting this item a refusal further down; no bill uses it.
    db().execute(QStringLiteral("INSERT INTO tblStockBal (fitemid, fqty, famount) VALUES (?, 1, 1)"), {stocked});
    // AB here and WA in the next line are the codes that "ab" and "wa" collide with below, one for
    // look-up entries and one for warehouses.
    asClerk->query(QStringLiteral("SELECT api.save_lookup_entry(?, 0, 'AB', '甲')"), {kOthers});
    asClerk->query(QStringLiteral("SELECT api.save_item(4, 0, 0, true, 'WA', '甲仓', '{}')"));
    const auto before = written(*asClerk);
    // The parameters are class, id, parent, code, name and the other fields as JSON. Id 0 adds an
    // item and parent 0 puts it at the top, which is why 999999 as the id is answered with an item
    // that no longer exists, and kResistor as the parent, being goods and no category, with a
    // missing category.
    const QString save = QStringLiteral("SELECT api.save_item(?, ?, ?, true, ?, ?, CAST(? AS jsonb))");
    const struct {
        // Each case runs alone against the same unchanged set. In the one whose JSON key contains
        // quotes and an assignment to fnumber, the whole key is taken as one field name, and the
        // refusal repeats it in full.
        QString sql;
        QVariantList params;
        // The words without the lead-in, which refusal() adds.
        const char* refused;
    } cases[] = {
        {save, {3, 0, 0, QStringLiteral("0101"), QStringLiteral("另一个"), QStringLiteral("{}")}, "代码“0101”已经存在！"},
        {save, {3, 0, 0, QStringLiteral(" "), QStringLiteral("无代码"), QStringLiteral("{}")}, "代码不能为空！"},
        {save, {3, 0, kResistor, QStringLiteral("0999"), QStringLiteral("放在货品下"), QStringLiteral("{}")}, "所属分类不存在！"},
        {save, {3, 999999, 0, QStringLiteral("0999"), QStringLiteral("早已删除"), QStringLiteral("{}")}, "该项目已不存在！"},
        {save, {kOthers, 0, 0, QStringLiteral("X1"), QStringLiteral("其它类"), QStringLiteral("{}")}, "项目类别“其它”的数据表不存在！"},
        {save, {3, 0, 0, QStringLiteral("0999"), QStringLiteral("改口令"), QStringLiteral(R"({"fpassword": "x"})")},
         "这类资料没有字段“fpassword”。"},
        {save, {3, 0, 0, QStringLiteral("0999"), QStringLiteral("条码是代码"), QStringLiteral(R"({"fbarcode": "0101"})")},
         "条码“0101”与货品“0101 贴片电阻”的代码相同，输入它时会找不到那个货品，请换一个条码。"},
        // Codes and barcodes are compared without the spaces at their ends, and without regard to case.
        {save, {3, 0, 0, QStringLiteral(" kc-90 "), QStringLiteral("另一个"), QStringLiteral("{}")}, "代码“kc-90”已经存在！"},
        {save, {3, 0, 0, QStringLiteral(" shop-90  "), QStringLiteral("条码是其代码"), QStringLiteral("{}")},
         "代码“shop-90”已经是货品“KC-90 库存件”的条码，输入它时会找到那个货品，请换一个代码。"},
        {save, {3, 0, 0, QStringLiteral("0999"), QStringLiteral("代码是其条码"), QStringLiteral(R"({"fbarcode": " Kc-90 "})")},
         "条码“Kc-90”与货品“KC-90 库存件”的代码相同，输入它时会找不到那个货品，请换一个条码。"},
        {save, {3, 0, 0, QStringLiteral("0999"), QStringLiteral("夹带"), QStringLiteral(R"({"fname\" = '', fnumber = '": 1})")},
         "这类资料没有字段“fname\" = '', fnumber = '”。"},
        {QStringLiteral("SELECT api.remove_item(3, ?)"), {kResistor}, "“贴片电阻”已被单据使用，不能删除！"},
        {QStringLiteral("SELECT api.remove_item(3, ?)"), {stocked}, "“库存件”已被期初或结存数据使用，不能删除！"},
        {QStringLiteral("SELECT api.remove_item(3, 9)"), {}, "分类“电子元件”下还有项目，不能删除！"},
        {QStringLiteral("SELECT api.save_lookup_entry(?, 0, ' ', '空')"), {kOthers}, "代码不能为空！"},
        {QStringLiteral("SELECT api.save_lookup_entry(3, 0, 'X', '货品类下')"), {}, "该类别已不存在！"},
        {QStringLiteral("SELECT api.save_lookup_entry(?, 0, 'ab', '乙')"), {kOthers}, "代码“ab”已经存在！"},
        {save, {4, 0, 0, QStringLiteral("wa"), QStringLiteral("乙仓"), QStringLiteral("{}")}, "代码“wa”已经存在！"},
        {QStringLiteral("SELECT api.replace_customer_prices(?, '{13}', '{-1}')"), {kCustomer},
         "价格表中的销售单价不能小于0，请改正后再保存。"},
        {QStringLiteral("SELECT api.replace_customer_prices(?, '{13,13}', '{1,2}')"), {kCustomer},
         "价格表中有货品占了两行，请删去一行后再保存。"},
        {QStringLiteral("SELECT api.replace_customer_prices(?, '{999999}', '{1}')"), {kCustomer},
         "价格表中的货品不存在，请改正后再保存。"},
    };
    for (const auto& c : cases) {
        // For the save cases the fourth parameter is the code, shown on failure. The cases with
        // fewer parameters show nothing there, as value(3) is then an empty QVariant.
        EXPECT_EQ(refusalOf(c.sql, c.params), refusal(c.refused)) << c.params.value(3).toString().toStdString();
        EXPECT_EQ(written(*asClerk), before) << c.refused;
    }
}

// A class the owner added, with fields of each kind, and goods with the spare fields the owner
// named: the clerk's items fill the columns the owner's fields made, in both engines alike.
TEST_F(ServerBasicDataTest, TheOwnersClassesAndFieldsTakeTheClerksValuesAsInAFile)
{
    using Kind = basedata::ClassField::Kind;
    // Both passes of the loop set this and the last value serves both sets, so the two must give
    // the new class the same id.
    int machines = 0;
    // Classes and fields are set up on db() and on the file before the clerk logs in; the clerk
    // only fills them.
    for (db::Connection* c : {&db(), file.get()}) {
        basedata::ClassSetup setup(*c);
        machines = setup.addClass(QStringLiteral("设备"), QStringLiteral("0"));
        setup.addField(machines, QStringLiteral("品牌"), Kind::Text, 0, false);
        setup.addField(machines, QStringLiteral("功率"), Kind::Number, 0, true);
        setup.addField(machines, QStringLiteral("购入日期"), Kind::Date, 0, false);
        setup.addField(machines, QStringLiteral("使用部门"), Kind::Item, 5, false);
        setup.addField(ItemClass::Goods, QStringLiteral("产地"), Kind::Text, 0, false);
        setup.addField(ItemClass::Goods, QStringLiteral("重量"), Kind::Number, 0, false);
    }
    clerk->logInWith({kY20});
    const auto fill = [machines](db::Connection& c) {
        basedata::ItemStore store = items(c, machines);
        ItemRecord press = record(QStringLiteral("M01"), QStringLiteral("冲床"));
        for (const basedata::ClassField& field : store.fields()) {
            const QString values[] = {QStringLiteral("华力"), QStringLiteral("7.5"), QStringLiteral("2024-03-15"), QStringLiteral("8")};
            // The class's added fields are matched to the values by number: interId 3 takes 华力, 4
            // takes 7.5, 5 the date and 6 the entry 8. Fields outside 3 to 6, such as code and
            // name, are left alone.
            const int k = int(field.interId) - 3;
            if (k >= 0 && k < 4)
                press.setValue(field.fieldName, values[k]);
        }
        store.save(press);
        basedata::ItemStore goods = items(c, ItemClass::Goods);
        ItemRecord resistor = *goods.load(kResistor);
        // The goods' added fields are found by caption, since the column behind each is chosen
        // when the field is set up.
        for (const basedata::ClassField& field : goods.fields()) {
            if (field.caption == QStringLiteral("产地"))
                resistor.setValue(field.fieldName, QStringLiteral("深圳"));
            if (field.caption == QStringLiteral("重量"))
                resistor.setValue(field.fieldName, QStringLiteral("0.002"));
        }
        goods.save(resistor);
    };
    fill(*asClerk);
    fill(*file);
    const QString machineRows = QStringLiteral("SELECT * FROM tblUserItem%1 ORDER BY fitemid").arg(machines);
    const auto rows = [&](db::Connection& c) {
        // The new class's table is not in kTables, so written() does not see it and its rows are
        // compared here.
        return std::pair{c.query(machineRows).rows(), c.query(QStringLiteral("SELECT * FROM icitem WHERE fitemid = ?"), {kResistor}).rows()};
    };
    EXPECT_EQ(rows(*asClerk), rows(*file));
    EXPECT_EQ(written(*asClerk), written(*file));
    // Four added fields and three other columns make seven. With no row stored, value(0) would be
    // an empty list of size 0, so this also catches two sets that agree only because both are
    // empty.
    EXPECT_EQ(asClerk->query(machineRows).rows().value(0).size(), 7);
}

// The goods window as a clerk uses it: typed and saved, the goods are stored through the
// server's function; taken the right meanwhile, the clerk is told the server's refusal, the
// window stays and nothing is stored.
TEST_F(ServerBasicDataTest, TheGoodsWindowSavesThroughTheServerAndShowsItsRefusal)
{
    clerk->logInWith({kY20});
    basedata::ItemStore goods = items(*asClerk, ItemClass::Goods);
    // A failed ASSERT in here leaves only the lambda, not the test, so the checks after each call
    // decide whether the window saved.
    const auto typeAndSave = [](basedata::frmItemEdit& editor, const QString& number) {
        editor.show();
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        // The boxes are found by object name. The price is typed in full-width characters, and 2.5
        // is expected in the table.
        for (const auto& [box, text] : {std::pair{"fnumber", number}, std::pair{"fname", QStringLiteral("窗口录入")},
                                        std::pair{"funit", QStringLiteral("个")}, std::pair{"fOutPrice", QStringLiteral("２．５")}}) {
            auto* edit = editor.findChild<QLineEdit*>(QString::fromLatin1(box));
            ASSERT_TRUE(edit) << box;
            edit->setFocus();
            typeText(edit, text);
        }
        auto* button = editor.findChild<QPushButton*>(QStringLiteral("save"));
        // click() alone does not move the focus. Setting it first makes the last box, the price,
        // lose focus before the save, as it does under a real mouse click.
        button->setFocus(Qt::MouseFocusReason);
        button->click();
    };
    basedata::frmItemEdit added(goods, ItemRecord{}, nullptr);
    typeAndSave(added, QStringLiteral("0990"));
    ASSERT_EQ(added.result(), QDialog::Accepted) << prompts.messages().join(QLatin1Char('\n')).toStdString();
    // Only the unit's name was typed; its id, 2, must have been filled in beside it.
    EXPECT_EQ(asClerk->query(QStringLiteral("SELECT funit, funitid, fOutPrice FROM icitem WHERE fitemid = ?"), {added.savedId()}).rows(),
              (QList<QVariantList>{{QStringLiteral("个"), 2, 2.5}}));

    // The right goes while the clerk is logged in and the store is in use, so the second window
    // opens normally and meets the refusal only on saving.
    db().execute(QStringLiteral("DELETE FROM tblUserPrivillenge WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    basedata::frmItemEdit refused(goods, ItemRecord{}, nullptr);
    typeAndSave(refused, QStringLiteral("0991"));
    // The whole list is compared: the refusal must be the only message, and the first window's
    // save must have shown none.
    EXPECT_EQ(prompts.messages(), QStringList{refusal("操作员“仓管员”没有这项工作的权限（Y20）。请管理员在“权限设置”中授予后再做。")});
    // Staying open keeps what the clerk typed.
    EXPECT_TRUE(refused.isVisible());
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fnumber = '0991'")).toInt(), 0);
}

} // namespace
