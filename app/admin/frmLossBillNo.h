#pragma once

#include <QDialog>

class QMenu;
namespace ui { class SpreadGrid; }

// "断号设置": the freed bill numbers in the order they are offered again; an entry moves up
// or down within its kind, or is deleted.
class frmLossBillNo : public QDialog {
    Q_OBJECT
public:
    explicit frmLossBillNo(QWidget* parent = nullptr);

    ui::SpreadGrid* fps1() const { return m_grid; }
    QMenu* MenuEdit() const { return m_edit; }
    bool loadGaps();
    void MenuUp_Click();
    void MenuDown_Click();
    void MenuEditDel_Click();

private:
    void move(int step);

    ui::SpreadGrid* m_grid;
    QMenu* m_edit;
};
