#pragma once

#include "common/FieldDescriptions.h"

#include <QDialog>

class QPushButton;
namespace ui { class FlexGrid; }

// 字段描述: the fields of a bill kind's print view with their captions, so that whoever
// designs the template can copy a name or a caption into it.
class frmFieldDescription : public QDialog {
    Q_OBJECT
public:
    explicit frmFieldDescription(const QList<FieldDescription>& fields, QWidget* parent = nullptr);

    ui::FlexGrid* grid() const { return m_grid; }
    // Put the current row's field name / caption on the clipboard; nothing without a data row.
    void copyFieldName();
    void copyCaption();

private:
    void copyColumn(int col);

    ui::FlexGrid* m_grid;
};
