#pragma once

#include "app/admin/StockParams.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
namespace ui { class SpreadGrid; }

// "账套信息设置": organisation data and the options of the account set. The session and the
// settings file take the new values only after the account set has stored them.
class frmStockInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmStockInfo(QWidget* parent = nullptr);

    QLineEdit* txt(int index) const { return m_txt[index]; }
    ui::SpreadGrid* fps1() const { return m_sheet; }
    QTabWidget* SSTab1() const { return m_tabs; }
    QPushButton* cmdXPOK() const { return m_ok; }

    bool loadParams();
    bool saveParams();
    void cmdXPOK_Click();

private:
    void buildSheet();
    StockParams fromWindow() const;
    // The warehouse named in the default-warehouse cell; 0 for none.
    qint64 chosenWarehouse() const;
    // The warehouses the default-warehouse cell offers; `chosen` (an id) is put in it.
    void takeWarehouses(const QList<QPair<qint64, QString>>& warehouses, qint64 chosen);
    // A set without warehouses gets its first one here, so that the option can be turned on
    // without leaving what was typed in this window. True when one was added.
    bool offerFirstWarehouse();

    QLineEdit* m_txt[6] = {};
    QTabWidget* m_tabs;
    ui::SpreadGrid* m_sheet;
    QPushButton* m_ok = nullptr;
    QString m_oldWord = QStringLiteral("货品");
    QList<QPair<qint64, QString>> m_warehouses;
};
