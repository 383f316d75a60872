#pragma once

#include <QComboBox>
#include <QStringList>

namespace ui {

// A plain combo whose rows carry several cells; only cell 0 is shown.
class CodeCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CodeCombo(QWidget* parent = nullptr);

    void addRow(const QStringList& cells);
    void clearRows();
    QString cell(int row, int col) const;
    QString currentCell(int col) const;
    // Selects the first row whose cell col holds value; false when there is none.
    bool selectByCell(int col, const QString& value);
};

} // namespace ui
