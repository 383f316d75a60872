#pragma once

#include "billframe/journal/SqlWhere.h"

#include <QDialog>
#include <array>
#include <memory>

class ListPrinter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class clsBaseItem;
namespace listwindow { class SavedWidths; }
namespace ui {
class FlexGrid;
class KeyedTree;
class StatusPanels;
}

// The current-stock window (即时库存): the stock of every goods item, narrowed by a category
// of the tree (with the categories below it) or by the code, name and model boxes. While the set
// keeps all its kinds, 按仓库显示 lists it per warehouse.
class frmTimeStock2 : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* WidthKey = "frmTimeStock2";

    explicit frmTimeStock2(QWidget* parent = nullptr);
    ~frmTimeStock2() override;

    // Fills the category tree: the root 货品分类 and every goods category under its parent.
    void getListInfo();
    // Lists the stock that meets `condition`, or the items of the category when it is not 0.
    // On an error shows it, keeps the list as it was and returns false.
    bool cFind(const SqlWhere& condition, qint64 categoryId);
    void cmdFind_Click();
    void cmdClear_Click();
    // The goods picker of the code (0) and name (1) boxes.
    void getBasicInfoB(int box);
    void nodeChanged(const QString& key);
    ListPrinter& printer() { return *m_printer; }

    QCheckBox* chkType = nullptr;
    QCheckBox* chkWarehouse = nullptr;   // shown only while the set keeps all its kinds
    QComboBox* cboWarehouse = nullptr;   // the same; a warehouse chosen lists its stock only
    std::array<QLineEdit*, 3> txt{};
    std::array<QToolButton*, 2> ImgSeek{};
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCLose = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdPreview = nullptr;
    ui::KeyedTree* tv1 = nullptr;
    ui::FlexGrid* vsf1 = nullptr;
    ui::StatusPanels* stb1 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopRow();
    // The set's warehouses in cboWarehouse, after 全部仓库.
    void addWarehouses();
    void buildMenus();

    std::unique_ptr<clsBaseItem> m_picker;
    std::unique_ptr<listwindow::SavedWidths> m_widths;
    std::unique_ptr<ListPrinter> m_printer;
    SqlWhere m_condition;   // of the list shown
    qint64 m_categoryId = 0;
};
