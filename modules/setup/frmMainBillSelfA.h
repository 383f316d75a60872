#pragma once

#include "modules/setup/PropertySheetWindow.h"

struct DesignerField;

// The property sheet of one head field of the layout designer. It changes the field only
// when 保存 writes it back; the account set is written by the designer's save alone.
class frmMainBillSelfA : public PropertySheetWindow {
    Q_OBJECT
public:
    enum Row { Caption = 1, FieldName, CanNull, LinkKind, AccountingClass, BasicClass, TabIndex, SystemType, Visible };

    frmMainBillSelfA(DesignerField& field, const ClassLists& lists, QWidget* parent = nullptr);

    PropertySheet& sheet() const { return *m_sheet; }
    void saveSelfItem();
    void fps1_ComboCloseUp(int row, int index);

protected:
    void saveCommand() override;

private:
    DesignerField& m_field;
};
