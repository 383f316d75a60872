#pragma once

#include "platform/ui/input/ListPopup.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace ui {


// A bill-head lookup field: an edit whose text is independent of its multi-column list. The
// list shows while the operator keeps typing; Up/Down/PgUp/PgDn/Enter move in it without
// taking the focus from the edit. The window may refuse opening (to open a picker instead)
// and may refuse leaving the field; it is asked the same before a shortcut or a click elsewhere
// in the window runs a command with the focus still in the field.
class SearchCombo : public QWidget {
    Q_OBJECT
public:
    enum class Look { Search, Collapsed };

    explicit SearchCombo(QWidget* parent = nullptr);
    ~SearchCombo() override;

    QString text() const;
    void setText(const QString& text);
    void setHeadings(const QStringList& headings);
    void setListColumnHidden(int col, bool hidden);
    void clearRows();
    void addRow(const QStringList& cells);
    int rowCount() const;
    QString cell(int row, int col) const;
    int currentRow() const;
    void setCurrentRow(int row);
    void setLook(Look look);
    Look look() const { return m_look; }
    bool isOpen() const;
    void open();           // raises opening; the window may refuse
    void close();
    void setReadOnly(bool readOnly);
    QLineEdit* lineEdit() const { return m_edit; }
    ListPopup* list() const { return m_list; }

Q_SIGNALS:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);
    void opening(bool* cancel);
    void rowChosen(int row);
    void validating(bool* cancel);
    void focusEntered();
    void focusLeft();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool editKey(QKeyEvent* event);
    void editFocusOut(QFocusEvent* event);
    void showList();
    void choose(int row);

    QLineEdit* m_edit;
    QToolButton* m_button;
    QPointer<ListPopup> m_list;   // moves to the window while shown
    Look m_look = Look::Search;
    bool m_refocusing = false;
    bool m_listFocus = false;
};

} // namespace ui
