// login: the log-in as an operator feels it, from 确定 in the log-in window to the main window
// painted, the stock alert's goods read and the window left ready for the first command. It runs
// on a file set whose goods all have stock limits (so the alert has its most to read) and, where
// PELVAN_BENCH_SERVER names a server (the URI of its "postgres" database, as
// `scripts/pg-scratch start-durable` prints it), on a copy of that set as the clerks' role reaches
// it: directly, and through a relay on the loopback that holds back each direction by 25 ms (or
// by PELVAN_BENCH_DELAY_MS). It prints the median time and, through the relay, the round trips.
// The reference opens a bare connection and reads what the log-in reads (the operator, his
// rights, the parameters, the extra goods classes and the goods outside their limits) in one
// exchange, checking the password against its stored hash on a file, and on a server, where
// the clerks' role reads no hash, proving the key derived from it to the set's log-in function
// in a second; the ratio is the log-in through the relay over it, or on the file where no
// server is named. Goal at 25 ms each way: at most 10 round
// trips and 700 ms.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"
#include "LatencyRelay.h"
#include "RelayedSet.h"
#include "ServerShop.h"

#include "app/login/Startup.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "bench/gen/AccountSetGenerator.h"
#include "common/PasswordHash.h"
#include "common/Session.h"
#include "platform/ui/prompts/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kLogIns = 7;
const QString kPassword = QStringLiteral("login-bench");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One log-in: its time from 确定 to the main window painted, and the round trips the relay
// counted in that time.
struct LogInCost {
    double ms = 0;
    double roundTrips = 0;
};

LogInCost logInOnce(const QString& setName, const QString& folder, const LatencyRelay* relay)
{
    Session base;
    base.gAppPath = folder;
    publishSession(base);
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    QElapsedTimer clock;
    long tripsBefore = 0;
    prompts.onDialog(QStringLiteral("frmLogin"), [&](QDialog& d) {
        auto& login = static_cast<frmLogin&>(d);
        login.txt(0)->setText(setName);
        login.txt(1)->setText(QStringLiteral("管理员"));
        login.txt(2)->setText(kPassword);
        tripsBefore = relay ? relay->roundTrips() : 0;
        clock.start();
        login.cmdXPOK_Click();
        return login.result();
    });
    prompts.onDialog(QStringLiteral("frmNotice"), [](QDialog&) { return int(QDialog::Accepted); });
    mdlMain::changeOperator(false);
    mdiMain* frame = mdlMain::mainFrame();
    if (frame && frame->mainWindow()) {
        QApplication::processEvents();
        frame->repaint();
    }
    const LogInCost cost{double(clock.nsecsElapsed()) / 1e6, double(relay ? relay->roundTrips() - tripsBefore : 0)};
    ui::installPrompts(nullptr);
    if (!frame || !frame->mainWindow())
        throw std::runtime_error("the log-in failed: " + prompts.messages().join(u'|').toStdString());
    frame->close();
    mdlMain::endSession();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    publishSession(Session());
    return cost;
}

// Logs in kLogIns times and prints the medians; returns the median time.
double logIns(const char* label, const QString& setName, const QString& folder, const LatencyRelay* relay)
{
    std::vector<double> times, trips;
    for (int i = 0; i < kLogIns; ++i) {
        const LogInCost cost = logInOnce(setName, folder, relay);
        times.push_back(cost.ms);
        trips.push_back(cost.roundTrips);
    }
    std::printf("  %-8s log-in median %7.1f ms", label, median(times));
    if (relay)
        std::printf(", %4.1f round trips", median(trips));
    std::printf("  (%d times)\n", kLogIns);
    std::fflush(stdout);
    return median(times);
}

