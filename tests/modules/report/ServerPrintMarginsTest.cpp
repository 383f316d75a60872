// A report's print margins on a server set, set by a clerk whose role may not write them: through
// the set's function, for any logged-in operator, as the program sets them in a file.
#include "modules/report/PrintMargins.h"
#include "platform/db/Connection.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ClerkOperator.h"
#include "tests/support/FileTwin.h"


namespace {

class ServerPrintMarginsTest : public testing_support::AccountSetFixture {};

TEST_F(ServerPrintMarginsTest, AnOperatorWithoutRightsKeepsAReportsMarginsAsInAFile)
{
    if (!onServer())
        GTEST_SKIP() << "a server set's functions";
    testing_support::ClerkOperator clerk(db(), setPath());
    clerk.mayOnlyRead({QStringLiteral("tblprintinfo")});
    clerk.logInWith({});
    const db::ConnectionPtr file = testing_support::fileTwin(folder());
    const auto rows = [](db::Connection& c) {
        return c.query(QStringLiteral("SELECT ftypeid, fleft, fright, ftop, fbottom, fOrientation FROM tblPrintInfo ORDER BY ftypeid")).rows();
    };
    const PageSettings landscape{300, 400, 1200, 600, 1};
    for (db::Connection* c : {clerk.connection().get(), file.get()}) {
        printmargins::saveSetupInfo(*c, 7, PageSettings{});
        printmargins::saveSetupInfo(*c, 9, PageSettings{});
        printmargins::saveSetupInfo(*c, 7, landscape);
    }
    EXPECT_EQ(rows(*clerk.connection()), rows(*file));
    EXPECT_EQ(printmargins::getMargin(*clerk.connection(), 7), landscape);
}

} // namespace
