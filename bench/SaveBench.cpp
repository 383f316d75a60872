// save: ten-line inbound bills through the bill save into a 10 k goods / 100 k bill set (on a
// server through the set's functions, as a clerk's program saves them); the
// references make the same inserts and updates in bare SQL, one transaction per bill, each on a
// copy of its own of the same set. On a file there are two: plain WAL, which leaves commits in
// the log, and one that copies each commit into the file before the save is done, as the
// program does (a save is not lost when the file is moved). The ratio is our bills per second
// over the second's; the first's is printed beside it.
#include "BenchCommand.h"
#include "BenchSet.h"
#include "CopyClerk.h"
#include "InboundBills.h"
#include "RawSaver.h"

#include "bench/gen/AccountSetGenerator.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/SetName.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kBills = 2000;
constexpr int kBatch = 50;

double secondsOf(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int runSave()
{
    const BenchSet ours(QStringLiteral("save_ours"), GenerateOptions{10000, 100000, 10, 1});
    const BenchSet raw(QStringLiteral("save_raw"), ours);
    const bool onFile = !db::SetName::isServer(ours.name());
    // On a server both references are one.
    const std::unique_ptr<BenchSet> plain = onFile ? std::make_unique<BenchSet>(QStringLiteral("save_plain"), ours) : nullptr;
    if (ours.name().isEmpty() || raw.name().isEmpty() || (plain && plain->name().isEmpty()))
        return 1;
    try {
        const QList<InboundBills::Bill> bills = InboundBills::random(InboundBills::goodsOf(ours.name()), kBills, 42);
        ::sync();

        // On a server the program saves as a shop's clerks do: the clerks' role, the
        // administrator logged in with a password.
        const std::unique_ptr<CopyClerk> clerk = onFile ? nullptr : std::make_unique<CopyClerk>(ours.name());
        // Logged in to a file as the program is: its claim keeps the set's lock file beside it, so its
        // writes take the writers' turn.
        const std::unique_ptr<db::AccountSetLock> presence =
            onFile ? db::AccountSetLock::take(ours.name(), db::AccountSetLock::Kind::Shared) : nullptr;
        // Turns in small batches, so all see the same disk and cache conditions.
        InboundBills oursSaver(clerk ? clerk->clerkSet() : ours.name());
        oursSaver.logIn(clerk ? clerk->administratorKey() : QByteArray());
        RawSaver rawSaver(raw.name());
        const std::unique_ptr<RawSaver> plainSaver = plain ? std::make_unique<RawSaver>(plain->name(), RawSaver::Commits::InTheLog) : nullptr;
        double oursSeconds = 0;
        double rawSeconds = 0;
        double plainSeconds = 0;
        for (int first = 0; first < kBills; first += kBatch) {
            const QList<InboundBills::Bill> batch = bills.mid(first, kBatch);
            oursSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) oursSaver.save(lines); });
            rawSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) rawSaver.save(lines); });
            if (plainSaver)
                plainSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) plainSaver->save(lines); });
        }
        const auto print = [](const char* who, double seconds) {
            std::printf("save %-28s %d bills in %6.0f ms (%5.0f bills/s)\n", who, kBills, seconds * 1000, kBills / seconds);
        };
        print("ours", oursSeconds);
        if (onFile) {
            print("raw, plain WAL", plainSeconds);
            print("raw, each commit in the file", rawSeconds);
            std::printf("ours against plain WAL %.3f\n", plainSeconds / oursSeconds);
        } else {
            print("raw", rawSeconds);
        }
        std::printf("ratio %.3f\n", rawSeconds / oursSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("save", runSave);

} // namespace
