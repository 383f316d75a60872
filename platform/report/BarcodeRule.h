#pragma once

#include <QString>

namespace rk {

// Which symbol a barcode text prints as. Eight, twelve or thirteen digits are an EAN-8, a UPC-A
// or an EAN-13 whose last digit checks the others; any other text is Code 128, which carries
// printable ASCII only.
class BarcodeRule {
public:
    enum class Symbology { Ean8, UpcA, Ean13, Code128 };

    static Symbology symbologyOf(const QString& text);
    static QString symbologyName(Symbology symbology);
    // The check digit the digits before the last call for (EAN and UPC weigh them 3 and 1 from
    // the right); -1 for Code 128 text.
    static int expectedCheckDigit(const QString& text);
    // What is wrong with `text` as a barcode, in words for the operator; empty when nothing.
    static QString problem(const QString& text);
};

} // namespace rk
