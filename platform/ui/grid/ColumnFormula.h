#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

// A sheet-grid column formula such as "E#*F#": column letters (A..Z = 1..26, AA..AZ = 27..52)
// followed by "#" for the same row, numbers, + - * /, parentheses and unary minus.
class ColumnFormula {
public:
    // Reads the value of a column in the row being computed; nullopt for an empty cell.
    using ValueOf = std::function<std::optional<double>(int col)>;

    ColumnFormula();
    ~ColumnFormula();
    ColumnFormula(ColumnFormula&&) noexcept;
    ColumnFormula& operator=(ColumnFormula&&) noexcept;

    // An invalid formula parses to one where isValid() is false.
    static ColumnFormula parse(const QString& text);

    bool isValid() const;
    QString text() const { return m_text; }
    QList<int> referencedColumns() const;
    // Empty when every input is empty or on division by zero.
    std::optional<double> evaluate(const ValueOf& valueOf) const;

    static QString columnLetter(int col);              // 1 -> "A", 27 -> "AA"; "" outside 1..52
    static int columnFromLetter(const QString& letters);   // "A" -> 1, "AZ" -> 52; 0 when invalid

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};

} // namespace ui
