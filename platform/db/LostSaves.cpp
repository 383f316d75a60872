/*
 * Holds one process-wide callback for reporting lost saves, guarded by a mutex because connections
 * may report from their own threads, and words the message for the clerk.
 */
#include "platform/db/LostSaves.h"

#include <QMutex>

namespace db::LostSaves {

namespace {

QMutex& tellerMutex()
{
    static QMutex mutex;
    return mutex;
}

Teller& theTeller()
{
    static Teller teller;
    return teller;
}

} // namespace

void setTeller(Teller teller)
{
    const QMutexLocker locked(&tellerMutex());
    theTeller() = std::move(teller);
}

bool tell(const QString& set, const QList<SavedBill>& lost)
{
    Teller teller;
    {
        // The lock covers only the copy. The teller runs after it is released, so it may call
        // setTeller() itself without deadlocking on this non-recursive mutex.
        const QMutexLocker locked(&tellerMutex());
        teller = theTeller();
    }
    if (!teller)
        return false;
    teller(set, lost);
    return true;
}

QString text(const QList<SavedBill>& lost)
{
    QStringList bills;
    // A change is named first, then other work; a new bill gets no suffix.
    for (const SavedBill& bill : lost)
        bills << QStringLiteral("  %1 %2（日期 %3）%4")
                     .arg(bill.kindName, bill.number, bill.date.toString(QStringLiteral("yyyy-MM-dd")),
                          bill.changed ? QStringLiteral("的修改") : bill.work.isEmpty() ? QString() : QStringLiteral("的") + bill.work);
    return QStringLiteral("数据库服务器换成了接替它的备用服务器，而下列保存本程序曾告诉您“保存成功”，在现在的服务器上却没有"
                          "（原服务器停止时，它们还没有传到备用服务器）：\n%1\n"
                          "新单据的单据号现在可能已经属于别的单据；修改过的单据仍是修改以前的样子；审核、反审核和删除也都没有做。"
                          "请核对这些单据，并重新录入；仍在单据窗口中的单据可以从窗口中的内容重新保存。")
        .arg(bills.join(QLatin1Char('\n')));
}

} // namespace db::LostSaves
