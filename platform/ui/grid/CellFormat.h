#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ui {

// What a sheet-grid cell holds besides its look: the shown text and the code and id a
// window stores with it. All three travel together on every row move.
struct CellData {
    QString text;
    QString code;
    QString id;
    bool operator==(const CellData&) const = default;
};

enum class CellKind { Text, Number, Money, Percent, Date, Check, List, EditableList };

// How a sheet-grid cell edits and shows its text; set per column and overridable per cell.
struct CellFormat {
    CellKind kind = CellKind::Text;
    int decimals = 0;
    std::optional<double> min;
    std::optional<double> max;
    // Digits past the places are refused, never rounded: money typed to the cent.
    bool exactPlaces = false;
    bool multiLine = false;
    QString checkCaption;
    QStringList items;
    bool pickerButton = false;   // the drop button asks the window for a picker, no list opens

    bool isNumeric() const
    {
        return kind == CellKind::Number || kind == CellKind::Money || kind == CellKind::Percent;
    }
    bool isList() const { return kind == CellKind::List || kind == CellKind::EditableList; }
    // Percent cells default to 0..100 when no bounds are given.
    std::optional<double> lowerBound() const;
    std::optional<double> upperBound() const;

    static CellFormat text(bool multiLine = false);
    static CellFormat number(int decimals, std::optional<double> min = {}, std::optional<double> max = {});
    static CellFormat money(int decimals);
    static CellFormat percent(int decimals = 0);
    static CellFormat date();
    static CellFormat check(const QString& caption = QString());
    static CellFormat list(const QStringList& items);
    static CellFormat editableList(const QStringList& items, bool pickerButton = false);
};

} // namespace ui