// A bare connection opened, the password checked and the log-in's reads in one exchange. On a
// server the clerks' role reads no verifier: as the program does, it reads the salt of the
// operator's key with the reads, derives the key from the password typed, and proves it to the
// set's log-in function in a second exchange.
double bareLogIns(const char* label, const QString& setName)
{
    std::vector<double> times;
    for (int i = 0; i < kLogIns; ++i) {
        QElapsedTimer clock;
        clock.start();
        BareDb db(setName);
        const bool server = db.isServer();
        QByteArray stored;
        db.together({{server ? "SELECT fuserid, fusername, api.key_salt(fuserid), fusertype FROM tblUser WHERE fusername = ?"
                             : "SELECT fuserid, fusername, fpassword, fusertype FROM tblUser WHERE fusername = ?",
                      {QStringLiteral("管理员")}},
                     {"SELECT p.fnumber FROM tblUserPrivillenge u JOIN tblSystemPrivillenge p ON p.fitemid = u.fPrivillengeid "
                      "WHERE u.fuserid = 1 AND p.fisdetail = 1",
                      {}},
                     {"SELECT ftypeid, fvalue FROM tblSystemInfo", {}},
                     {"SELECT fitemclassid, fitemname FROM tblItemClass WHERE fitemtype = '0'", {}},
                     {"SELECT a.fitemid FROM icitem AS a LEFT JOIN tblTimeStock AS b ON a.fitemid = b.fitemid "
                      "WHERE coalesce(b.fqty, 0) > a.fMaxQty OR coalesce(b.fqty, 0) < a.fMinQty",
                      {}}},
                    [&stored](int statement, const BareRow& row) {
                        if (statement == 0 && stored.isEmpty())
                            stored = QByteArray(row.text(2).data(), qsizetype(row.text(2).size()));
                    });
        if (server) {
            const QByteArray key = password::key(kPassword, QString::fromLatin1(stored));
            // The proof is made where the session's challenge is, in the same statement.
            if (key.isEmpty() || db.value("SELECT CASE WHEN api.log_in(1, api.xor_bytes(?::bytea, api.hmac(sha256(?::bytea), "
                                          "convert_to('log-in 1 ' || api.session_challenge(), 'UTF8')))) THEN 1 ELSE 0 END",
                                          {QVariant(QStringLiteral("\\x") + QString::fromLatin1(key.toHex())),
                                           QVariant(QStringLiteral("\\x") + QString::fromLatin1(key.toHex()))}) != "1")
                throw std::runtime_error("the reference's log-in to the set's functions failed");
        } else if (!password::verify(kPassword, QString::fromLatin1(stored))) {
            throw std::runtime_error("the reference's password check failed");
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("  %-8s reference median %7.1f ms\n", label, median(times));
    std::fflush(stdout);
    return median(times);
}

// The password's check alone, which the log-in cannot do without.
void printPasswordCheck()
{
    const QString stored = password::hash(kPassword);
    std::vector<double> times;
    for (int i = 0; i < kLogIns; ++i) {
        QElapsedTimer clock;
        clock.start();
        password::verify(kPassword, stored);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("the password's check alone: median %.1f ms\n", median(times));
}

int runLogin()
{
    GenerateOptions books{2000, 10000, 10, 1};
    books.stockLimits = true;
    const BenchSet file(QStringLiteral("login"), books);
    if (file.name().isEmpty())
        return 1;
    try {
        giveAdministratorPassword(*db::Connection::open(file.name()), kPassword);
        printPasswordCheck();
        const double onFile = logIns("file", file.name(), file.folder(), nullptr);
        const double fileReference = bareLogIns("file", file.name());
        const QString server = qEnvironmentVariable("PELVAN_BENCH_SERVER");
        if (server.isEmpty()) {
            std::printf("PELVAN_BENCH_SERVER names no server: the file alone was measured\n");
            std::printf("ratio %.3f\n", onFile / fileReference);
            return 0;
        }
        std::printf("generating the same books on the server ...\n");
        std::fflush(stdout);
        const ServerShop shop(server, books, kPassword);
        logIns("server", shop.clerkSet(), file.folder(), nullptr);
        bareLogIns("server", shop.clerkSet());
        const int delay = qEnvironmentVariableIsSet("PELVAN_BENCH_DELAY_MS") ? qEnvironmentVariableIntValue("PELVAN_BENCH_DELAY_MS")
                                                                             : 25;
        const RelayedSet far(shop.clerkSet(), delay);
        std::printf("through a relay holding back each direction %d ms (goal: at most 10 round trips and 700 ms):\n", delay);
        const double relayed = logIns("relayed", far.name(), file.folder(), &far.relay());
        std::printf("ratio %.3f\n", relayed / bareLogIns("relayed", far.name()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("login", runLogin);

} // namespace
