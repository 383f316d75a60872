#include "modules/report/BackgroundQuery.h"

#include "common/Session.h"
#include "platform/db/CancellableQuery.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/SharedConnections.h"
#include "platform/ui/prompts/BackgroundWork.h"
#include "platform/ui/prompts/WaitDialog.h"

#include <QEventLoop>

namespace backgroundquery {

namespace {

// On the worker thread: the connection kept apart for the reports' background work.
db::ConnectionPtr connectionApart()
{
    QString error;
    db::ConnectionPtr connection = db::SharedConnections::borrowApart(session().stockFile(), &error);
    if (!connection)
        throw db::DbError(error);
    return connection;
}

} // namespace

void run(const std::function<void(db::Connection&)>& work)
{
    ui::BackgroundWork thread([&] { work(*connectionApart()); });
    QEventLoop loop;
    QObject::connect(&thread, &ui::BackgroundWork::finished, &loop, &QEventLoop::quit);
    thread.start();
    // Input to the other windows waits until the result is in; painting goes on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread.wait();
}

bool runCancellable(QWidget* parent, const QString& text, const std::function<void(db::Connection&)>& work)
{
    db::CancellableQuery query(session().stockFile());
    bool finished = false;
    ui::WaitDialog::run(
        parent, text, [&] { finished = query.run(*connectionApart(), work); }, [&] { query.cancel(); });
    return finished;
}

} // namespace backgroundquery
