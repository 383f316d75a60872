#pragma once

#include "tests/modules/report/ReportFixture.h"

#include <QApplication>
#include <QWidget>

namespace ui { class FlexGrid; }

namespace reporttest {

// A small book worked by hand. Goods A01 (category 钢材 under 原料) and A02 (directly under
// 原料); warehouses 01 and 02. Initial balances A01 10 worth 100, A02 5 worth 50.
//   2026-01-10 purchase in 01: A01 20 / 220, A02 10 / 100
//   2026-01-20 requisition in 01: A01 8 / 80            January is then closed
//   2026-02-03 red purchase in 01: A01 -2 / -22
//   2026-02-05 stock count in 01: A01 gain 3 / 30, A02 loss -1 / -10
//   2026-02-10 transfer from 01 to 02: A01 4 / 40
//   2026-02-12 cancelled purchase: A01 100 / 1000 (never counts)
//   2026-02-15 requisition in 01, not checked: A02 6 / 60
//   2026-02-20 purchase in 02: A01 5 / 60
class InOutFixture : public ReportFixture {
protected:
    void SetUp() override;

    void addGoods(int id, const QString& code, const QString& nbNumber, const QString& model = QStringLiteral("M"));
    void addCategory(int id, const QString& name, const QString& nbNumber, int depth);
    void addStockBill(int id, int kind, const QString& date, int stock1, const QList<Line>& lines, int checked = 1,
                      int stock2 = 0, int red = 0);
    void handWorkedBook();

    // The report window `name` that is showing; null when none is.
    template <typename Window>
    static Window* openWindow(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return static_cast<Window*>(w);
        return nullptr;
    }
    // The shown cells of `row`, joined by "|".
    static QString rowText(const ui::FlexGrid& grid, int row);
};

} // namespace reporttest
