#pragma once

#include "common/Session.h"

#include <QList>
#include <QPair>
#include <QString>

namespace db { class Connection; }

// The account-set parameters: organisation data (tblStockInfo), the ten option rows of
// tblSystemInfo the parameter dialog owns, and the start-up alert switch of the settings file.
struct StockParams {
    QString org[6];              // 单位名称, 地址, 联系电话, 联系人, 邮政编码, 电子邮件
    bool updateBillNo = false;   // row 7
    int qtyDecimals = 2;         // row 8
    int priceDecimals = 0;       // row 30
    QString accountSetName;      // row 15
    bool reuseNumbers = false;   // row 19
    bool alertRow = false;       // row 20
    bool purchasePrice = false;  // row 31
    bool inboundPrice = false;   // row 34
    bool allowNegative = false;  // row 42, stored inverted
    QString goodsWord = QStringLiteral("货品");   // row 43
    qint64 defaultStock = 0;     // row 47, 启用多仓库与全部单据: the default warehouse, 0 when off
    bool creditRefuses = false;  // row 60, 信用额度控制 (with all kinds): a sale past a customer's limit is refused, else it warns
    QList<QPair<qint64, QString>> warehouses;   // to choose the default warehouse from, by code
    bool showAlert = true;       // settings file, Kodumo/IsNoticeAA

    // Reads the rows; a NULL column reads as "". `showAlert` is left to the caller.
    static StockParams load(db::Connection& connection);
    // Writes everything in one transaction: the organisation row, the ten option rows (and, with
    // all kinds kept, 信用额度控制), the goods word into the layout and query titles (`oldWord`
    // being the word shown at load) and
    // the decimals into the layouts, and turns all kinds on or off (AllKindsSwitch). Throws
    // db::DbError and leaves the set unchanged on failure or refusal.
    void save(db::Connection& connection, const QString& oldWord) const;
    // The session with these options, for after a successful save.
    Session appliedTo(Session session) const;

    // The list display format of `decimals` places: "#,###" or "#,###.##".
    static QString displayFormat(int decimals);
};
