// The user-defined reports and their keys of a server set, written as a clerk's program writes
// them once logged in, on a clerks' role that may not write their tables: through the set's
// functions, which check the right R03. With it each write stores what the same write stores in
// a file, trimmed and numbered alike; without it each is refused and the set stays as it was.
#include "modules/selfreport/ReportKeyStore.h"
#include "modules/selfreport/SelfReportStore.h"
#include "platform/db/DbError.h"
#include "tests/support/ClerkTwinFixture.h"


namespace {

constexpr int kR03 = 43;   // the template's id of the right

ReportKey key(const char* text, std::optional<int> classId = std::nullopt)
{
    ReportKey k;
    k.fkey = QString::fromUtf8(text);
    k.fkeyName = QStringLiteral(" 客户 ");
    k.ftypeid = classId ? ReportKey::AccountingItem : ReportKey::Typed;
    k.fitemclassid = classId;
    k.fFieldType = ReportKey::Text;
    k.fNumberName = classId ? std::optional<int>(ReportKey::Name) : std::nullopt;
    return k;
}

// One write of the report definitions as their windows make it, on the set of `c`.
struct Write {
    const char* what;
    std::function<void(db::Connection& c)> run;
};

const QList<Write> kWrites = {
    {"two reports added, trimmed",
     [](db::Connection& c) {
         selfreports::insert(c, {0, QStringLiteral(" 库存表 "), QStringLiteral("\n SELECT * FROM icitem \n"), QByteArray("tpl\0x", 5)});
         selfreports::insert(c, {0, QStringLiteral("客户表"), QStringLiteral("SELECT 1"), QByteArray()});
     }},
    {"one rewritten, one deleted and one written again under its id",
     [](db::Connection& c) {
         selfreports::update(c, {1, QStringLiteral("库存表二"), QStringLiteral("SELECT 2"), QByteArray("new")});
         selfreports::remove(c, 2);
         selfreports::update(c, {2, QStringLiteral("又一个"), QStringLiteral("SELECT 3"), QByteArray("again")});
     }},
    {"keys added, one refused for a text another has in other case",
     [](db::Connection& c) {
         ReportKey typed = key(" [客户] ");
         ReportKey linked = key("[部门]", 5);
         ReportKey named = key("[Kehu]");
         ReportKey twin = key("[KEHU]");
         if (reportkeys::insert(c, typed) != reportkeys::SaveResult::Saved || reportkeys::insert(c, linked) != reportkeys::SaveResult::Saved
             || reportkeys::insert(c, named) != reportkeys::SaveResult::Saved
             || reportkeys::insert(c, twin) != reportkeys::SaveResult::Duplicate)
             throw std::runtime_error("a key was stored or refused wrongly");
     }},
    {"a key rewritten, one refused for another's text, one deleted",
     [](db::Connection& c) {
         ReportKey changed = key("[仓库]", 4);
         changed.noid = 1;
         ReportKey taken = key("[仓库]");
         taken.noid = 2;
         if (reportkeys::update(c, changed) != reportkeys::SaveResult::Saved
             || reportkeys::update(c, taken) != reportkeys::SaveResult::Duplicate)
             throw std::runtime_error("a key was stored or refused wrongly");
         reportkeys::remove(c, 2);
     }},
};

class ServerDefinitionsTest : public testing_support::ClerkTwinFixture {
protected:
    ServerDefinitionsTest() : ClerkTwinFixture({QStringLiteral("tblselfreport"), QStringLiteral("tblreportkey")}) {}

    static QList<QList<QVariantList>> written(db::Connection& c)
    {
        return {c.query(QStringLiteral("SELECT noid, freportname, freporttype, fsql, fModuleName FROM tblSelfReport ORDER BY noid")).rows(),
                c.query(QStringLiteral("SELECT noid, fkey, fkeyName, ftypeid, fitemclassid, fFieldType, fNumberName FROM tblReportKey "
                                       "ORDER BY noid")).rows()};
    }

};

TEST_F(ServerDefinitionsTest, EachWriteWithTheRightStoresWhatTheFilesSqlStores)
{
    clerk->logInWith({kR03});
    for (const Write& write : kWrites) {
        write.run(*asClerk);
        write.run(*file);
        ASSERT_EQ(written(*asClerk), written(*file)) << write.what;
    }
    EXPECT_EQ(asClerk->scalar(QStringLiteral("SELECT fkey FROM tblReportKey WHERE noid = 1")).toString(), QStringLiteral("[仓库]"));
}

TEST_F(ServerDefinitionsTest, EachWriteWithoutTheRightIsRefusedAndChangesNothing)
{
    clerk->logInWith({});
    const auto before = written(*asClerk);
    for (const Write& write : kWrites) {
        try {
            write.run(*asClerk);
            ADD_FAILURE() << write.what << " was not refused";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::DbError::Kind::Denied) << write.what;
            EXPECT_EQ(e.message(), QStringLiteral("服务器拒绝了这项操作：操作员“仓管员”没有这项工作的权限（R03）。"
                                                  "请管理员在“权限设置”中授予后再做。")) << write.what;
        }
        EXPECT_EQ(written(*asClerk), before) << write.what;
    }
}

} // namespace
