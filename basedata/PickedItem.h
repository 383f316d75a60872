#pragma once

#include <QString>

// The result properties every basic-data picker reports: "" means nothing was chosen.
struct PickedItem {
    QString ItemId;
    QString ItemNumber;
    QString ItemName;

    void clearPick()
    {
        ItemId.clear();
        ItemNumber.clear();
        ItemName.clear();
    }
};
