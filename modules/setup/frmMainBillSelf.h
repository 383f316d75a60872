#pragma once

#include "modules/setup/DesignerLayout.h"

#include <QDialog>
#include <QList>
#include <optional>

class QLabel;
class QMenuBar;
class QScrollArea;
class DesignerCanvas;
class FieldBox;
struct ClassLists;
namespace ui { class KeyedToolBar; class SpreadGrid; }

// What the main window asks the designer for: one bill kind, its name, view and the letter of
// its user field names.
struct DesignerRequest {
    int kind = 0;
    QString billName;
    QString viewName;
    QString letter;
};

// The bill layout designer: the kind's head fields as boxes on a canvas at their stored
// places and its grid columns as the columns of a grid. Everything stays in memory until
// 保存, which writes the whole layout at once and is offered once per opening, and only when
// the layout was read completely.
class frmMainBillSelf : public QDialog {
    Q_OBJECT
public:
    explicit frmMainBillSelf(const DesignerRequest& request, QWidget* parent = nullptr);

    const DesignerLayout& layout() const { return m_layout; }
    bool saveOffered() const;

    void MenuAddMainInfo_Click();
    void MenuInsertBillEntry_Click();
    void MenuColBack_Click();
    void MenuColNext_Click();
    void MenuSetupInfo_Click();
    void MenuSave_Click();
    void MenuExit_Click() { reject(); }
    // The save; false (after telling why) when nothing was written.
    bool insert();
    void openFieldSheet(int field);     // 0-based
    void openColumnSheet(int column);   // 0-based

    QLabel* lblTitle = nullptr;
    DesignerCanvas* canvas = nullptr;
    QList<FieldBox*> txt;               // one per head field, in field order
    ui::SpreadGrid* fps1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus(QMenuBar* bar);
    void initDesigner();
    bool loadBillLayout();
    FieldBox* addBox(int field);
    void takeBoxGeometry(int field);
    void showColumns();
    void showColumn(int column);
    void moveColumn(int step);
    void columnResized(int col);
    void fitCanvas();
    bool gridActive() const;
    std::optional<ClassLists> readClassLists();

    DesignerRequest m_request;
    DesignerLayout m_layout;
    bool m_loaded = false;
    bool m_showingColumns = false;
    QScrollArea* m_scroll = nullptr;
};
