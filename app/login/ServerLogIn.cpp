#include "app/login/ServerLogIn.h"

#include "platform/db/WatchedWait.h"
#include "platform/db/server/ServerClaim.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/prompts/WaitDialog.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <utility>

namespace {

// How the claim goes, as the check tells: with the check's log-in, or alone; or not at all.
struct ClaimStart {
    bool wanted = false;
    std::optional<db::Connection::Statement> proof;
};

const QString kWaiting = QStringLiteral("正在登录服务器上的账套，等待数据库服务器的回答……\n"
                                        "网络或数据库服务器可能很慢，也可能出了故障。\n可以按“取消”不再等待，不登录。");

QString cancelledText()
{
    return QStringLiteral("已按“取消”，不再等待数据库服务器的回答，没有登录。网络或数据库服务器可能很慢，也可能出了故障："
                          "请稍后再试；如果一直如此，请检查网络和数据库服务器。");
}

QString timedOutText()
{
    return QStringLiteral("数据库服务器 %1 秒内没有完成登录，没有登录。网络或数据库服务器可能很慢，也可能出了故障："
                          "请稍后再试；如果一直如此，请检查网络和数据库服务器。")
        .arg(ServerLogIn::kSeconds);
}

} // namespace

ServerLogIn::Result ServerLogIn::run(QWidget* parent, const QString& setName, const QString& userName,
                                     const QString& password, const Session& base, const QDate& today)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(kSeconds);
    std::atomic_bool stop{false};
    Result result;
    // The connection the window's thread keeps to the set (from a log-in before) serves the
    // check, and comes back with it.
    db::ConnectionPtr checked = db::SharedConnections::handOver(setName);
    ui::WaitDialog::run(
        parent, kWaiting,
        [&] {
            db::SharedConnections::adopt(setName, std::move(checked));
            db::WatchedWait::Bound bound(stop, until);
            // The claim's connection opens beside the check, and the claim goes once the check
            // sends its log-in, with a log-in of its own made then, beside it (the set's
            // functions claim for a logged-in operator only); it is in before the check writes
            // anything. The check reads the claim session's challenge with the set, so the
            // claim's log-in costs no exchange. Where the check proves nobody to the functions
            // the claim goes once the set is read.
            std::future<std::unique_ptr<db::AccountSetLock>> claiming;
            std::promise<ClaimStart> start;
            std::promise<qint64> claimSession;
            std::future<qint64> claimSessionKnown = claimSession.get_future();
            bool started = false;
            const auto begin = [&](ClaimStart how) {
                if (!std::exchange(started, true))
                    start.set_value(std::move(how));
            };
            claiming = std::async(std::launch::async, [&, told = start.get_future()]() mutable {
                const db::WatchedWait::Bound claimBound(stop, until);
                std::shared_ptr<const void> opened;
                try {
                    opened = db::ServerClaim::openAhead(setName);
                } catch (...) {
                    // The check waits for no session that never came.
                    claimSession.set_value(0);
                    throw;
                }
                claimSession.set_value(opened ? db::ServerClaim::sessionOf(setName) : 0);
                const ClaimStart how = told.get();
                return how.wanted ? db::ServerClaim::take(setName, db::AccountSetLock::Kind::Shared, &result.claimRefusal, how.proof)
                                  : nullptr;
            });
            // An upgrade of the set, once begun, runs as long as it takes; 取消 still stops it.
            result.outcome = LoginCheck::run(
                setName, userName, password, base, today,
                [&] {
                    begin({true, std::nullopt});
                    result.presence = claiming.get();
                    bound.lift();
                },
                {[&] { return claimSessionKnown.get(); }, [&](const db::Connection::Statement& logIn) { begin({true, logIn}); }});
            // A check that ended before the set was read takes no claim.
            begin({false, std::nullopt});
            if (claiming.valid())
                claiming.wait();
            checked = db::SharedConnections::handOver(setName);
        },
        [&stop] { stop = true; }, kShowAfterMs);
    db::SharedConnections::adopt(setName, std::move(checked));
    // Stopped or out of time, the check and the claim tell of a lost connection: the log-in says
    // what happened instead. A log-in done in time stands.
    const bool done = result.outcome.ok && result.presence;
    if (stop || (!done && Clock::now() >= until)) {
        const QString why = stop ? cancelledText() : timedOutText();
        result.presence.reset();
        result.claimRefusal = why;
        result.outcome.ok = false;
        result.outcome.message = why;
        result.outcome.icon = ui::Icon::Warning;
        result.outcome.focus = LoginCheck::Focus::None;
    }
    return result;
}
