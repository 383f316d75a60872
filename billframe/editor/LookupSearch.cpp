/*
 * Fetches lookup lists with at most one background thread at a time. ask either starts a fetch,
 * answers directly for a file set, or parks the request in m_waiting while a thread is running.
 * finish then starts the parked request or hands on the answer. m_fetch says that a thread is
 * busy, while m_sent says that its answer is still wanted; forget clears the second but leaves the
 * first.
 */
#include "billframe/editor/LookupSearch.h"

#include "billframe/editor/LookupLists.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SetName.h"
#include "platform/db/server/SharedConnections.h"

#include <QThread>
#include <exception>
#include <utility>

namespace {

QList<QStringList> rowsFor(db::Connection& connection, const LookupSearch::Request& r)
{
    if (r.list == LookupSearch::Request::List::Head)
        return lookuplists::entries(connection, r.linkKind, r.classId, r.text);
    return lookuplists::popupRows(connection, r.linkKind, r.classId, r.text, r.qtyDecimals, r.priceDecimals, r.withCost);
}

} // namespace

// One list on its way on a thread of its own, and what came back.
struct LookupSearch::Fetch {
    std::unique_ptr<QThread> thread;
    QList<QStringList> rows;
    QString failure;
};

LookupSearch::LookupSearch(QObject* parent) : QObject(parent) {}

LookupSearch::~LookupSearch()
{
    // The thread writes through a plain pointer into the Fetch, so it must end before the members
    // are destroyed.
    if (m_fetch)
        m_fetch->thread->wait();
}

void LookupSearch::ask(const Request& request)
{
    if (m_fetch) {
        // Overwrites an earlier parked request: typing 1, 12, 123 during one fetch leaves just 123
        // to be asked next.
        m_waiting = request;
        return;
    }
    if (db::SetName::isServer(session().stockFile()))
        start(request);
    else
        answerNow(request);
}

void LookupSearch::answerNow(const Request& request)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    QList<QStringList> rows;
    try {
        rows = rowsFor(*scope, request);
    } catch (const std::exception& e) {
        Q_EMIT failed(QString::fromUtf8(e.what()));
        return;
    }
    Q_EMIT answered(request, rows);
}

void LookupSearch::start(const Request& request)
{
    m_sent = request;
    m_fetch = std::make_unique<Fetch>();
    Fetch* fetch = m_fetch.get();
    const QString setName = session().stockFile();
    // Set name and request are captured by value, so the thread touches nothing of this object but
    // the Fetch, which finish reads after the thread has ended.
    fetch->thread.reset(QThread::create([fetch, setName, request] {
        try {
            QString error;
            const db::ConnectionPtr connection = db::SharedConnections::borrowApart(setName, &error);
            if (!connection)
                throw db::DbError(error);
            fetch->rows = rowsFor(*connection, request);
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the program, so it is carried
            // back as text.
            fetch->failure = QString::fromUtf8(e.what());
        }
    }));
    connect(fetch->thread.get(), &QThread::finished, this, &LookupSearch::finish);
    fetch->thread->start();
}

void LookupSearch::finish()
{
    // Emptied before anything is started or emitted, so that a slot calling ask finds no fetch
    // running.
    const std::unique_ptr<Fetch> fetch = std::move(m_fetch);
    // The finished signal comes shortly before the thread has really stopped, and destroying a
    // running QThread aborts.
    fetch->thread->wait();
    const std::optional<Request> sent = std::exchange(m_sent, std::nullopt);
    if (m_waiting) {
        // What was typed since supersedes the answer.
        start(*std::exchange(m_waiting, std::nullopt));
        return;
    }
    // forget was called meanwhile, so both the rows and any failure are dropped.
    if (!sent)
        return;
    if (!fetch->failure.isEmpty())
        Q_EMIT failed(fetch->failure);
    else
        Q_EMIT answered(*sent, fetch->rows);
}

bool LookupSearch::sameCell(const std::optional<Request>& request, int row, int col)
{
    return request && request->row == row && request->col == col;
}

bool LookupSearch::outstanding(int row, int col) const
{
    return sameCell(m_waiting, row, col) || sameCell(m_sent, row, col);
}

void LookupSearch::forget()
{
    m_waiting.reset();
    m_sent.reset();
}
