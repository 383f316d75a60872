// clerk: a clerk's morning through the program's own windows, as the keyboard and the mouse drive
// them: the log-in to the main window, the inbound editor opened, a ten-line bill typed, saved
// and the next one begun, three times, the inbound journal's first page, and 收发存汇总表 for one
// month. The first bill's goods codes are typed at a person's pace of 8 keys a second, the
// second's at a quick typist's 40, the third's at once. It runs on a file set and, where
// PELVAN_BENCH_SERVER names a server (the URI of its "postgres" database, as
// `scripts/pg-scratch start-durable` prints it), on a copy of that set on the server: directly,
// and through a relay on the loopback that holds back each direction by 25, 50 and 100 ms (or
// by PELVAN_BENCH_DELAY_MS alone), as links to branches across town and further do; the relay
// holds back a new connection's first words by a round trip more, as TCP's handshake does. The
// server's roles log in with scram-sha-256 passwords from a password file (ServerShop). For each
// step it prints the median time and the first time, a fresh program's, and through the relay
// the round trips, those the window's thread waited for (the others go on while the keys do),
// and the new connections the step took. The reference is a ten-line bill's writes in bare SQL on one held connection, in as
// few round trips as the engine allows; the ratio is the save through the first relay over it.
// Goals at 25 ms each way: a save in at most 2 round trips, no round trip the window waits for
// while codes are typed, the log-in in at most 10 round trips and 700 ms, the editor, the
// journal and the report in at most 3 round trips each; on the loopback a save within 1.5
// times the file's.
#include "BenchCommand.h"
#include "BenchSet.h"
#include "InboundBills.h"
#include "LatencyRelay.h"
#include "RawSaver.h"
#include "RelayedSet.h"
#include "ServerShop.h"

#include "app/login/Startup.h"
#include "app/login/frmLogin.h"
#include "app/mainwindow/HomePage.h"
#include "app/mainwindow/LaunchLabel.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/mdiMain.h"
#include "bench/gen/AccountSetGenerator.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "common/Session.h"
#include "modules/report/inoutbalance/ItemInOutDateFind.h"
#include "platform/db/Connection.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/ScriptedPrompts.h"
#include "platform/ui/input/SearchCombo.h"
#include "platform/ui/grid/SpreadGrid.h"
#include "platform/ui/grid/SpreadView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 5;
// The keys a second the goods codes of each bill of a round are typed at; 0: at once.
constexpr int kPaces[] = {8, 40, 0};
constexpr int kBillsPerRound = int(std::size(kPaces));
constexpr int kLines = 10;
constexpr int kCode = 1, kQty = 6, kPrice = 7;
// A server set lets no one in with no password; the books get this one for their administrator.
const QString kPassword = QStringLiteral("clerk-bench");
const QDate kMonth(2024, 5, 1);

// What one step cost: its time, and through a relay its round trips, those the window's thread
// waited for, and its new connections.
struct Cost {
    double ms = 0;
    long roundTrips = 0;
    long windowWaits = 0;
    long connections = 0;
};

// The costs of every step of a path, in the order they were first taken.
class Steps {
public:
    explicit Steps(const LatencyRelay* relay) : m_relay(relay) { m_clock.start(); }

    // Where the clock and the relay's counts stand.
    struct Mark {
        qint64 ns;
        long roundTrips;
        long apartTrips;   // on the connections of the work done beside the window
        long connections;
    };
    Mark mark() const
    {
        return {m_clock.nsecsElapsed(), m_relay ? m_relay->roundTrips() : 0, apartTrips(),
                m_relay ? m_relay->connections() : 0};
    }

    // One taking of the step `name`, from `since` until now; connections it opened are for work
    // done beside the window when `apart`.
    void record(const std::string& name, const Mark& since, bool apart = false)
    {
        for (long c = since.connections; apart && m_relay && c < m_relay->connections(); ++c)
            m_apart.insert(c);
        const Mark now = mark();
        if (!m_costs.count(name))
            m_order.push_back(name);
        const long trips = now.roundTrips - since.roundTrips;
        m_costs[name].push_back(Cost{double(now.ns - since.ns) / 1e6, trips, trips - (now.apartTrips - since.apartTrips),
                                     now.connections - since.connections});
    }

    // Runs `body` as one taking of the step `name`.
    void take(const std::string& name, const std::function<void()>& body)
    {
        const Mark since = mark();
        body();
        record(name, since);
    }

