#pragma once

#include "modules/setup/SetupLists.h"

#include <QDialog>

class QLabel;
class QMenu;
namespace ui { class FlexGrid; class KeyedToolBar; }

// The lists whose result columns and query fields can be set up: the bill journals, or the
// lists of the basic-data classes. From the chosen row 设置格式 opens the column setup and
// 设置查找条件 the query-field setup, each modally over this window.
class frmBillResult : public QDialog {
    Q_OBJECT
public:
    explicit frmBillResult(SetupListSource source, QWidget* parent = nullptr);

    void getListInfo();
    // The list type id of the row a setup was last opened for; 0 before any.
    int handedTypeId() const { return m_handedTypeId; }

    void MenuSetupFormat_Click();
    void MenuSetupFind_Click();
    void MenuFileClose_Click() { reject(); }

    QLabel* lblTitle = nullptr;
    ui::FlexGrid* vsf1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

private:
    // The current row's list type id, or 0 without data rows.
    int chosenTypeId();

    SetupListSource m_source;
    QMenu* m_formatMenu = nullptr;
    int m_handedTypeId = 0;
};
