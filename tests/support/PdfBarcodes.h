#pragma once

#include <QList>
#include <QStringList>

namespace testing_support {

// The barcodes a decoder no one here wrote reads off a PDF of labels: every page rasterized at
// `dpi` by pdftoppm, cut into `columns` × `rows` equal cells, and each cell read by zbarimg
// on its own (zbarimg names equal symbols of one picture once). Per page, one text per cell,
// row by row: what the cell gave ("" for nothing; several joined by "|"). Fails the test (and
// gives no pages) when either tool is missing or fails.
QList<QStringList> barcodesInPdf(const QString& pdfPath, int columns = 1, int rows = 1, int dpi = 300);

} // namespace testing_support
