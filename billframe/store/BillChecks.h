#pragma once

#include "billframe/store/BillRefusal.h"

#include <optional>

class BillLayout;
struct BillData;

// The checks a bill passes before it is written, each giving the operator's message.
namespace billchecks {

// Every bill line needs a quantity that is not 0.
std::optional<BillRefusal> requiredCells(const BillLayout& layout, const BillData& bill);
// Required head fields (may-be-empty flag "0"), lookup fields first, in index order.
std::optional<BillRefusal> requiredHeader(const BillLayout& layout, const BillData& bill);
std::optional<BillRefusal> hasLines(const BillData& bill);
// With typed numbers the number box must not be empty.
std::optional<BillRefusal> numberGiven(const BillData& bill, bool typedNumbers);
// A transfer's head names two warehouses (fstockid1, fstockid2); they must differ.
std::optional<BillRefusal> distinctWarehouses(const BillLayout& layout, const BillData& bill);

} // namespace billchecks
