#pragma once

#include <QDialog>

// 收发汇总表: the query dialog of the older goods in/out summary; it has no conditions.
class frmGoodsSumFind : public QDialog {
    Q_OBJECT
public:
    explicit frmGoodsSumFind(QWidget* parent = nullptr);
};
