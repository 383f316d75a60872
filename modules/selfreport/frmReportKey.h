#pragma once

#include <QDialog>

namespace ui { class FlexGrid; class KeyedToolBar; }

// The catalogue of report keys: every key with its source, class and value type; adding and
// changing open the key editor, which is read back when it closes.
class frmReportKey : public QDialog {
    Q_OBJECT
public:
    explicit frmReportKey(QWidget* parent = nullptr);

    // Reloads the list; false (list unchanged) when the account set cannot be read.
    bool getReportKey();
    // Whether the current row is a key, which then becomes lngCurrentKeyId in edit mode.
    bool update();
    // Asks, then deletes the current key; true when it was deleted.
    bool deleteKey();

    void newKey();
    void modifyKey();

    ui::FlexGrid* list() const { return vsf1; }
    ui::KeyedToolBar* toolbar() const { return m_toolbar; }

private:
    void openEditor();

    ui::KeyedToolBar* m_toolbar = nullptr;
    ui::FlexGrid* vsf1;
};
