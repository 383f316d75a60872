#pragma once

#include "basedata/BarcodeLabels.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace basedata {

// 打印条码标签: the goods that carry a barcode, each ticked with the number of labels it takes,
// printed through the label template on an A4 sheet or a roll: preview (with print and PDF),
// print, or the template opened in the designer.
class frmBarcodeLabels : public QDialog {
    Q_OBJECT
public:
    explicit frmBarcodeLabels(QWidget* parent = nullptr);

    // The ticked goods with their numbers of labels, in list order.
    QList<BarcodeLabels::Goods> chosen() const;
    // The template the labels print through: the sheet's or the roll's id.
    int templateId() const;
    // Prepares `report` for the ticked goods; false (and a word to the operator) when none is.
    bool prepare(rk::Report& report);

    void find();
    void preview();
    void print();
    void designTemplate();

private:
    void fill(const QList<BarcodeLabels::Goods>& goods);
    void tickAll(bool ticked);

    QLineEdit* m_find;
    QTableWidget* m_table;
    QRadioButton* m_sheet;
    QRadioButton* m_roll;
    QList<BarcodeLabels::Goods> m_goods;
};

} // namespace basedata
