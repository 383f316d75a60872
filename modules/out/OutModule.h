#pragma once

struct BillModuleState;
struct BillProfile;

// The outbound module: production requisitions (kind 3), priced at the stock unit cost and
// checked for stock going below zero when saved.
namespace outmodule {

const BillProfile& profile();
// The one state of this library, shared by every clsSCOut object and window; it outlives them.
BillModuleState& state();

} // namespace outmodule
