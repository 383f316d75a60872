#pragma once

struct BillModuleState;
struct BillProfile;

// The inbound module: purchase inbound bills (kind 1).
namespace inmodule {

const BillProfile& profile();
// The one state of this library, shared by every clsCGIn object and window; it outlives them.
BillModuleState& state();

} // namespace inmodule
