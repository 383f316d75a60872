/*
 * Checks that readFieldDescriptions() returns the tblViewDesc rows of one kind as name and caption
 * pairs. One test writes its own rows under kind 77 and compares the whole list; the other reads
 * what the fixture's account set already holds for kind 1.
 */
#include "common/FieldDescriptions.h"
#include "tests/support/AccountSetFixture.h"

namespace {

class FieldDescriptions : public testing_support::AccountSetFixture {};

TEST_F(FieldDescriptions, RowsOfTheKindInWrittenOrderWithoutFullWidthColons)
{
    // The names are out of alphabetical order, so sorting by name would fail. The third caption
    // shows that full-width colons go wherever they stand, ：a：b： becoming ab, and the last that a
    // NULL description is still listed, with an empty caption.
    const std::pair<const char*, const char*> written[] = {
        {"fz", "单位名称："}, {"fa", "供应商：编码"}, {"fm", "：a：b："}, {"fb", "数量"}, {"fc", nullptr}};
    for (const auto& [name, desc] : written)
        db().execute(QStringLiteral("INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc) VALUES (77, ?, ?)"),
                     {QString::fromUtf8(name), desc ? QVariant(QString::fromUtf8(desc)) : QVariant()});
    db().execute(QStringLiteral("INSERT INTO tblViewDesc (ftypeid, fFieldName, fFieldDesc) VALUES (78, 'other', 'x')"));

    const QList<FieldDescription> expected = {
        {QStringLiteral("fz"), QStringLiteral("单位名称")}, {QStringLiteral("fa"), QStringLiteral("供应商编码")},
        {QStringLiteral("fm"), QStringLiteral("ab")},       {QStringLiteral("fb"), QStringLiteral("数量")},
        {QStringLiteral("fc"), QString()}};
    EXPECT_EQ(readFieldDescriptions(db(), 77), expected);
}

TEST_F(FieldDescriptions, ABillKindListsItsViewFieldsAndAnUnknownKindNothing)
{
    const QList<FieldDescription> kind1 = readFieldDescriptions(db(), 1);
    ASSERT_FALSE(kind1.isEmpty());
    EXPECT_EQ(kind1.first(), (FieldDescription{QStringLiteral("fbillno"), QStringLiteral("单据编号")}));
    EXPECT_TRUE(kind1.contains(FieldDescription{QStringLiteral("fsupplyidNumber"), QStringLiteral("供应商编码")}));
    for (const FieldDescription& f : kind1)
        EXPECT_FALSE(f.caption.contains(QStringLiteral("："))) << f.fieldName.toStdString();
    EXPECT_TRUE(readFieldDescriptions(db(), 4711).isEmpty());
}

} // namespace
