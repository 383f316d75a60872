// goods: a set of 100,000 goods, most of them under their minimum stock. Times the goods list
// (货品资料) and the bill's goods picker, each from the call that opens it until its first rows
// are painted, against the bare query of the same rows filled into the plainest model a Qt table
// view takes; and the
// log-in: the log-in check, the main window and its stock alert shown. Goals: each window under
// 0.5 s and at most 3 times the reference, the log-in under 1 s.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"
#include "PlainTableModel.h"

#include "app/login/LoginCheck.h"
#include "app/mainwindow/frmMain.h"
#include "app/mainwindow/frmNotice.h"
#include "app/mainwindow/mdiMain.h"
#include "basedata/clsBaseItem.h"
#include "basedata/frmItemList.h"
#include "bench/gen/AccountSetGenerator.h"
#include "common/Session.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/ScriptedPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kGoods = 100000;

// The rows of the goods list: every goods item (no category) in code order, with the columns
// the list shows.
const char* ListSql =
    "SELECT t.fitemid, t.fnumber, t.fname, x.fmodel, x.funit, x.fMinQty, x.fMaxQty, x.fInPrice, x.fOutPrice, "
    "ifnull(t.fislock, 0) FROM tblItem AS t LEFT JOIN icitem AS x ON x.fitemid = t.fitemid "
    "WHERE t.fitemclassid = 3 AND t.fisdetail = 1 ORDER BY t.fnumber, t.fitemid";
constexpr int kListColumns = 10;

const char* AlertSql =
    "SELECT a.fitemid FROM icitem AS a LEFT JOIN tblTimeStock AS b ON a.fitemid = b.fitemid "
    "WHERE ifnull(b.fqty, 0) > a.fMaxQty OR ifnull(b.fqty, 0) < a.fMinQty";

// Shows a window and paints it once events are through, so its first rows are read and drawn.
void paintShown(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    window.repaint();
}

// What the sanity run saw of the goods list.
struct Seen {
    int rows = -1;
    QString firstCode;
};

// Opens the goods list as the main window's 货品 command does, or the picker as the bill's
// goods column does on F7; the window closes as soon as it is painted.
Seen openGoods(ui::ScriptedPrompts& prompts, bool picker)
{
    Seen seen;
    prompts.onDialog(QStringLiteral("frmItemList"), [&seen](QDialog& dialog) {
        paintShown(dialog);
        const ui::FlexGrid* list = static_cast<basedata::frmItemList&>(dialog).list();
        seen.rows = list->rowCount() - list->fixedRows();
        seen.firstCode = list->text(list->fixedRows(), 1);
        return int(QDialog::Rejected);
    });
    clsBaseItem items;
    items.ShowItems(3, QStringLiteral("fNumber"), QString(), session().connection,
                    picker ? clsBaseItem::PickMode : clsBaseItem::MaintainMode, QLatin1String(clsBaseItem::CallerCode),
                    picker ? 1 : 0, QString());
    if (seen.rows < 0)
        throw std::runtime_error("the goods window did not open");
    return seen;
}

// The bare query of the list's rows into a plain model shown in a table view.
int fillReference(const QString& path, QString* firstCode = nullptr)
{
    PlainTableModel model(kListColumns);
    model.beginFill();
    BareDb(path).rows(ListSql, {}, [&model](const BareRow& row) {
        QList<QString> cells;
        cells.reserve(kListColumns);
        for (int c = 0; c < kListColumns; ++c) {
            const std::string_view text = row.text(c);
            cells << QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        model.appendRow(std::move(cells));
    });
    model.endFill();
    QTableView view;
    view.resize(860, 520);
    view.setModel(&model);
    paintShown(view);
    if (firstCode && model.rowCount() > 0)
        *firstCode = model.text(0, 1);
    return model.rowCount();
}

// The log-in as the start-up runs it: the check, the main frame with its main window, and the
// stock alert shown at start. Returns the number of rows in the alert.
int logIn(ui::ScriptedPrompts& prompts, const QString& path, const QString& appFolder)
{
    Session base;
    base.gAppPath = appFolder;
    const LoginCheck::Outcome outcome =
        LoginCheck::run(path, QStringLiteral("管理员"), QString(), base, QDate::currentDate());
    if (!outcome.ok)
        throw std::runtime_error(outcome.message.toStdString());
    publishSession(outcome.session);
    int alertRows = -1;
    prompts.onDialog(QStringLiteral("frmNotice"), [&alertRows](QDialog& dialog) {
        paintShown(dialog);
        const ui::FlexGrid* grid = static_cast<frmNotice&>(dialog).fps1();
        alertRows = grid->rowCount() - grid->fixedRows();
        return int(QDialog::Accepted);
    });
    {
        mdiMain frame;
        frame.setAttribute(Qt::WA_DeleteOnClose, false);
        frame.resize(1280, 900);
        paintShown(frame);
        if (!frame.mainWindow() || !frame.mainWindow()->showNoticeAtStart())
            throw std::runtime_error("the stock alert did not show");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return alertRows;
}

double elapsedMs(const std::function<void()>& body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

int runGoods()
{
    GenerateOptions options{kGoods, 20000, 5, 1};
    options.stockLimits = true;
    const BenchSet set(QStringLiteral("goods"), options);
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    ui::ScriptedPrompts prompts;
    ui::installPrompts(&prompts);
    try {
        const QString appFolder = set.folder();
        const int expectedAlert = bareQuery(path, AlertSql);
        int alertRows = 0;
        const double firstLogIn = elapsedMs([&] { alertRows = logIn(prompts, path, appFolder); });
        if (alertRows != expectedAlert)
            throw std::runtime_error("the stock alert and the bare query disagree on the rows");
        Seen list, picker;
        const double firstList = elapsedMs([&] { list = openGoods(prompts, false); });
        const double firstPicker = elapsedMs([&] { picker = openGoods(prompts, true); });
        QString referenceFirst;
        const int referenceRows = fillReference(path, &referenceFirst);
        for (const Seen& seen : {list, picker})
            if (seen.rows != referenceRows || seen.firstCode != referenceFirst)
                throw std::runtime_error("a goods window and the bare query disagree on the rows");
        if (!prompts.unexpected().isEmpty())
            throw std::runtime_error(prompts.unexpected().first().toStdString());
        std::printf("%d goods, %d of them outside their stock limits\n", referenceRows, alertRows);
        std::printf("first opening: log-in %.1f ms, goods list %.1f ms, goods picker %.1f ms\n", firstLogIn, firstList,
                    firstPicker);

        std::map<std::string, double> ms = fastestRuns(
            {{"login", [&] { logIn(prompts, path, appFolder); }},
             {"list", [&] { openGoods(prompts, false); }},
             {"picker", [&] { openGoods(prompts, true); }},
             {"reference", [&] { fillReference(path); }}},
            3);
        std::printf("log-in %.1f ms (goal: under 1000 ms)\n", ms["login"]);
        std::printf("goods list %.1f ms, goods picker %.1f ms (goal: each under 500 ms)\n", ms["list"], ms["picker"]);
        std::printf("reference: the bare query into a plain table %.1f ms\n", ms["reference"]);
        std::printf("ratio %.3f\n", std::max(ms["list"], ms["picker"]) / ms["reference"]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ui::installPrompts(nullptr);
        return 1;
    }
    ui::installPrompts(nullptr);
    return 0;
}

const BenchCommand registration("goods", runGoods);

} // namespace
