#pragma once

#include <QObject>

class QAbstractButton;
class QDialog;
class QWidget;

namespace ui {

class SpreadView;

// The keyboard of a query dialog. It opens with the keyboard in its first box that takes text,
// that text selected so that what is typed replaces it. Enter moves from box to box as Tab
// does, passing over the "…" buttons beside them; Enter in the last box confirms with
// `confirm`, and Enter on a "…" button presses it. A date typed is judged before the focus
// leaves it. A grid the operator types into is a box: it opens in the cell the dialog made
// active, Enter goes from cell to cell as the grid leads, and Enter where its entry ends (its
// last cell, or the cell its owner names) confirms. Where `confirm` is a 确定, Alt+O confirms
// from any box, as a clerk knows it from other programs, unless a button of the dialog is named
// by it.
class DialogKeys : public QObject {
    Q_OBJECT
public:
    // The filter lives as long as `dialog`; boxes made before the dialog shows are watched.
    static void install(QDialog* dialog, QAbstractButton* confirm);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogKeys(QDialog* dialog, QAbstractButton* confirm);

    QList<QWidget*> boxes() const;   // in the order Tab visits them, those that take input now
    void watchBoxes();
    void addConfirmKeys();
    void enterFirstBox();
    bool enterPressed(QWidget* watched);
    void gridKeyPressed(int key, Qt::KeyboardModifiers modifiers, bool* handled);

    QDialog* m_dialog;
    QAbstractButton* m_confirm;
    bool m_entered = false;
};

} // namespace ui
