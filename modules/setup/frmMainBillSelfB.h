#pragma once

#include "modules/setup/PropertySheetWindow.h"

struct DesignerLayout;

// The property sheet of the designer's grid columns, one column at a time, with commands to
// step to the first, previous, next and last column. 保存 writes the shown column back and
// keeps the sheet open; stepping on drops what was not written back.
class frmMainBillSelfB : public PropertySheetWindow {
    Q_OBJECT
public:
    enum Row {
        Caption = 1, FieldName, LinkKind, AccountingClass, BasicClass, DataType, Decimals, MultiLine, Formula,
        IsSum, IsRed, CanNull, Position, IsLock, IsInsert, IsVisible, SystemType, Role
    };

    // `column` is 0-based.
    frmMainBillSelfB(DesignerLayout& layout, int column, const ClassLists& lists, QWidget* parent = nullptr);

    PropertySheet& sheet() const { return *m_sheet; }
    int currentItem() const { return m_current; }
    void fill(int column);
    void saveSelfItem();
    void fps1_ComboCloseUp(int row, int index);
    void MenuEditNext_Click();
    void MenuEditBack_Click();
    void MenuFirst_Click() { fill(0); }
    void MenuLast_Click();

Q_SIGNALS:
    // A column was written back; the designer shows its new heading.
    void written(int column);

protected:
    void saveCommand() override;
    void navigate(const QString& key) override;

private:
    void showByDataType(const QString& linkKind, const QString& dataType);
    void applyDataTypeChoice(const QString& dataType);
    void applyLinkKindChoice(const QString& linkKind);
    void setZero(std::initializer_list<int> rows);

    DesignerLayout& m_layout;
    int m_current = 0;
};
