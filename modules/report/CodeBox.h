#pragma once

#include <QLineEdit>

class QToolButton;

// A code box of a report's query: F7 (with or without Shift) or the picker button beside it
// opens the basic-data list of its class and writes the chosen number; closing the list
// without a choice empties the box, or, where the query asks for it, leaves it as it was. Entering the box selects its text up to trailing blanks;
// Enter moves on to the next control where the query asks for it.
class CodeBox : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeBox(int classId, QWidget* parent = nullptr);

    QToolButton* seekButton() const { return m_seek; }
    void setEnterMovesOn(bool on) { m_enterMovesOn = on; }
    void setKeepOnCancel(bool keep) { m_keepOnCancel = keep; }
    void pickCode();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int m_classId;
    QToolButton* m_seek;
    bool m_enterMovesOn = true;
    bool m_keepOnCancel = false;
};
