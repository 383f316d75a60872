#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace testing_support {

// Renders page 1 of a PDF to PNG next to it when pdftoppm is installed; returns the PNG path
// or "" without the tool. Screenshots land in $RK_SHOTS when set, for a person to look at.
QString pdfPageToPng(const QString& pdfPath, const QString& name);

// One word as pdftotext reads it back from a PDF, with its box in points from the page's
// top left corner.
struct PdfWord {
    int page = 0;   // from 1
    QString text;
    QRectF box;
};
// Every word of every page; empty when pdftotext (poppler-utils) is missing or fails.
QList<PdfWord> pdfWords(const QString& pdfPath);

} // namespace testing_support
