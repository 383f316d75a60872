// The lists' result columns and find conditions set up on a server set by an administrator's
// program once logged in, on a clerks' role that may not write them: through the set's
// functions, which store what the same setup stores in a file and refuse an operator who is no
// administrator, leaving the set as it was.
#include "modules/setup/FindFields.h"
#include "modules/setup/ResultColumns.h"
#include "platform/db/DbError.h"
#include "tests/support/ClerkTwinFixture.h"

namespace {

constexpr int kGoodsList = 6003;   // the goods' list
constexpr int kY20 = 61;

class ServerListSetupTest : public testing_support::ClerkTwinFixture {
protected:
    ServerListSetupTest() : ClerkTwinFixture({QStringLiteral("tblfindinfoentry"), QStringLiteral("tblfindinfoentry2")}) {}

    // The setup of the lists both tables keep, in their order.
    static QList<QList<QVariantList>> written(db::Connection& c)
    {
        return {c.query(QStringLiteral("SELECT ftypeid, fEntryId, fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, "
                                       "fIsMerge, fIsDefault, fWidth FROM tblFindInfoEntry ORDER BY ftypeid, fEntryId, fIsDefault, "
                                       "fFieldName")).rows(),
                c.query(QStringLiteral("SELECT ftypeid, fEntryId, fFieldName, fTitlename, fNumType, fItemclassid, fNumberName, "
                                       "fIsDefault FROM tblFindInfoEntry2 ORDER BY ftypeid, fEntryId, fIsDefault, fFieldName")).rows()};
    }

    // A goods list of three columns, one aligned as the setup does not know, with widths; a
    // bill list without; find conditions by code and by a picked class's name.
    static void setUpLists(db::Connection& c)
    {
        resultcolumns::save(c, kGoodsList, {{QStringLiteral(" fnumber "), QStringLiteral(" 代码 "), 4, QString(), true, false, false, 80},
                                            {QStringLiteral("fname"), QStringLiteral("名称"), 5, QStringLiteral("无"), true, false, true, 0},
                                            {QStringLiteral("fqty"), QStringLiteral("数量"), 7, QStringLiteral("#,###.##"), false, true, false, 60}},
                            true);
        resultcolumns::save(c, 1, {{QStringLiteral("fbillno"), QStringLiteral("单号"), 1, QString(), true, false, false, 99}}, false);
        findfields::save(c, kGoodsList, {{QStringLiteral(" fnumber"), QStringLiteral("代码 "), 2, 0, false},
                                         {QStringLiteral("funitid"), QStringLiteral("单位"), 1, 7, true}});
    }
};

TEST_F(ServerListSetupTest, AnAdministratorsSetupStoresWhatTheFilesSqlStores)
{
    db().execute(QStringLiteral("UPDATE tblUser SET fusertype = 1 WHERE fuserid = ?"), {testing_support::ClerkOperator::kId});
    clerk->logInWith({});
    setUpLists(*asClerk);
    setUpLists(*file);
    EXPECT_EQ(written(*asClerk), written(*file));
    EXPECT_EQ(resultcolumns::read(*asClerk, kGoodsList).value(1).align, 1);
}

TEST_F(ServerListSetupTest, AnOperatorWhoIsNoAdministratorIsRefused)
{
    clerk->logInWith({kY20});
    const auto before = written(*asClerk);
    const struct {
        const char* what;
        std::function<void()> save;
        const char* refusal;
    } cases[] = {
        {"result columns", [&] { resultcolumns::save(*asClerk, kGoodsList, {}, true); }, "设置列表的栏目"},
        {"find conditions", [&] { findfields::save(*asClerk, kGoodsList, {}); }, "设置列表的查询条件"},
    };
    for (const auto& c : cases) {
        try {
            c.save();
            ADD_FAILURE() << c.what << " were not refused";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("服务器拒绝了这项操作：只有系统管理员可以%1。请以系统管理员登陆后再做。")
                                       .arg(QString::fromUtf8(c.refusal))) << c.what;
        }
        EXPECT_EQ(written(*asClerk), before) << c.what;
    }
}

} // namespace
