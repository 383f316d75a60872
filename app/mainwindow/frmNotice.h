#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;
namespace ui { class FlexGrid; }

// "库存预警": the goods whose current stock lies outside their limits, and whether this list
// shows when the program starts.
class frmNotice : public QDialog {
    Q_OBJECT
public:
    explicit frmNotice(QWidget* parent = nullptr);

    // Lists the goods `itemIds` (see stockAlertIds), each row read when it is shown.
    void setItems(QList<qint64> itemIds);

    ui::FlexGrid* fps1() const { return m_fps1; }
    QCheckBox* Check1() const { return m_check1; }
    QPushButton* cmdOK() const { return m_cmdOK; }

    // Keeps the 启动时显示 choice and closes; the close box leaves the setting alone.
    void cmdOK_Click();

private:
    void buildGrid();
    void fitColumns();

    ui::FlexGrid* m_fps1 = nullptr;
    QCheckBox* m_check1 = nullptr;
    QPushButton* m_cmdOK = nullptr;
};
