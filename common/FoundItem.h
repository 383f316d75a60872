#pragma once

#include <QString>

// What the last successful code lookup found, as text ready for the bill's cells. The goods
// fields keep an earlier lookup's values when a later one finds an entry that is not goods.
struct FoundItem {
    QString fname;
    QString fnumber;
    QString fitemid;
    QString fmodel;
    QString fUnit;
    QString fInPrice = QStringLiteral("0");
    QString fOutPrice = QStringLiteral("0");
    QString fA1, fB1, fC1;
    QString fD1 = QStringLiteral("0");
    QString fE1 = QStringLiteral("0");
    QString fF1 = QStringLiteral("1900-01-01");
    QString fG1 = QStringLiteral("1900-01-01");
    QString fH1 = QStringLiteral("0");
    QString fHNumber1, fHName1;
};
