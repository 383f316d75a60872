#pragma once

#include "billframe/store/BillSaver.h"
#include "platform/db/Connection.h"

#include <QList>

struct BillData;

// Ten-line inbound bills of goods drawn at random, priced to the cent, saved through the bill
// save one transaction a bill as the editor saves them: the save benchmarks' work.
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

    // The program's save on its own connection to the set.
    explicit InboundBills(const QString& setName);
    void save(const Bill& lines);

private:
    db::ConnectionPtr m_connection;
    BillSaver m_saver;
    SaveContext m_context;
};
