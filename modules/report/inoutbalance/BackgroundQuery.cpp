/*
 * Runs database work on a thread and connection of its own while the caller waits in a local event
 * loop, so the windows keep painting. run() returns only when the work is over, and an exception
 * from it reaches the caller as if it had been called directly.
 */
#include "modules/report/inoutbalance/BackgroundQuery.h"

#include "common/Session.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/server/SharedConnections.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace backgroundquery {

void run(const std::function<void(db::Connection&)>& work)
{
    // Read on the calling thread, so the worker only uses the copied path and not the session.
    const QString path = session().stockFile();
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            QString error;
            const db::ConnectionPtr connection = db::SharedConnections::borrowApart(QStringLiteral("background"), path, &error);
            if (!connection)
                throw db::DbError(error);
            work(*connection);
        } catch (...) {
            // An exception that left the thread function would end the program, so it is carried
            // over and rethrown below.
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Connected before the start, so the signal cannot be missed. The loop lives in the calling
    // thread, so quit() is queued and takes effect even if the work ends before exec() begins.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Input to the other windows waits until the result is in; painting goes on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // `failure` is read and the QThread destroyed only after the thread has really ended.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace backgroundquery
