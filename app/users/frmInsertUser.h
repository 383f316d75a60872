#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "新建用户": adds users one after another until closed; `added` runs after each one.
class frmInsertUser : public QDialog {
    Q_OBJECT
public:
    explicit frmInsertUser(std::function<void()> added, QWidget* parent = nullptr);

    QLineEdit* txt(int index) const { return m_txt[index]; }
    QComboBox* Combo1() const { return m_combo; }
    void cmdXPOK_Click();

private:
    std::function<void()> m_added;
    QLineEdit* m_txt[3] = {};
    QComboBox* m_combo = nullptr;
};
