#pragma once

#include "billframe/store/BillSaver.h"
#include "platform/db/Connection.h"

#include <QList>

struct BillData;

// Ten-line inbound bills of goods drawn at random, priced to the cent, saved as the editor saves
// them: the set reached through the session the program publishes, one transaction a bill, the
// save confirmed as the editor confirms it. The save benchmarks' work.
class InboundBills {
public:
    struct Line {
        qint64 item;
        double qty;
        double price;
    };
    using Bill = QList<Line>;
    static constexpr int Lines = 10;

    // Every goods item of the set.
    static QList<qint64> goodsOf(const QString& setName);
    static QList<Bill> random(const QList<qint64>& goods, int count, unsigned seed);
    static BillData billData(const Bill& lines);

    // Publishes a session on the set for the saves to reach it through, and opens the
    // connection the program keeps to it.
    explicit InboundBills(const QString& setName);
    // Does what the program's log-in does to the set before its saves. A file set is brought up
    // to this build's structure. On a server set, logs the set's administrator in to its
    // functions, so that the saves go through them: the administrator of a generated set has no
    // password, which the server lets pass for the set's owner, the benchmark's role; a clerks'
    // role logs in with `key`, the key of the password the administrator was given (CopyClerk).
    void logIn(const QByteArray& key = QByteArray());
    void save(const Bill& lines);
    // The number of the next bill, read as 复制 and 新增 read it once a bill is saved.
    QString nextNumber();

private:
    BillLayout m_layout;
    SaveContext m_context;
};
