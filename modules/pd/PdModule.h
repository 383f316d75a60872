#pragma once

struct BillModuleState;
struct BillProfile;

// The stock-count module: count bills (kind 5) whose signed lines add gains and take losses
// at the stock unit cost.
namespace pdmodule {

const BillProfile& profile();
// The one state of this library, shared by every clsPD object and window; it outlives them.
BillModuleState& state();

} // namespace pdmodule
