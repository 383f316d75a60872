#pragma once

#include "billframe/journal/QueryConditions.h"
#include "billframe/journal/QueryField.h"
#include "platform/ui/grid/SpreadGrid.h"

#include <memory>

class clsBaseItem;
class clsOtherBase;

// The condition grid of the query dialogs: ten rows of conjunction, field, operator and value.
// The fields come from a query-field setup (tblFindInfoEntry2); choosing one offers its kind's
// operators and gives the value cell its kind. Moving down needs every row above complete.
class ConditionGrid : public ui::SpreadGrid {
    Q_OBJECT
public:
    static constexpr int ConditionRows = 10;
    // Columns Field, Kind, ClassId, NumberOrName and ItemType are hidden lists kept at the index
    // of the chosen title; Symbol stays hidden and empty, since the words name the operator.
    enum Column { Conjunction = 1, Title, Field, Kind, Operator, Symbol, Value, ClassId, NumberOrName, ItemType };

    explicit ConditionGrid(QWidget* parent = nullptr);
    ~ConditionGrid() override;

    // The fields offered after the empty choice 无, in setup order; any number of them.
    void setFields(const QList<QueryField>& fields);
    const QList<QueryField>& fields() const { return m_fields; }
    // What the value pickers pass on: the field the goods picker seeks and the user's rights.
    void setPickerContext(const QString& seekField, const QString& userRight);

    // The rows as their cells hold them.
    QList<QueryConditions::Row> conditionRows() const;
    // Empties every condition cell (kinds and lists stay) and goes back to the first field.
    void clearConditions();
    // F7 or the drop button of a value cell whose field has a picker class.
    void pickValue();

    static QStringList operatorsOf(const QString& kind);

private:
    void chooseField(int row, int index);
    void leaveCell(int row, int col, int newRow, int newCol, bool* cancel);
    void takeScannedGoods(int row);
    bool rowComplete(int row) const;

    QList<QueryField> m_fields;
    QString m_seekField = QStringLiteral("fNumber");
    QString m_userRight;
    std::unique_ptr<clsBaseItem> m_baseItem;
    std::unique_ptr<clsOtherBase> m_otherBase;
};
