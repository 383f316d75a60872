#pragma once

// What the journal does to the chosen bills.
enum class BillAction { Check, Uncheck, Cancel, Uncancel, Delete };
