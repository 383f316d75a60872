#pragma once

#include "modules/setup/BasicDataImport.h"

#include <ostream>

// A failed comparison of an import's refused or noted rows prints each row and its reason,
// where gtest would print their bytes.
inline void PrintTo(const BasicDataImport::RowError& error, std::ostream* out)
{
    *out << "row " << error.row << ": " << error.reason.toStdString();
}
