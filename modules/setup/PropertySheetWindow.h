#pragma once

#include <QDialog>

class QMenu;
class QMenuBar;
class PropertySheet;
struct ClassLists;
namespace ui { class KeyedToolBar; class SpreadGrid; }

// The frame both property sheets share: tool bar 保存 前进 后退 首页 末页 关闭, menu 文件 with
// 关闭, and the sheet grid. A fixed-size window without minimise and maximise buttons.
class PropertySheetWindow : public QDialog {
    Q_OBJECT
public:
    PropertySheetWindow(const QString& title, int rows, QWidget* parent);

    ui::SpreadGrid* fps1 = nullptr;
    ui::KeyedToolBar* Toolbar1 = nullptr;

    void Toolbar1_ButtonClick(const QString& key);
    void MenuFileClose_Click() { reject(); }

protected:
    virtual void saveCommand() = 0;
    virtual void navigate(const QString& key) { Q_UNUSED(key); }
    QMenu* menu(const QString& title);
    // The caption row and the locked field-name row both sheets open with.
    void addNameRows(int captionRow, int fieldRow);
    // The link-kind row and the two class rows with their lists.
    void addLinkRows(int kindRow, int accountingRow, int basicRow, const ClassLists& lists);
    // Chooses the link kind and the class of a field or column and shows its class row.
    void fillLink(int kindRow, int accountingRow, int basicRow, const QString& linkKind, const QString& classId);
    // After the operator chose a link kind: its class row shows with its first class chosen.
    void linkKindChosen(const QString& linkKind, int accountingRow, int basicRow);
    // Shows the class row of `linkKind` and hides the other; "0" or empty hides both.
    void showClassRow(const QString& linkKind, int accountingRow, int basicRow);
    // The class code of the row `linkKind` names, "0" without a link.
    QString classCode(const QString& linkKind, int accountingRow, int basicRow) const;

    PropertySheet* m_sheet = nullptr;

private:
    QMenuBar* m_menuBar = nullptr;
};
