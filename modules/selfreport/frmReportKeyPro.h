#pragma once

#include "modules/selfreport/ReportKey.h"

#include <QDialog>

namespace ui { class KeyedToolBar; class SpreadGrid; }

// The editor of one report key, a property sheet: the key text, its caption, where its value
// comes from (typed, or picked from an accounting-item or basic-data class, taking the code
// or the name) and the type of a typed value. Opens in intKeyEditMode for lngCurrentKeyId.
class frmReportKeyPro : public QDialog {
    Q_OBJECT
public:
    // Sheet rows and columns as the window counts them.
    enum Row { KeyRow = 1, CaptionRow = 2, SourceRow = 3, ItemClassRow = 4, BasicClassRow = 5, TypeRow = 6 };
    enum Column { LabelCol = 1, ValueCol = 2, CodeCol = 3, TakeCol = 4 };

    explicit frmReportKeyPro(QWidget* parent = nullptr);

    // The operator chose entry `index` (-1: no change) of the list at row, col.
    void fps1_ComboCloseUp(int row, int col, int index);
    // 保存: adds the key (add mode, which then becomes edit mode) or rewrites it.
    bool save();
    void newInfo();
    void copyInfo();

    ui::SpreadGrid* sheet() const { return fps1; }
    ui::KeyedToolBar* toolbar() const { return m_toolbar; }

private:
    void buildSheet();
    bool getItemInfo();
    bool getReportKey();
    void showStored(int row, const QString& code);
    void chooseSource(int index);
    bool checked();
    ReportKey keyFromSheet() const;
    bool write(bool adding);

    ui::KeyedToolBar* m_toolbar = nullptr;
    ui::SpreadGrid* fps1;
};
