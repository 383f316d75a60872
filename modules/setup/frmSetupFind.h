#pragma once

#include "modules/setup/FieldSetupWindow.h"

#include <QList>

// The query fields of one list: which view fields its query dialog offers, under which
// titles, with which kind of value, and whether a value is picked from a basic-data class by
// code or by name.
class frmSetupFind : public FieldSetupWindow {
    Q_OBJECT
public:
    enum Col { Field = 1, Title, NumType, ItemClass, CodeOrName };

    explicit frmSetupFind(int typeId, QWidget* parent = nullptr);

    bool saveFindFields() { return save(); }

protected:
    void loadRows(db::Connection& connection) override;
    void fillNewRow(int row) override;
    void store(db::Connection& connection) override;

private:
    QList<int> m_classIds;   // 0 (no class) first, in the order of the class column's items
};
