#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace ui {

// The editor of list cells: a line edit, a drop button and the item list. In a plain list
// cell the text can only be chosen; an editable list cell also takes typing, and Up/Down
// step through the items without opening the list.
class ListCellEditor : public QWidget {
    Q_OBJECT
public:
    ListCellEditor(bool editable, QWidget* parent);

    QString text() const;
    void setText(const QString& text);
    void setItems(const QStringList& items);
    int currentIndex() const;                // of the text among the items, -1 when none
    void step(int delta);
    void openList();
    bool isListOpen() const;
    QLineEdit* lineEdit() const { return m_edit; }

Q_SIGNALS:
    void textEdited();
    void buttonPressed();
    void stepped(int index);
    void listClosed(int index);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void closeList(int chosen);

    QLineEdit* m_edit;
    QToolButton* m_button;
    QListWidget* m_list;
    QStringList m_items;
    bool m_editable;
    bool m_closing = false;
};

} // namespace ui
