#include "platform/db/SqlFunctions.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace db {

namespace {

// The decimal a double holds to 15 significant digits, as its digits and the power of ten of
// the first: past those digits a double keeps only the noise of its binary form and of the
// sums that made it. PostgreSQL reads a double as numeric the same way.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal decimalOf(double magnitude)
{
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
    const std::string_view all(text, written.ptr);
    const std::size_t e = all.find('e');
    Decimal d;
    d.digits = std::string(all.substr(0, 1)) + std::string(all.substr(2, e - 2));
    std::from_chars(all.data() + e + (all[e + 1] == '+' ? 2 : 1), all.data() + all.size(), d.exponent);
    return d;
}

// The powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactTen = 22;
constexpr long long kSixteenDigits = 1000000000000000;   // 10^15, past a mantissa of 15 digits

// The same rounding worked out in integers, for a magnitude whose 15 digits the long double
// product tells beyond doubt, which is nearly every figure; none where it does not.
std::optional<double> roundedQuickly(double magnitude, int decimals)
{
    // magnitude * 10^scale as a long double, whose error stays far below one unit of a mantissa
    // of 15 digits; 10^scale is exact in a long double up to 10^27.
    constexpr int kMaxScale = 27;
    static const long double margin = std::ldexp(1.0L, -std::numeric_limits<long double>::digits) * 1e15L * 4;
    int exponent = int(std::floor(std::log10(magnitude)));
    long double scaled = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int scale = 14 - exponent;
        if (scale > kMaxScale || scale < -kMaxScale)
            return std::nullopt;
        long double ten = 1;
        for (int i = 0; i < std::abs(scale); ++i)
            ten *= 10;
        scaled = scale >= 0 ? magnitude * ten : magnitude / ten;
        // log10 may miss by one next to a power of ten.
        if (scaled >= 1e15L)
            ++exponent;
        else if (scaled < 1e14L)
            --exponent;
        else
            break;
        if (attempt == 1)
            return std::nullopt;
    }
    // The value's 15 significant digits, correctly rounded, and the power of ten of the first.
    long long mantissa = std::llrint(scaled);
    if (0.5L - std::fabs(scaled - (long double)mantissa) < margin)
        return std::nullopt;   // too near the half for the product to judge the 15th digit
    if (mantissa == kSixteenDigits) {   // 999999999999999.5 and above round to a 16th digit
        mantissa /= 10;
        ++exponent;
    }
    const int kept = exponent + 1 + std::max(decimals, 0);
    if (kept < 0)
        return 0.0;
    long long digits = mantissa;
    if (kept < 15) {
        long long unit = 1;
        for (int i = kept; i < 15; ++i)
            unit *= 10;
        digits = mantissa / unit + (mantissa % unit >= unit / 2 ? 1 : 0);
    }
    // digits * 10^power, in one correctly rounded operation of two exact doubles.
    const int power = exponent + 1 - std::min(kept, 15);
    if (power > kMaxExactTen || power < -kMaxExactTen)
        return std::nullopt;
    return power >= 0 ? double(digits) * kExactTens[power] : double(digits) / kExactTens[-power];
}

} // namespace

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0 || decimals > 15)
        return value;
    // A whole number of at most 15 digits has nothing past them to round, as most quantities.
    if (decimals >= 0 && std::fabs(value) < double(kSixteenDigits) && value == std::trunc(value))
        return value + 0.0;
    if (const std::optional<double> quick = roundedQuickly(std::fabs(value), decimals))
        return (value < 0 ? -*quick : *quick) + 0.0;
    const Decimal d = decimalOf(std::fabs(value));
    // The digits kept: those down to 10^-decimals.
    const int kept = d.exponent + 1 + std::max(decimals, 0);
    if (kept < 0)
        return 0.0;
    std::string digits = d.digits.substr(0, std::size_t(std::min(kept, 15)));
    if (kept < 15 && d.digits[std::size_t(kept)] >= '5') {
        std::size_t at = digits.size();
        while (at > 0 && digits[at - 1] == '9')
            digits[--at] = '0';
        if (at == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[at - 1];
    }
    if (digits.empty())
        return 0.0;
    digits += 'e' + std::to_string(d.exponent + 1 - std::min(kept, 15));
    double rounded = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    return (value < 0 ? -rounded : rounded) + 0.0;
}

namespace {

void isnullFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const bool null = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    if (argc == 1)
        sqlite3_result_int(ctx, null ? 1 : 0);
    else
        sqlite3_result_value(ctx, null ? argv[1] : argv[0]);
}

// Picks a part of an ISO date ("YYYY-MM-DD[ HH:MM:SS]"); NULL for anything else.
void datePart(sqlite3_context* ctx, sqlite3_value* arg, int offset, int length)
{
    if (sqlite3_value_type(arg) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(arg));
    if (!text || std::strlen(text) < 10 || text[4] != '-' || text[7] != '-') {
        sqlite3_result_null(ctx);
        return;
    }
    char buffer[8] = {};
    std::memcpy(buffer, text + offset, length);
    sqlite3_result_int(ctx, std::atoi(buffer));
}

void yearFunc(sqlite3_context* ctx, int, sqlite3_value** argv) { datePart(ctx, argv[0], 0, 4); }
void monthFunc(sqlite3_context* ctx, int, sqlite3_value** argv) { datePart(ctx, argv[0], 5, 2); }
void dayFunc(sqlite3_context* ctx, int, sqlite3_value** argv) { datePart(ctx, argv[0], 8, 2); }

void roundFunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    sqlite3_result_double(ctx, roundHalfAway(sqlite3_value_double(argv[0]), decimals));
}

} // namespace

void registerSqlFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "isnull", 1, flags, nullptr, isnullFunc, nullptr, nullptr);
    sqlite3_create_function(db, "isnull", 2, flags, nullptr, isnullFunc, nullptr, nullptr);
    sqlite3_create_function(db, "year", 1, flags, nullptr, yearFunc, nullptr, nullptr);
    sqlite3_create_function(db, "month", 1, flags, nullptr, monthFunc, nullptr, nullptr);
    sqlite3_create_function(db, "day", 1, flags, nullptr, dayFunc, nullptr, nullptr);
    sqlite3_create_function(db, "round", 1, flags, nullptr, roundFunc, nullptr, nullptr);
    sqlite3_create_function(db, "round", 2, flags, nullptr, roundFunc, nullptr, nullptr);
}

QString quoteIsNullCalls(const QString& sql)
{
    static const QRegularExpression call(QStringLiteral("\\bisnull\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int start = 0;
    // Rewrites only the stretches outside '...' and "..." literals.
    auto flush = [&](int end) {
        QString part = sql.mid(start, end - start);
        part.replace(call, QStringLiteral("\"isnull\"("));
        out += part;
    };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (quote.isNull() && (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))) {
            flush(i);
            quote = ch;
            start = i;
        } else if (!quote.isNull() && ch == quote) {
            out += sql.mid(start, i - start + 1);
            quote = QChar();
            start = i + 1;
        }
    }
    if (quote.isNull())
        flush(int(sql.size()));
    else
        out += sql.mid(start);
    return out;
}

} // namespace db
