#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

namespace ui { class SpreadGrid; }

// The grid of a property sheet: one row per property, its label locked in column 1 and its
// value in column 2, every value kept as text ("1"/"0" for checks). A drop-down row keeps
// the codes behind its entries in the same order, so the chosen entry gives its code.
class PropertySheet : public QObject {
    Q_OBJECT
public:
    PropertySheet(ui::SpreadGrid* grid, int rows);

    void addText(int row, const QString& label);
    void addCheck(int row, const QString& label, const QString& caption);
    void addNumber(int row, const QString& label, int min, int max);
    void addList(int row, const QString& label);
    void setList(int row, const QStringList& texts, const QStringList& codes);

    QString value(int row) const;
    void setValue(int row, const QString& value);
    // The code of the chosen entry; empty when none is chosen.
    QString code(int row) const;
    // Chooses the entry of `code`; a code the list does not hold leaves no entry chosen.
    void chooseCode(int row, const QString& code);
    void chooseFirst(int row);
    void setShown(int row, bool shown);
    bool isShown(int row) const;
    void setLocked(int row, bool locked);
    bool isLocked(int row) const;

    ui::SpreadGrid* grid() const { return m_grid; }

Q_SIGNALS:
    // An entry of a drop-down row was chosen by the operator.
    void chosen(int row, int index);

private:
    void addRow(int row, const QString& label);

    ui::SpreadGrid* m_grid;
    QHash<int, QStringList> m_codes;
};