    double medianMs(const std::string& name) const { return median(name, [](const Cost& c) { return c.ms; }); }

    // Each step's median, and its first taking: a fresh program's, which opens its connections
    // and prepares its statements on the way.
    void print(const char* path) const
    {
        for (const std::string& name : m_order) {
            std::printf("  %-8s %-14s median %8.1f ms", path, name.c_str(), medianMs(name));
            if (m_relay)
                std::printf(", %5.1f round trips (%5.1f the window waited for), %4.1f new connections",
                            median(name, [](const Cost& c) { return double(c.roundTrips); }),
                            median(name, [](const Cost& c) { return double(c.windowWaits); }),
                            median(name, [](const Cost& c) { return double(c.connections); }));
            std::printf("  (%zu times)\n", m_costs.at(name).size());
            const Cost& first = m_costs.at(name).front();
            std::printf("  %-8s %-14s first  %8.1f ms", "", "", first.ms);
            if (m_relay)
                std::printf(", %3ld   round trips (%3ld   the window waited for), %2ld   new connections", first.roundTrips,
                            first.windowWaits, first.connections);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    long apartTrips() const
    {
        long trips = 0;
        for (const long c : m_apart)
            trips += m_relay->roundTripsOn(c);
        return trips;
    }

    double median(const std::string& name, const std::function<double(const Cost&)>& of) const
    {
        std::vector<double> values;
        for (const Cost& c : m_costs.at(name))
            values.push_back(of(c));
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    const LatencyRelay* m_relay;
    std::set<long> m_apart;
    QElapsedTimer m_clock;
    std::vector<std::string> m_order;
    std::map<std::string, std::vector<Cost>> m_costs;
};

// Paints what is shown once the events are through.
void settle(QWidget& window)
{
    QApplication::processEvents();
    window.repaint();
}

QString supplierCode(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT fnumber FROM tblSupply ORDER BY fnumber LIMIT 1")).toString();
}

// Codes of goods the bills take, ten a bill, spread over the list.
QStringList goodsCodes(db::Connection& c)
{
    QStringList codes;
    c.forEachRow(QStringLiteral("SELECT fnumber FROM icitem ORDER BY fnumber"), {}, [&codes](const db::RowView& row) {
        codes << row.text(0);
    });
    QStringList picked;
    for (int i = 0; i < kRounds * kBillsPerRound * kLines; ++i)
        picked << codes.at((i * 7919) % codes.size());
    return picked;
}

// The clerk's path on one set; `relay` counts what crosses to a server, when there is one.
class ClerkPath {
public:
    ClerkPath(const QString& setName, const QString& programFolder, const LatencyRelay* relay)
        : m_set(setName), m_folder(programFolder), m_steps(relay)
    {
        const db::ConnectionPtr c = db::Connection::open(setName);
        if (!c)
            throw std::runtime_error("cannot open the set");
        m_supplier = supplierCode(*c);
        m_goods = goodsCodes(*c);
    }

    const Steps& steps() const { return m_steps; }

    void run()
    {
        ui::installPrompts(&m_prompts);
        try {
            for (int round = 0; round < kRounds; ++round)
                runRound();
        } catch (...) {
            ui::installPrompts(nullptr);
            throw;
        }
        ui::installPrompts(nullptr);
    }

private:
    void runRound()
    {
        m_steps.take("log-in", [this] { logIn(); });
        bool opened = false;
        m_prompts.onDialog(QStringLiteral("frmMainBill"), [this, &opened](QDialog& d) {
            auto& editor = static_cast<frmMainBill&>(d);
            editor.resize(1100, 700);
            editor.show();
            editor.activateWindow();
            if (!QTest::qWaitForWindowActive(&editor))
                throw std::runtime_error("the inbound editor did not become active");
            settle(editor);
            m_steps.record("editor", m_launched);
            opened = true;
            for (const int keysPerSecond : kPaces)
                enterBill(editor, keysPerSecond);
            return int(QDialog::Rejected);
        });
        m_launched = m_steps.mark();
        launch("lbl_1");
        if (!opened)
            throw std::runtime_error("the inbound editor did not open");
        m_steps.take("journal", [this] { openJournal(); });
        m_steps.take("report", [this] { openReport(); });
        logOut();
        if (!m_prompts.unexpected().isEmpty())
            throw std::runtime_error(m_prompts.unexpected().first().toStdString());
        m_prompts.clear();
    }

    void logIn()
    {
        Session base;
        base.gAppPath = m_folder;
        publishSession(base);
        m_prompts.onDialog(QStringLiteral("frmLogin"), [this](QDialog& d) {
            auto& login = static_cast<frmLogin&>(d);
            login.txt(0)->setText(m_set);
            login.txt(1)->setText(QStringLiteral("管理员"));
            login.txt(2)->setText(kPassword);
            login.cmdXPOK_Click();
            return login.result();
        });
        m_prompts.onDialog(QStringLiteral("frmNotice"), [](QDialog& d) {
            settle(d);
            return int(QDialog::Accepted);
        });
        mdlMain::changeOperator(false);
        mdiMain* frame = mdlMain::mainFrame();
        if (!frame || !frame->mainWindow())
            throw std::runtime_error("the log-in failed: " + m_prompts.messages().join(u'|').toStdString());
        settle(*frame);
    }

    void logOut()
    {
        if (mdiMain* frame = mdlMain::mainFrame()) {
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->close();
        }
        mdlMain::endSession();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        publishSession(Session());
    }

    void launch(const char* label)
    {
        auto* l = mdlMain::mainFrame()->mainWindow()->homePage()->findChild<LaunchLabel*>(QString::fromLatin1(label));
        if (!l)
            throw std::runtime_error(std::string("no launch label ") + label);
        l->click();
    }

    void typeInCell(frmMainBill& editor, int row, int col, const QString& text)
    {
        editor.fps1->setActiveCell(row, col);
        QTest::keyClicks(editor.fps1->view(), text);
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    }

    // The goods code typed a key at a time at `keysPerSecond`, and the cell left with Enter
    // after the same pause; at once where `keysPerSecond` is 0.
    void typeCode(frmMainBill& editor, int row, const QString& code, int keysPerSecond)
    {
        if (keysPerSecond == 0) {
            typeInCell(editor, row, kCode, code);
            return;
        }
        editor.fps1->setActiveCell(row, kCode);
        for (const QChar key : code) {
            QTest::keyClicks(editor.fps1->view(), QString(key));
            QTest::qWait(1000 / keysPerSecond);
        }
        QTest::keyClick(editor.fps1->view(), Qt::Key_Return);
    }

    // Types a bill as a clerk does, its codes at `keysPerSecond` (0: at once), saves it, and
    // begins the next.
    void enterBill(frmMainBill& editor, int keysPerSecond)
    {
        const std::string fill = keysPerSecond == 0 ? std::string("fill 10 lines")
                                                    : "type at " + std::to_string(keysPerSecond) + "/s";
        const Steps::Mark since = m_steps.mark();
        editor.td[1]->lineEdit()->setFocus();
        QTest::keyClicks(editor.td[1]->lineEdit(), m_supplier);
        for (int line = 1; line <= kLines; ++line) {
            typeCode(editor, line, m_goods.at(m_nextGoods++ % m_goods.size()), keysPerSecond);
            typeInCell(editor, line, kQty, QString::number(line * 3));
            typeInCell(editor, line, kPrice, QStringLiteral("%1.25").arg(line));
        }
        m_steps.record(fill, since, true);
        m_prompts.clear();
        m_steps.take("save", [&] { editor.MenuSave_Click(); });
        if (!editor.saveSucceeded() || !m_prompts.messages().contains(QStringLiteral("数据保存成功！")))
            throw std::runtime_error("the save failed: " + m_prompts.messages().join(u'|').toStdString());
        m_steps.take("next bill", [&] {
            editor.MenuNew_Click();
            settle(editor);
        });
    }

    void openJournal()
    {
        bool shown = false;
        m_prompts.onDialog(QStringLiteral("frmMainBillFind"), [](QDialog& d) {
            auto& find = static_cast<frmMainBillFind&>(d);
            find.dtp[0]->setDate(kMonth);
            find.dtp[1]->setDate(kMonth.addMonths(1).addDays(-1));
            find.cmdXPOK_Click();
            return find.result();
        });
        m_prompts.onDialog(QStringLiteral("frmMainBillResult"), [&shown](QDialog& d) {
            auto& journal = static_cast<frmMainBillResult&>(d);
            journal.resize(1200, 600);
            journal.show();
            settle(journal);
            shown = journal.vsf1->rowCount() > 20;
            return int(QDialog::Rejected);
        });
        launch("lblFind_0");
        if (!shown)
            throw std::runtime_error("the journal showed no page of rows");
    }

    void openReport()
    {
        m_prompts.onDialog(QStringLiteral("ItemInOutDateFind"), [](QDialog& d) {
            auto& find = static_cast<ItemInOutDateFind&>(d);
            find.DTPicker1->setDate(kMonth);
            find.DTPicker2->setDate(kMonth.addMonths(1).addDays(-1));
            find.cmdXPOK_Click();
            return find.result();
        });
        mdlMain::mainFrame()->mainWindow()->run(QStringLiteral("MenuInOutSumReport"));
        QWidget* report = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("ItemInOutDateResult"))
                report = w;
        if (!report)
            throw std::runtime_error("the report did not show");
        settle(*report);
        report->close();
    }

    QString m_set;
    QString m_folder;
    Steps m_steps;
    ui::ScriptedPrompts m_prompts;
    QString m_supplier;
    QStringList m_goods;
    int m_nextGoods = 0;
    Steps::Mark m_launched{};
};

// The program folder the windows look for their libraries in, holding links to the built ones.
void linkModules(const QString& folder)
{
    const QDir built(QCoreApplication::applicationDirPath());
    for (const QString& library : built.entryList({QStringLiteral("lib*.so")}, QDir::Files))
        QFile::link(built.filePath(library), QDir(folder).filePath(library));
}

// The reference: the same bills' writes in bare SQL on one held connection, as few round trips
// as the engine allows.
double referenceSaveMs(const QString& setName)
{
    RawSaver saver(setName);
    std::vector<double> times;
    for (const InboundBills::Bill& bill : InboundBills::random(InboundBills::goodsOf(setName), kRounds * kBillsPerRound, 7)) {
        QElapsedTimer timer;
        timer.start();
        saver.save(bill);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs the path on `setName` and prints it; returns the median save.
double runPath(const char* label, const QString& setName, const QString& folder, const LatencyRelay* relay)
{
    ClerkPath path(setName, folder, relay);
    path.run();
    path.steps().print(label);
    return path.steps().medianMs("save");
}

int runClerk()
{
    const GenerateOptions books{2000, 10000, 10, 1};
    const BenchSet file(QStringLiteral("clerk"), books);
    if (file.name().isEmpty())
        return 1;
    linkModules(file.folder());
    giveAdministratorPassword(*db::Connection::open(file.name()), kPassword);
    try {
        std::printf("%d rounds: log-in, the inbound editor with %d bills of %d lines typed and saved, the journal, "
                    "收发存汇总表 for one month\n", kRounds, kBillsPerRound, kLines);
        const double fileSave = runPath("file", file.name(), file.folder(), nullptr);
        const double fileReference = referenceSaveMs(file.name());
        std::printf("  file     reference save median %.1f ms\n", fileReference);
        const QString server = qEnvironmentVariable("PELVAN_BENCH_SERVER");
        if (server.isEmpty()) {
            std::printf("PELVAN_BENCH_SERVER names no server: the file alone was measured\n");
            std::printf("ratio %.3f\n", fileSave / fileReference);
            return 0;
        }
        std::printf("generating the same books on the server ...\n");
        std::fflush(stdout);
        const ServerShop shop(server, books, kPassword);
        const QString set = shop.clerkSet();
        const double serverSave = runPath("server", set, file.folder(), nullptr);
        const double serverReference = referenceSaveMs(set);
        std::printf("  server   reference save median %.1f ms\n", serverReference);
        const std::vector<int> delays = qEnvironmentVariableIsSet("PELVAN_BENCH_DELAY_MS")
                                            ? std::vector<int>{qEnvironmentVariableIntValue("PELVAN_BENCH_DELAY_MS")}
                                            : std::vector<int>{25, 50, 100};
        double ratio = 0;
        for (const int delay : delays) {
            const RelayedSet far(set, delay);
            std::printf("through a relay holding back each direction %d ms (the limit of a save: one round trip "
                        "of %d ms and one flush):\n", delay, 2 * delay);
            const double farSave = runPath("relayed", far.name(), file.folder(), &far.relay());
            const double farReference = referenceSaveMs(far.name());
            std::printf("  relayed  reference save median %.1f ms\n", farReference);
            if (ratio == 0)
                ratio = farSave / farReference;
        }
        std::printf("save on the loopback %.2f times the file's (goal: at most 1.5)\n", serverSave / fileSave);
        std::printf("ratio %.3f\n", ratio);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("clerk", runClerk);

} // namespace
