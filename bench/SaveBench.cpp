// save: ten-line inbound bills through the bill save into a 10 k goods / 100 k bill set; the
// reference makes the same inserts and updates in bare SQL, one transaction per bill, on a
// second copy of the same set. The ratio is our bills per second over the reference's.
#include "BenchCommand.h"
#include "BenchSet.h"
#include "InboundBills.h"
#include "RawSaver.h"

#include "bench/gen/AccountSetGenerator.h"

#include <QFile>
#include <chrono>
#include <cstdio>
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
    if (ours.name().isEmpty() || raw.name().isEmpty())
        return 1;
    try {
        const QList<InboundBills::Bill> bills = InboundBills::random(InboundBills::goodsOf(ours.name()), kBills, 42);
        ::sync();

        // Turns in small batches, so both see the same disk and cache conditions.
        InboundBills oursSaver(ours.name());
        RawSaver rawSaver(raw.name());
        double oursSeconds = 0;
        double rawSeconds = 0;
        for (int first = 0; first < kBills; first += kBatch) {
            const QList<InboundBills::Bill> batch = bills.mid(first, kBatch);
            oursSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) oursSaver.save(lines); });
            rawSeconds += secondsOf([&] { for (const InboundBills::Bill& lines : batch) rawSaver.save(lines); });
        }
        std::printf("save ours %d bills in %.0f ms (%.0f bills/s)\n", kBills, oursSeconds * 1000, kBills / oursSeconds);
        std::printf("save raw  %d bills in %.0f ms (%.0f bills/s)\n", kBills, rawSeconds * 1000, kBills / rawSeconds);
        std::printf("ratio %.3f\n", rawSeconds / oursSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("save", runSave);

} // namespace
