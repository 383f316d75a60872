#pragma once

#include <QWidget>

class QTableWidget;

namespace rk {

struct Template;

// The template's declared fields: add, rename, change type, delete, and insert one as a
// bound box (or drag it onto a band).
class FieldsPanel : public QWidget {
    Q_OBJECT
public:
    explicit FieldsPanel(QWidget* parent = nullptr);
    void setTemplate(Template* t);
    void reload();
    QTableWidget* table() const { return m_table; }
    void addField();
    void removeField();
    void insertField();

Q_SIGNALS:
    void edited();
    void insertRequested(const QString& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rename(int row, const QString& name);
    void setType(int row, int type);

    Template* m_t = nullptr;
    QTableWidget* m_table;
    QPoint m_pressAt;
    bool m_loading = false;
};

} // namespace rk
