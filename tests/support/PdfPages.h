#pragma once

#include <QString>

namespace testing_support {

// Renders page 1 of a PDF to PNG next to it when pdftoppm is installed; returns the PNG path
// or "" without the tool. Screenshots land in $RK_SHOTS when set, for a person to look at.
QString pdfPageToPng(const QString& pdfPath, const QString& name);

} // namespace testing_support
