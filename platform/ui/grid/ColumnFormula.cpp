/*
 * Parses formulas such as "A#*B#+1" into a tree and evaluates it with values the caller supplies
 * by column number. In the parser each grammar level calls the next tighter one, and a null node
 * means a syntax error that travels up and leaves the formula without a root. Evaluation walks the
 * tree and notes on the way whether an input had a value and whether a divisor was zero; both help
 * decide if there is a result.
 */
#include "platform/ui/grid/ColumnFormula.h"

#include <cmath>

namespace ui {

// Negate uses left alone, the binary operators use both sides, and number and column count only
// for the operation of that name.
struct ColumnFormula::Node {
    enum class Op { Number, Column, Negate, Add, Subtract, Multiply, Divide };
    Op op = Op::Number;
    double number = 0;
    int column = 0;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

namespace {

using Node = ColumnFormula::Node;
using NodePtr = std::unique_ptr<Node>;

// expr := term (('+'|'-') term)*; term := factor (('*'|'/') factor)*;
// factor := ('-'|'+') factor | number | letters '#' | '(' expr ')'
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    NodePtr parse()
    {
        // The whole text must be used up: "A# B#" stops at B and is invalid.
        NodePtr root = expression();
        skipSpace();
        return root && m_pos == m_text.size() ? std::move(root) : nullptr;
    }

private:
    NodePtr expression()
    {
        NodePtr left = term();
        while (left && (peek('+') || peek('-'))) {
            const auto op = m_text[m_pos++] == QLatin1Char('+') ? Node::Op::Add : Node::Op::Subtract;
            // Folding into left on each turn groups from the left: "9-3-2" is (9-3)-2 = 4.
            left = binary(op, std::move(left), term());
        }
        return left;
    }

    NodePtr term()
    {
        // Products are gathered here before expression() sees the next sign, so "2+3*4" is 14.
        NodePtr left = factor();
        while (left && (peek('*') || peek('/'))) {
            const auto op = m_text[m_pos++] == QLatin1Char('*') ? Node::Op::Multiply : Node::Op::Divide;
            left = binary(op, std::move(left), factor());
        }
        return left;
    }

    NodePtr factor()
    {
        // Signs may repeat: "--2" is 2. A plus adds no node.
        if (peek('-') || peek('+')) {
            const bool negate = m_text[m_pos++] == QLatin1Char('-');
            NodePtr inner = factor();
            if (!inner || !negate)
                return inner;
            auto node = std::make_unique<Node>();
            node->op = Node::Op::Negate;
            node->left = std::move(inner);
            return node;
        }
        if (peek('(')) {
            ++m_pos;
            NodePtr inner = expression();
            if (!inner || !peek(')'))
                return nullptr;
            ++m_pos;
            return inner;
        }
        skipSpace();
        if (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
            return number();
        // Anything else is tried as a column, so an empty text or a stray symbol fails there.
        return column();
    }

    NodePtr number()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        bool ok = false;
        auto node = std::make_unique<Node>();
        node->number = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok ? std::move(node) : nullptr;
    }

    NodePtr column()
    {
        const int start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isLetter())
            ++m_pos;
        const int col = ColumnFormula::columnFromLetter(m_text.mid(start, m_pos - start));
        if (col == 0 || !peek('#'))
            return nullptr;
        ++m_pos;
        auto node = std::make_unique<Node>();
        node->op = Node::Op::Column;
        node->column = col;
        return node;
    }

    static NodePtr binary(Node::Op op, NodePtr left, NodePtr right)
    {
        // A missing right operand, as in "A#+", makes the whole formula invalid.
        if (!right)
            return nullptr;
        auto node = std::make_unique<Node>();
        node->op = op;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    bool peek(char c)
    {
        skipSpace();
        return m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(c);
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Only a reference, so the text must outlive the parser.
    const QString& m_text;
    int m_pos = 0;
};

struct Evaluation {
    const ColumnFormula::ValueOf& valueOf;
    bool anyInput = false;
    bool divisionByZero = false;

    double run(const Node& n)
    {
        switch (n.op) {
        case Node::Op::Number: return n.number;
        case Node::Op::Column: {
            // An empty column counts as 0 without setting anyInput: with A empty and B at 5,
            // "A#+B#" gives 5.
            const std::optional<double> v = valueOf(n.column);
            anyInput = anyInput || v.has_value();
            return v.value_or(0.0);
        }
        case Node::Op::Negate: return -run(*n.left);
        case Node::Op::Add: return run(*n.left) + run(*n.right);
        case Node::Op::Subtract: return run(*n.left) - run(*n.right);
        case Node::Op::Multiply: return run(*n.left) * run(*n.right);
        case Node::Op::Divide: {
            const double num = run(*n.left);
            const double den = run(*n.right);
            // The 0 only lets the walk finish; evaluate() drops the result once the flag is set.
            if (den == 0) {
                divisionByZero = true;
                return 0;
            }
            return num / den;
        }
        }
        return 0;
    }
};

void collectColumns(const Node* n, QList<int>& out)
{
    if (!n)
        return;
    // Lists each column once, in order of first appearance.
    if (n->op == Node::Op::Column && !out.contains(n->column))
        out << n->column;
    collectColumns(n->left.get(), out);
    collectColumns(n->right.get(), out);
}

} // namespace

// Defined after Node's full definition, as deleting the tree needs the complete type.
ColumnFormula::ColumnFormula() = default;
ColumnFormula::~ColumnFormula() = default;
ColumnFormula::ColumnFormula(ColumnFormula&&) noexcept = default;
ColumnFormula& ColumnFormula::operator=(ColumnFormula&&) noexcept = default;

ColumnFormula ColumnFormula::parse(const QString& text)
{
    ColumnFormula f;
    f.m_text = text;
    f.m_root = Parser(text).parse();
    return f;
}

bool ColumnFormula::isValid() const
{
    return m_root != nullptr;
}

QList<int> ColumnFormula::referencedColumns() const
{
    QList<int> out;
    collectColumns(m_root.get(), out);
    return out;
}

std::optional<double> ColumnFormula::evaluate(const ValueOf& valueOf) const
{
    if (!m_root)
        return std::nullopt;
    Evaluation e{valueOf};
    const double result = e.run(*m_root);
    // "2*3" has a value by itself, but a formula with columns needs at least one filled, so a
    // blank row gives no result instead of 0. The finite check also drops overflow.
    const bool hasInputs = !referencedColumns().isEmpty();
    if (e.divisionByZero || (hasInputs && !e.anyInput) || !std::isfinite(result))
        return std::nullopt;
    return result;
}

QString ColumnFormula::columnLetter(int col)
{
    if (col >= 1 && col <= 26)
        return QString(QChar(u'A' + col - 1));
    // Column 27 is "AA" and 52 is "AZ"; numbers outside 1 to 52 give an empty string.
    if (col >= 27 && col <= 52)
        return QStringLiteral("A") + QChar(u'A' + col - 27);
    return QString();
}

int ColumnFormula::columnFromLetter(const QString& letters)
{
    const QString s = letters.toUpper();
    auto letter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c.unicode() - u'A' + 1 : 0; };
    if (s.size() == 1)
        return letter(s[0]);
    // The inverse of columnLetter(), in either case: "ab" is 26 + 2 = 28, while "BA" gives 0,
    // which means no column.
    if (s.size() == 2 && s[0] == QLatin1Char('A') && letter(s[1]) > 0)
        return 26 + letter(s[1]);
    return 0;
}

} // namespace ui
