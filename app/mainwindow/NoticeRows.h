#pragma once

#include "app/mainwindow/StockAlert.h"
#include "platform/ui/grid/RowSource.h"

// The rows of the stock alert's list, read from the session's account set a page at a time:
// the row number, code, name, model, unit, then quantity, minimum, maximum, shortage and
// excess with the quantity decimals.
class NoticeRows : public ui::RowSource {
public:
    NoticeRows(QList<qint64> itemIds, int decimals);

    int count() const override { return int(m_ids.size()); }
    QStringList rows(int first, int count) override;

private:
    QString alertText(int number, const StockAlertRow& row) const;

    QList<qint64> m_ids;
    int m_decimals;
};
