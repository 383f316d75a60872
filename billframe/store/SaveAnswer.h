#pragma once

// What a server set's functions answer about a bill's save (api.save_bill, api.change_bill):
// saved, or why not.
namespace saveanswer {

enum Answer {
    NoSuchBill = -1,
    Saved = 0,
    Checked = 1,
    Cancelled = 2,
    ClosedPeriod = 3,
    NegativeRefused = 4,
    NegativeAsked = 5,
    NumberTaken = 6,
    NumberRepeats = 7,
};

} // namespace saveanswer
