#include "platform/db/server/ServerHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <functional>

namespace db {

namespace {

// Programs of this process share the file through the mutex, other programs through the lock.
QMutex& fileMutex()
{
    static QMutex mutex;
    return mutex;
}

QJsonObject readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeFile(const QString& path, const QJsonObject& history)
{
    // Written beside and renamed over it, so a reader never finds half a file; not waited for
    // on the disk, which a clerk's save would wait for.
    const QString beside = path + QStringLiteral(".new");
    QFile file(beside);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const bool written = file.write(QJsonDocument(history).toJson(QJsonDocument::Compact)) >= 0;
    file.close();
    if (written)
        ::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData());
}

// Reads the file, lets `change` change what it holds, and writes it back where it did.
void update(const QString& path, const std::function<bool(QJsonObject&)>& change)
{
    const QMutexLocker locked(&fileMutex());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The lock goes with the descriptor, however the program ends.
    const int lock = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    QJsonObject history = readFile(path);
    if (change(history))
        writeFile(path, history);
    if (lock >= 0)
        ::close(lock);
}

// When the system started process `pid`, in its own ticks: with the number, it tells one program
// from a later one given the same number. Empty where the process is gone.
QString startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // The fields after the program's name, which may hold anything, and the ")" closing it.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return QString::fromLatin1(fields.value(19));
}

// This program among the user's programs.
QString thisProgram()
{
    const qint64 pid = ::getpid();
    return QString::number(pid) + QLatin1Char(':') + startOf(pid);
}

// Whether `program` (as thisProgram() gave it in its run) still runs.
bool stillRuns(const QString& program)
{
    const qint64 pid = program.section(QLatin1Char(':'), 0, 0).toLongLong();
    return pid > 0 && startOf(pid) == program.section(QLatin1Char(':'), 1);
}

QJsonObject saveObject(const SavedBill& bill)
{
    return {{QStringLiteral("key"), bill.key},
            {QStringLiteral("program"), thisProgram()},
            {QStringLiteral("kind"), bill.kindName},
            {QStringLiteral("number"), bill.number},
            {QStringLiteral("date"), bill.date.toString(Qt::ISODate)},
            {QStringLiteral("id"), QString::number(bill.billId)},
            {QStringLiteral("timeline"), bill.timeline},
            {QStringLiteral("position"), QString::number(bill.position)},
            {QStringLiteral("changed"), bill.changed},
            {QStringLiteral("work"), bill.work},
            {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
}

SavedBill savedBill(const QJsonObject& o)
{
    return {o.value(QStringLiteral("key")).toString(),
            o.value(QStringLiteral("kind")).toString(),
            o.value(QStringLiteral("number")).toString(),
            QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate),
            o.value(QStringLiteral("id")).toString().toLongLong(),
            o.value(QStringLiteral("timeline")).toInt(),
            o.value(QStringLiteral("position")).toString().toLongLong(),
            o.value(QStringLiteral("changed")).toBool(),
            o.value(QStringLiteral("work")).toString()};
}

// The remembered saves, the oldest dropped past the week and past the count.
QJsonArray bounded(const QJsonArray& saves)
{
    const QDateTime since = QDateTime::currentDateTimeUtc().addDays(-ServerHistory::kKeptDays);
    QJsonArray kept;
    for (const QJsonValue& save : saves)
        if (QDateTime::fromString(save.toObject().value(QStringLiteral("at")).toString(), Qt::ISODate) >= since)
            kept.append(save);
    while (kept.size() > ServerHistory::kMaxSaves)
        kept.removeFirst();
    return kept;
}

bool raise(QJsonObject& history, const ServerHistory::Seen& now)
{
    const int timeline = history.value(QStringLiteral("timeline")).toInt();
    const qint64 position = history.value(QStringLiteral("position")).toString().toLongLong();
    if (now.timeline < timeline || (now.timeline == timeline && now.position <= position))
        return false;
    history[QStringLiteral("timeline")] = now.timeline;
    history[QStringLiteral("position")] = QString::number(now.position);
    history[QStringLiteral("noted")] = QString::number(QDateTime::currentMSecsSinceEpoch());
    return true;
}

} // namespace

ServerHistory::ServerHistory(const QString& identity)
    : m_file(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                 .filePath(QStringLiteral("servers/%1.json").arg(identity)))
{
}

ServerHistory::Seen ServerHistory::seen() const
{
    const QMutexLocker locked(&fileMutex());
    const QJsonObject history = readFile(m_file);
    return {history.value(QStringLiteral("timeline")).toInt(), history.value(QStringLiteral("position")).toString().toLongLong(),
            history.value(QStringLiteral("noted")).toString().toLongLong()};
}

void ServerHistory::see(const Seen& now)
{
    update(m_file, [&](QJsonObject& history) { return raise(history, now); });
}

void ServerHistory::remember(const SavedBill& bill)
{
    update(m_file, [&](QJsonObject& history) {
        raise(history, {bill.timeline, bill.position});
        QJsonArray saves = history.value(QStringLiteral("saves")).toArray();
        saves.append(saveObject(bill));
        history[QStringLiteral("saves")] = bounded(saves);
        return true;
    });
}

QList<SavedBill> ServerHistory::takeBefore(int timeline)
{
    QList<SavedBill> taken;
    update(m_file, [&](QJsonObject& history) {
        QJsonArray kept;
        const QString self = thisProgram();
        for (const QJsonValue& save : history.value(QStringLiteral("saves")).toArray()) {
            // Another program that still runs is told of its own saves when it reaches the server.
            const QString program = save.toObject().value(QStringLiteral("program")).toString();
            const bool ours = program == self || program.isEmpty() || !stillRuns(program);
            if (ours && save.toObject().value(QStringLiteral("timeline")).toInt() < timeline)
                taken << savedBill(save.toObject());
            else
                kept.append(save);
        }
        history[QStringLiteral("saves")] = kept;
        return !taken.isEmpty();
    });
    return taken;
}

void ServerHistory::putBack(const QList<SavedBill>& saves)
{
    update(m_file, [&](QJsonObject& history) {
        QJsonArray all = history.value(QStringLiteral("saves")).toArray();
        for (const SavedBill& bill : saves)
            all.append(saveObject(bill));
        history[QStringLiteral("saves")] = bounded(all);
        return true;
    });
}

} // namespace db
