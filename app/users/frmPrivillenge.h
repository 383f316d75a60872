#pragma once

#include <QDialog>
#include <QStringList>

namespace db { class Connection; }
namespace ui { class KeyedToolBar; class KeyedTree; class SpreadGrid; }

// "权限设置": the rights of one normal user, one group at a time. Ticks change nothing until
// 授权; grants take effect at the user's next log-in. Space ticks the right of the active row, or
// on a group in the tree the whole group.
class frmPrivillenge : public QDialog {
    Q_OBJECT
public:
    frmPrivillenge(int userId, QWidget* parent = nullptr);

    ui::KeyedTree* tv1() const { return m_tree; }
    ui::SpreadGrid* fps1() const { return m_grid; }
    ui::KeyedToolBar* Toolbar1() const { return m_toolbar; }

    bool loadGroupRights(int groupId);
    void selectItem(int value);
    bool saveRights();
    void tv1_NodeClick(const QString& key);
    // Esc, 关闭 and the window's close button ask first when ticks are not saved.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fillTree();
    void showUserName(db::Connection& c);
    void toggleRight(int row);
    // The ticks of the rows shown, in grid order.
    QStringList ticks() const;

    int m_userId;
    ui::KeyedToolBar* m_toolbar;
    ui::KeyedTree* m_tree;
    ui::SpreadGrid* m_grid;
    QStringList m_savedTicks;   // as read or last saved
};
