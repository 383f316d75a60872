#include "modules/selfreport/KeySubstitution.h"
#include "modules/selfreport/ReportRun.h"
#include "platform/db/DbError.h"
#include "tests/support/AccountSetFixture.h"

namespace {

using keysubstitution::KeyValue;

ReportKey key(qint64 noid, const QString& text, int type, const QString& caption = QString())
{
    ReportKey k;
    k.noid = noid;
    k.fkey = text;
    k.fkeyName = caption.isEmpty() ? text : caption;
    k.ftypeid = 0;
    k.fFieldType = type;
    return k;
}

TEST(KeySubstitutionTest, OnePassLongestKeyFirstAndValuesAreNeverScannedAgain)
{
    const struct {
        const char* sql;
        QList<KeyValue> values;
        const char* out;
    } cases[] = {
        // @d2 is not @d followed by "2", whichever order the keys come in.
        {"a=@d and b=@d2", {{"@d", "1"}, {"@d2", "2"}}, "a=1 and b=2"},
        {"a=@d and b=@d2", {{"@d2", "2"}, {"@d", "1"}}, "a=1 and b=2"},
        // Values holding key texts stay as they are.
        {"'@d' '@d2'", {{"@d", "x@d2"}, {"@d2", "y@d"}}, "'x@d2' 'y@d'"},
        {"@d@d@d", {{"@d", "@d"}}, "@d@d@d"},
        // Every occurrence gets the same value; other text is left alone.
        {"@n+@n+@n", {{"@n", "7"}}, "7+7+7"},
        {"no keys here", {{"@n", "7"}}, "no keys here"},
        // Matching is case-sensitive.
        {"@D and @d", {{"@d", "1"}}, "@D and 1"},
        {"", {{"@d", "1"}}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysubstitution::substitute(QString::fromUtf8(c.sql), c.values), QString::fromUtf8(c.out)) << c.sql;
}

TEST(KeySubstitutionTest, ValuesAreCheckedAndWrittenByTheKeysType)
{
    const struct {
        int type;
        const char* value;
        const char* literal;   // nullptr: refused
    } cases[] = {
        {ReportKey::Text, "O'Brien", "O''Brien"},
        {ReportKey::Text, "x' or '1'='1", "x'' or ''1''=''1"},
        {ReportKey::Text, "50%", "50%"},
        {ReportKey::Text, "", ""},
        {ReportKey::Number, "", "0"},
        {ReportKey::Number, "12", "12"},
        {ReportKey::Number, " 5.0000 ", "5"},
        {ReportKey::Number, "1,234.50", "1234.5"},
        {ReportKey::Number, "+3", "3"},
        {ReportKey::Number, "-5", "(-5)"},
        {ReportKey::Number, "1e308", "1e308"},
        {ReportKey::Number, "1 or 1=1", nullptr},
        {ReportKey::Number, "1;drop table tblUser", nullptr},
        {ReportKey::Number, "１２", nullptr},
        {ReportKey::Number, "0x10", nullptr},
        {ReportKey::Number, "inf", nullptr},
        {ReportKey::Date, "2024-02-29", "2024-02-29"},
        {ReportKey::Date, " 2024-05-01 ", "2024-05-01"},
        {ReportKey::Date, "", ""},
        {ReportKey::Date, "2024-02-30", nullptr},
        {ReportKey::Date, "2024-05-01' or '1'='1", nullptr},
    };
    for (const auto& c : cases) {
        QString error;
        const std::optional<QString> literal =
            keysubstitution::literalFor(key(1, QStringLiteral("@v"), c.type, QStringLiteral("数量")), QString::fromUtf8(c.value), &error);
        if (c.literal) {
            ASSERT_TRUE(literal) << c.value;
            EXPECT_EQ(*literal, QString::fromUtf8(c.literal)) << c.value;
        } else {
            EXPECT_FALSE(literal) << c.value;
            EXPECT_TRUE(error.contains(QStringLiteral("“数量”"))) << error.toStdString();
        }
    }
}

TEST(KeySubstitutionTest, ListsTheKeysTheScanFindsInCatalogueOrderEachOnce)
{
    const QList<ReportKey> catalogue = {key(1, QStringLiteral("@d"), 6), key(2, QStringLiteral("@d2"), 6),
                                        key(3, QStringLiteral("@Goods"), 3), key(4, QStringLiteral("@n"), 1)};
    auto texts = [](const QList<ReportKey>& keys) {
        QStringList out;
        for (const ReportKey& k : keys)
            out << k.fkey;
        return out;
    };
    EXPECT_EQ(texts(keysubstitution::keysIn(catalogue, QStringLiteral("@n @d2 @d @n"))),
              (QStringList{QStringLiteral("@d"), QStringLiteral("@d2"), QStringLiteral("@n")}));
    // Only the longer key is written: no row for the key that begins it.
    EXPECT_EQ(texts(keysubstitution::keysIn(catalogue, QStringLiteral("where x=@d2"))), QStringList{QStringLiteral("@d2")});
    EXPECT_TRUE(keysubstitution::keysIn(catalogue, QStringLiteral("where g=@goods")).isEmpty());
    EXPECT_TRUE(keysubstitution::keysIn(catalogue, QStringLiteral("select 1")).isEmpty());
}

class SubstitutedSqlTest : public testing_support::AccountSetFixture {};

// A quoted text value is compared as the text it is, however it is written.
TEST_F(SubstitutedSqlTest, AnInjectedTextValueIsMatchedLiterally)
{
    const QString sql = QStringLiteral("SELECT count(*) AS n FROM tblUser WHERE fusername = '@who'");
    const int all = db().scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt();
    ASSERT_GT(all, 0);
    for (const QString& typed : {QStringLiteral("x' or '1'='1"), QStringLiteral("x'; delete from tblUser; --")}) {
        QString error;
        const QString literal = *keysubstitution::literalFor(key(1, QStringLiteral("@who"), 3), typed, &error);
        const db::Recordset rows = reportrun::run(db(), keysubstitution::substitute(sql, {{QStringLiteral("@who"), literal}}));
        EXPECT_EQ(rows.row(0).at(0).toInt(), 0) << typed.toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM tblUser")).toInt(), all);
}

TEST_F(SubstitutedSqlTest, ANegativeNumberCannotTurnTheRestIntoAComment)
{
    QString error;
    const QString literal = *keysubstitution::literalFor(key(1, QStringLiteral("@n"), 1), QStringLiteral("-5"), &error);
    const db::Recordset rows =
        reportrun::run(db(), keysubstitution::substitute(QStringLiteral("SELECT 10-@n AS v, 2 AS w"), {{QStringLiteral("@n"), literal}}));
    EXPECT_EQ(rows.row(0).at(0).toInt(), 15);
    EXPECT_EQ(rows.fieldCount(), 2);
}

TEST_F(SubstitutedSqlTest, RunsTheOlderDialectAndRefusesWhatReturnsNoRows)
{
    const db::Recordset rows = reportrun::run(db(), QStringLiteral("SELECT isnull(NULL, 3) AS v"));
    EXPECT_EQ(rows.row(0).at(0).toInt(), 3);
    EXPECT_THROW(reportrun::run(db(), QStringLiteral("selec 1")), db::DbError);
    EXPECT_THROW(reportrun::run(db(), QStringLiteral("UPDATE tblUser SET fusername = fusername WHERE 0")), db::DbError);
}

} // namespace
