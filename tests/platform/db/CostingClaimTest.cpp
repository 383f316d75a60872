#include "platform/db/AccountSetLock.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OtherProgram.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <unistd.h>

namespace {

using db::AccountSetLock;
using testing_support::OtherProgram;
using Kind = AccountSetLock::Kind;

class CostingClaimTest : public testing_support::AccountSetFixture {
protected:
    // The costing claim, once whoever held it has let go; a server notices a killed program's
    // connection gone a moment later.
    std::unique_ptr<AccountSetLock> costingOnceFree() const
    {
        std::unique_ptr<AccountSetLock> claim;
        QElapsedTimer waited;
        waited.start();
        while (!(claim = AccountSetLock::take(setPath(), Kind::Costing)) && waited.elapsed() < 10000)
            QThread::msleep(50);
        return claim;
    }
};

// Two programs may start a first-in-first-out run on one set at once, on a file as on a server:
// the second is refused, told who runs the first, until the first ends, however it ends.
TEST_F(CostingClaimTest, ASecondRunIsRefusedNamingWhoRunsTheFirstUntilItEnds)
{
    const QString who = QStringLiteral("操作员“管理员”（计算机“%1”").arg(QSysInfo::machineHostName());
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the first run is killed" : "the first run ends");
        int finish[2];
        ASSERT_EQ(::pipe(finish), 0);
        const QString set = setPath();
        OtherProgram first([set, finish](const OtherProgram::Say& say) {
            const std::unique_ptr<AccountSetLock> session = AccountSetLock::take(set, Kind::Shared);
            session->nameHolder(1);
            std::unique_ptr<AccountSetLock> costing = AccountSetLock::take(set, Kind::Costing);
            say(costing ? "costing" : "refused");
            char done = 0;
            if (::read(finish[0], &done, 1) == 1)
                costing.reset();
            say("ended");
        });
        ASSERT_EQ(first.next(), QByteArray("costing"));

        QString refusal;
        EXPECT_FALSE(AccountSetLock::take(setPath(), Kind::Costing, &refusal));
        EXPECT_TRUE(refusal.startsWith(who)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("正在核算此账套的出库成本，两个核算不能同时进行。请等它核算完成后再试。")))
            << refusal.toStdString();
        EXPECT_TRUE(AccountSetLock::take(setPath(), Kind::Shared)) << "working beside a run is no conflict";

        if (killed) {
            first.kill();
        } else {
            ASSERT_EQ(::write(finish[1], "x", 1), 1);
            ASSERT_EQ(first.next(), QByteArray("ended"));
        }
        EXPECT_TRUE(costingOnceFree());
        ::close(finish[0]);
        ::close(finish[1]);
    }
}

} // namespace
