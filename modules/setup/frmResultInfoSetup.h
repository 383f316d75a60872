#pragma once

#include "modules/setup/FieldSetupWindow.h"

// The result-grid columns of one list: which view fields it shows, in which order, under
// which titles, aligned and formatted how, which are totalled and which are shown once per
// bill. The lists of basic-data classes also keep a column width and leave totals and merging
// out of sight (their values are still kept).
class frmResultInfoSetup : public FieldSetupWindow {
    Q_OBJECT
public:
    enum Col { Field = 1, Title, Align, Format, Show, Sum, Merge, Width };

    frmResultInfoSetup(int typeId, bool classList, QWidget* parent = nullptr);

    bool saveResultColumns() { return save(); }

protected:
    void loadRows(db::Connection& connection) override;
    void fillNewRow(int row) override;
    void store(db::Connection& connection) override;

private:
    bool m_classList;
};
