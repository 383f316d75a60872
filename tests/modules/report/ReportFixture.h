#pragma once

#include "tests/support/LoggedInFixture.h"

#include "common/Session.h"

#include <QStringList>
#include <QVariant>

class ReportResultWindow;

namespace reporttest {

struct Line {
    int itemId;
    QVariant qty;
    QVariant price;
    QVariant amount;
};

// An account set emptied of goods, bills and stock, with a logged-in administrator, and the
// report library's session values refreshed from it.
class ReportFixture : public testing_support::LoggedInFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    void adjustSession(Session& s) override;

    void addItem(int id, const QString& code, const QVariant& minQty = QVariant(), const QVariant& maxQty = QVariant());
    void addBill(int id, int kind, const QString& date, const QList<Line>& lines, int cancelled = 0);
    void setStock(int itemId, double qty, const QString& batch = QString());
    // Prints the window's first page to <name>.pdf (and a picture of it for review) and expects
    // each of `texts` on it.
    void expectFirstPage(ReportResultWindow& window, const QString& name, const QStringList& texts);
};

} // namespace reporttest
