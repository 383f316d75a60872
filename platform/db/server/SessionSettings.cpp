#include "platform/db/server/SessionSettings.h"

#include "platform/db/SetName.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <cstdlib>
#include <utility>

namespace db::SessionSettings {

namespace {

// How often the server looks, while it runs a query, whether the program that asked is still
// there.
constexpr int kLostClientCheckMs = 2000;
// The temporary files a user report's query may write on the server: a sort or join of a few
// million rows, not a disk filled by a mistaken report.
constexpr const char* kReportTempFiles = "1GB";

} // namespace

// A writer waits for another about as long as one waits for a busy file. The program reads
// every row of its cursors (forEachRow): a plan for the first few rows, the server's default
// for a cursor, walks a whole report through nested loops. The server probes this program as
// the program probes it: a session whose network was cut would otherwise keep its transaction,
// and every writer out, until the system's probes some hours later. Plans are not compiled to
// machine code: a report's query spent more compiling, once in every worker that shares it,
// than the compiled plan saved. Times are told in this computer's offset from UTC.
// A commit is answered once it is on the server's disk (and its standbys', where the server
// waits for them): a role set to answer earlier would have the program report bills saved that
// a crash of the server's machine then loses. Strings, bytes, intervals, comparisons with NULL
// and locale-bound number and money formats read as the program writes them. A query whose
// program has gone (killed, or its computer switched off) is ended within seconds, rather than
// running on with its locks to the end of its time limit.
// What a role may set for itself (ALTER ROLE ... SET, which no server right takes from it) and
// would break or slow the program is set here too: a refused statement leaves the session
// open; no idle session is ended; every plan the planner knows stays open to it, weighed at the
// server's stock costs, with the memory and join orders the server starts with; notices stay
// notices; NULL in an array's text is NULL; no library is loaded into the session (a library the
// server lacks, named in the role's settings, would refuse every connection of the role).
QByteArray startupOptions(const QString& uri, bool readOnly, const Limits& limits)
{
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    const QTime distance = QTime(0, 0).addSecs(std::abs(offset));
    // POSIX counts hours west of Greenwich: UTC+8 is "<+0800>-08:00".
    const QByteArray posixZone = "<" + QByteArray(offset < 0 ? "-" : "+") + distance.toString(QStringLiteral("HHmm")).toLatin1() + ">"
                                 + (offset < 0 ? "" : "-") + distance.toString(QStringLiteral("HH:mm")).toLatin1();
    const QList<std::pair<const char*, QByteArray>> settings = {
        {"default_transaction_read_only", readOnly ? "on" : "off"},
        {"default_transaction_isolation", "read\\ committed"},
        {"search_path", "public"},
        {"datestyle", "ISO"},
        {"TimeZone", posixZone},
        {"extra_float_digits", "3"},
        {"cursor_tuple_fraction", "1"},
        {"jit", "off"},
        {"lock_timeout", QByteArray::number(limits.lockWaitSeconds) + "s"},
        {"idle_in_transaction_session_timeout", QByteArray::number(limits.idleInTransactionSeconds) + "s"},
        {"statement_timeout", QByteArray::number(limits.statementSeconds) + "s"},
        {"tcp_keepalives_idle", QByteArray::number(limits.probeIdleSeconds)},
        {"tcp_keepalives_interval", QByteArray::number(limits.probeIntervalSeconds)},
        {"tcp_keepalives_count", QByteArray::number(limits.probes)},
        {"tcp_user_timeout", QByteArray::number(limits.unansweredMs)},
        {"synchronous_commit", "on"},
        {"standard_conforming_strings", "on"},
        {"bytea_output", "hex"},
        {"IntervalStyle", "postgres"},
        {"transform_null_equals", "off"},
        {"lc_numeric", "C"},
        {"lc_monetary", "C"},
        {"client_connection_check_interval", QByteArray::number(kLostClientCheckMs)},
        {"exit_on_error", "off"},
        {"idle_session_timeout", "0"},
        {"local_preload_libraries", ""},
        {"client_min_messages", "notice"},
        {"array_nulls", "on"},
        {"enable_seqscan", "on"},
        {"enable_indexscan", "on"},
        {"enable_indexonlyscan", "on"},
        {"enable_bitmapscan", "on"},
        {"enable_tidscan", "on"},
        {"enable_sort", "on"},
        {"enable_incremental_sort", "on"},
        {"enable_hashagg", "on"},
        {"enable_material", "on"},
        {"enable_memoize", "on"},
        {"enable_nestloop", "on"},
        {"enable_mergejoin", "on"},
        {"enable_hashjoin", "on"},
        {"enable_gathermerge", "on"},
        {"enable_parallel_append", "on"},
        {"enable_parallel_hash", "on"},
        {"enable_partition_pruning", "on"},
        {"enable_async_append", "on"},
        {"plan_cache_mode", "auto"},
        {"from_collapse_limit", "8"},
        {"join_collapse_limit", "8"},
        {"geqo_threshold", "12"},
        {"seq_page_cost", "1"},
        {"random_page_cost", "4"},
        {"cpu_tuple_cost", "0.01"},
        {"cpu_index_tuple_cost", "0.005"},
        {"cpu_operator_cost", "0.0025"},
        {"effective_cache_size", "4GB"},
        {"work_mem", "16MB"},
        {"hash_mem_multiplier", "2"}};
    QByteArrayList options{SetName::optionOf(uri, QStringLiteral("options")).toUtf8()};
    for (const auto& [name, value] : settings)
        options << "-c " + QByteArray(name) + "=" + value;
    return options.join(' ').trimmed();
}

QByteArray reportLimits()
{
    return "DO $$BEGIN PERFORM set_config('temp_file_limit', '" + QByteArray(kReportTempFiles)
           + "', true); EXCEPTION WHEN insufficient_privilege THEN NULL; END$$";
}

} // namespace db::SessionSettings
