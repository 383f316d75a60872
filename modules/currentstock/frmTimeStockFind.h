#pragma once

#include "billframe/journal/ConditionGrid.h"

#include <QDialog>

class QPushButton;
class frmTimeStockResult;

// The condition dialog of the current stock (即时库存查询): conditions on the query fields of
// list type 3000. Its OK fills the result list and, when that worked, closes; the result
// list's 过滤 opens it again with the conditions as they were.
class frmTimeStockFind : public QDialog {
    Q_OBJECT
public:
    static constexpr int FieldType = 3000;

    explicit frmTimeStockFind(frmTimeStockResult& result, QWidget* parent = nullptr);
    ~frmTimeStockFind() override;

    QList<QueryConditions::Row> conditions() const { return fps1->conditionRows(); }
    void cmdXPOK_Click();

    ConditionGrid* fps1 = nullptr;
    QPushButton* cmdClearSeek = nullptr;
    QPushButton* cmdXPOK = nullptr;
    QPushButton* cmdXPClose = nullptr;
    // Handed to the queries, which do not use it.
    int IntType = 0;
    // The sort (by goods or by warehouse) and batch choices, kept in the settings file.
    bool sortByStock = false;
    bool byBatch = false;

private:
    void loadFields();
    bool conditionsEndAt(int row, int col) const;

    frmTimeStockResult& m_result;
};
