#pragma once

#include <QDialog>

namespace db { class Connection; }
namespace ui { class SpreadGrid; }

namespace basedata {

// 价格表: one customer's own selling prices, a goods code and a price a row. 保存 writes the
// list as it stands (CustomerPriceList::checked says what it refuses); a 销售出库单 to the
// customer then takes these prices first.
class frmCustomerPrices : public QDialog {
    Q_OBJECT
public:
    frmCustomerPrices(db::Connection& connection, qint64 customerId, const QString& customerName, QWidget* parent = nullptr);

    ui::SpreadGrid* grid() const { return m_grid; }
    // The 保存 button; true when the list was written.
    bool saveList();
    // Esc, 关闭 and the window's close button ask first when typed prices are not saved.
    void reject() override;

    static constexpr int CodeCol = 1, NameCol = 2, PriceCol = 3;

private:
    void fill();
    void showName(int row);

    db::Connection& m_db;
    qint64 m_customerId;
    ui::SpreadGrid* m_grid;
    bool m_changed = false;   // typed since the list was read or saved
};

} // namespace basedata
