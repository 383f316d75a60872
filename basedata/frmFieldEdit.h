#pragma once

#include "platform/db/Connection.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace basedata {

// Adds a field to an accounting-item class. Editors: "caption", "kind" (文本, 数字, 日期,
// 核算项目, 基础资料), "linkedClass" (the class a link takes its values from), "required".
class frmFieldEdit : public QDialog {
    Q_OBJECT
public:
    frmFieldEdit(db::Connection& connection, int classId, QWidget* parent = nullptr);

    int savedId() const { return m_savedId; }
    void save();

private:
    void offerClasses();

    db::Connection& m_db;
    int m_classId;
    QLineEdit* m_caption;
    QComboBox* m_kind;
    QComboBox* m_linkedClass;
    QCheckBox* m_required;
    int m_savedId = 0;
};

} // namespace basedata
