#pragma once

#include <QList>
#include <QString>
#include <array>

namespace db { class Connection; }

// One goods item of the user's pick list with the master values a bill line takes from it.
struct PickedGood {
    QString itemId;
    QString number;
    QString name;
    QString model;
    QString unit;
    double qty = 0;
    double inPrice = 0;
    double stockQty = 0;      // the item's current stock, 0 without a row
    double stockAmount = 0;
    std::array<QString, 7> fields;   // fA .. fG
    QString hId, hNumber, hName;     // fH: a linked accounting item
};

// The goods the picker left in tblItemInput for one user, in the order they were picked.
namespace pickedgoods {
QList<PickedGood> read(db::Connection& connection, const QString& userId);
}
