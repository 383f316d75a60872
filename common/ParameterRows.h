#pragma once

// The rows of tblSystemInfo that hold the set's parameters the program's work goes by, by their
// ids: the log-in reads them into the session, from which the program's saves, closes and the
// like take them, and a server set's functions read the same rows (api.parameter).
namespace parameterrows {

constexpr int StartYear = 1;
constexpr int StartPeriod = 2;
constexpr int CurrentYear = 4;
constexpr int CurrentPeriod = 5;
// 单据编号可以修改: the operator types the bill's number.
constexpr int TypedNumbers = 7;
// 初始化完成: the initial stock is closed.
constexpr int InitialStockDone = 14;
// 是否自动填加断号: freed numbers are taken again.
constexpr int ReuseFreedNumbers = 19;
// 允许负库存, stored inverted: 1 refuses stock below zero.
constexpr int NoNegativeStock = 42;
// 启用多仓库与全部单据: the default warehouse, 0 or none while off.
constexpr int DefaultWarehouse = 47;
// 信用额度控制: '1' refuses a sale past a customer's credit limit, else it warns.
constexpr int CreditControl = 60;
// A demonstration set, whose bills' dates move with the calendar.
constexpr int Demonstration = 100;

} // namespace parameterrows
