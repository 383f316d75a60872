#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A cell of a bill line as the grid holds it: the text, the id of a chosen entry and the full
// value of a number cell.
struct LineCell {
    QString text;
    QString id;
    double value = 0;
    QString code;                 // the chosen entry's number, kept beside a shown name
};

// A grid row that is a bill line (its item code is not empty).
struct BillLine {
    int gridRow = 0;
    int entryId = 0;              // 0: not stored yet
    QMap<int, LineCell> cells;    // by column number
};

// The bill on the editor's screen, as the checks and the save read it. The head lists run
// parallel to the layout's lookup and text fields.
struct BillData {
    QStringList lookupTexts;      // what each lookup field shows
    QStringList lookupIds;        // the chosen entry's id; "" when none
    QStringList lookupNumbers;    // the chosen entry's number (filled by the reader only)
    QStringList fieldTexts;       // each text field's text
    QDate date;
    QString numberText;           // the number box, untrimmed; stored without spaces at either end
    bool red = false;
    QList<BillLine> lines;
};
