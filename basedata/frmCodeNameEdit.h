#pragma once

#include "basedata/SubTypeStore.h"

#include <QDialog>

class QLineEdit;

namespace basedata {

// Adds or changes one entry of a lookup class; the editors are named "fnumber" and "fname".
class frmCodeNameEdit : public QDialog {
    Q_OBJECT
public:
    frmCodeNameEdit(SubTypeStore& store, const ItemRecord& entry, QWidget* parent = nullptr);

    qint64 savedId() const { return m_savedId; }
    void save();
    // Esc, 取消 and the window's close button ask first when the typing is not saved.
    void reject() override;

private:
    bool store();

    SubTypeStore& m_store;
    ItemRecord m_entry;
    QLineEdit* m_number;
    QLineEdit* m_name;
    qint64 m_savedId = 0;
};

} // namespace basedata
