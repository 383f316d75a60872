/*
 * Exercises the stores of report definitions and report keys directly on an account set: how new
 * rows are numbered, what is trimmed, that a change rewrites its row in place, and how duplicate
 * key texts and NULL codes are treated. The tests write through the store functions or plain SQL
 * and read back through either, so a wrong write cannot hide behind an equally wrong read.
 * Expected ids follow from the inserts and deletes before them, so the steps of a test must keep
 * their order.
 */
#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/SelfReportStore.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/InjectedFault.h"

namespace {

class StoreTest : public testing_support::AccountSetFixture {
protected:
    // The id is 0 because insert() gives out the number itself and returns it.
    selfreports::Definition report(const QString& name, const QByteArray& bytes = "tpl")
    {
        return {0, name, QStringLiteral("select 1"), bytes};
    }
    // insert() writes the new id into the key it is given, so the tests keep the result in a
    // variable instead of passing it straight on.
    ReportKey typedKey(const QString& text, int type = ReportKey::Text)
    {
        ReportKey k;
        k.fkey = text;
        k.fkeyName = QStringLiteral("标题");
        k.ftypeid = 0;
        k.fitemclassid = 0;
        k.fFieldType = type;
        k.fNumberName = 0;
        return k;
    }
};

TEST_F(StoreTest, ReportsAreNumberedFromTheGreatestIdAndStoredTrimmed)
{
    EXPECT_EQ(selfreports::insert(db(), {0, QStringLiteral("  库存表 "), QStringLiteral("\n select 1 \n"), "a"}), 1);
    EXPECT_EQ(selfreports::insert(db(), report(QStringLiteral("库存表"))), 2);
    EXPECT_EQ(selfreports::insert(db(), report(QStringLiteral("三"))), 3);
    // The next id is the greatest stored id plus one, not a running counter: with report 3 gone
    // the greatest is 2, so the next report is numbered 3 again.
    selfreports::remove(db(), 3);
    EXPECT_EQ(selfreports::insert(db(), report(QStringLiteral("四"))), 3);

    const std::optional<selfreports::Definition> first = selfreports::read(db(), 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, QStringLiteral("库存表"));
    EXPECT_EQ(first->sql, QStringLiteral("select 1"));
    EXPECT_EQ(first->templateBytes, QByteArray("a"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT freporttype FROM tblSelfReport WHERE noid = 1")).toString(), QStringLiteral("1"));
    // Equal names are both listed, in id order.
    const QList<selfreports::ListEntry> list = selfreports::readList(db());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, list[1].name);
    EXPECT_EQ(list[2].noid, 3);
    // An id without a row gives an empty optional, not an error.
    EXPECT_FALSE(selfreports::read(db(), 99));
}

TEST_F(StoreTest, AModifyRewritesInPlaceAndAFailureKeepsTheOldReport)
{
    const qint64 id = selfreports::insert(db(), report(QStringLiteral("旧"), "old template"));
    selfreports::update(db(), {id, QStringLiteral("新"), QStringLiteral("select 2"), "new template"});
    EXPECT_EQ(selfreports::read(db(), id)->templateBytes, QByteArray("new template"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblSelfReport")).toInt(), 1);

    {
        // The fault is tied to this block, so the writes after it go through again.
        const testing_support::InjectedFault refused(db(), QStringLiteral("tblSelfReport"), QStringLiteral("UPDATE"),
                                                     QString(), QStringLiteral("disk full"));
        EXPECT_THROW(selfreports::update(db(), {id, QStringLiteral("坏"), QStringLiteral("select 3"), "lost"}), db::DbError);
    }
    const std::optional<selfreports::Definition> kept = selfreports::read(db(), id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, QStringLiteral("新"));
    EXPECT_EQ(kept->templateBytes, QByteArray("new template"));
    // A depth of 0 shows that the refused update left no transaction open, which would otherwise
    // take in the writes that follow.
    EXPECT_EQ(db().transactionDepth(), 0);

    // A report deleted meanwhile is written again under its id.
    selfreports::remove(db(), id);
    selfreports::update(db(), {id, QStringLiteral("回来"), QStringLiteral("select 4"), "t"});
    EXPECT_EQ(selfreports::read(db(), id)->name, QStringLiteral("回来"));
}

TEST_F(StoreTest, KeysAreNumberedAfterTheGreatestIdAndTheirTextIsUnique)
{
    // Cleared first, so that numbering starts at 1 whatever keys the set came with.
    db().execute(QStringLiteral("DELETE FROM tblReportKey"));
    ReportKey first = typedKey(QStringLiteral("  @a  "));
    ASSERT_EQ(reportkeys::insert(db(), first), reportkeys::SaveResult::Saved);
    EXPECT_EQ(first.noid, 1);
    // Ids 3 to 6 stay free on purpose: the next key becomes 8, one past the greatest, and the gap
    // is not filled.
    db().execute(QStringLiteral("INSERT INTO tblReportKey (noid, fkey) VALUES (2, '@b'), (7, '@c')"));
    ReportKey next = typedKey(QStringLiteral("@d"));
    reportkeys::insert(db(), next);
    EXPECT_EQ(next.noid, 8);
    EXPECT_EQ(reportkeys::read(db(), 1)->fkey, QStringLiteral("@a"));

    // The table compares key texts without regard to case; a quote is just a character.
    for (const QString& taken : {QStringLiteral("@a"), QStringLiteral(" @A "), QStringLiteral("@B")}) {
        ReportKey again = typedKey(taken);
        EXPECT_EQ(reportkeys::insert(db(), again), reportkeys::SaveResult::Duplicate) << taken.toStdString();
    }
    ReportKey quoted = typedKey(QStringLiteral("@o'k"));
    EXPECT_EQ(reportkeys::insert(db(), quoted), reportkeys::SaveResult::Saved);

    // A change keeps the id; its own text does not count, another key's does.
    ReportKey changed = *reportkeys::read(db(), 1);
    changed.fkeyName = QStringLiteral("新标题");
    EXPECT_EQ(reportkeys::update(db(), changed), reportkeys::SaveResult::Saved);
    // @c belongs to key 7, so this change of key 1 is refused and its stored row must stay as the
    // previous update left it.
    changed.fkey = QStringLiteral("@c");
    EXPECT_EQ(reportkeys::update(db(), changed), reportkeys::SaveResult::Duplicate);
    EXPECT_EQ(reportkeys::read(db(), 1)->fkey, QStringLiteral("@a"));
    EXPECT_EQ(reportkeys::read(db(), 1)->fkeyName, QStringLiteral("新标题"));
    EXPECT_EQ(reportkeys::read(db(), 7)->fkey, QStringLiteral("@c"));
    // Keys 1, 2, 7, 8 and 9 remain; none of the refused ones left a row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblReportKey")).toInt(), 5);
}

TEST_F(StoreTest, KeysAreListedWithTheirClassAndNullCodesStayUnset)
{
    db().execute(QStringLiteral("DELETE FROM tblReportKey"));
    // Row 1 names an existing class, row 2 leaves its four codes NULL, and row 3 points to class
    // 999, which has no name to show, so its class text is the part 代码 alone.
    db().execute(QStringLiteral("INSERT INTO tblReportKey VALUES (1, '@g', '货品', 1, 3, 3, 2), (2, '@x', '空', NULL, NULL, NULL, NULL), "
                                "(3, '@y', '丢失', 2, 999, 3, 1)"));
    const QList<ReportKey> keys = reportkeys::readAll(db());
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].classText(), QStringLiteral("货品名称"));
    EXPECT_FALSE(keys[1].ftypeid);
    EXPECT_EQ(ReportKey::sourceText(keys[1].ftypeid), QString());
    EXPECT_EQ(ReportKey::typeText(keys[1].fFieldType, true), QString());
    EXPECT_EQ(keys[2].classText(), QStringLiteral("代码"));
    EXPECT_EQ(ReportKey::typeText(3, true), QStringLiteral("字符型"));
    EXPECT_EQ(ReportKey::typeText(3, false), QStringLiteral("字符串"));

    const reportkeys::ClassList items = reportkeys::readClasses(db(), QStringLiteral("0"));
    EXPECT_TRUE(items.names.contains(QStringLiteral("货品")));
    EXPECT_EQ(items.ids.first(), QStringLiteral("1"));
    EXPECT_EQ(reportkeys::readClasses(db(), QStringLiteral("1")).names, QStringList{QStringLiteral("其它")});
}

} // namespace
