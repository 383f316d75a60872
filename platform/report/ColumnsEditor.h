#pragma once

#include <QWidget>

class QTableWidget;

namespace rk {

struct Template;

// The detail grid's columns as a table: title, group, field, width, alignment, format and the
// zero-blank, wrap and total ticks; add, delete, up, down.
class ColumnsEditor : public QWidget {
    Q_OBJECT
public:
    explicit ColumnsEditor(Template* t, QWidget* parent = nullptr);
    QTableWidget* table() const { return m_table; }
    void addColumn();
    void removeColumn();
    void moveColumn(int step);

Q_SIGNALS:
    void edited();

private:
    void load();
    void store(int row);
    void showWidth(int row, int twips);

    Template* m_t;
    QTableWidget* m_table;
    bool m_loading = false;
};

} // namespace rk
