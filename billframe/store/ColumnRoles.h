#pragma once

#include <array>

// Where the columns with a meaning for the editor's logic are; 0 when the layout has none.
// When several columns have one role, the last in column order wins.
struct ColumnRoles {
    enum Role { ItemCode = 1, ItemName = 2, Model = 3, Unit = 4, Quantity = 5, Price = 6, Role7 = 7,
                Rate = 8, Amount = 9, Role10 = 10, Batch = 12, ItemFieldA = 1000, ItemFieldH = 1007 };

    int itemCode = 0;
    int itemName = 0;
    int model = 0;
    int unit = 0;
    int qty = 0;
    int price = 0;
    int role7 = 0;
    int rate = 0;
    int amount = 0;
    int role10 = 0;
    int batch = 0;
    std::array<int, 8> itemField{};   // the goods fields fA .. fH

    void record(int role, int col);
    static bool isNumericRole(int role) { return role >= Quantity && role <= Role10; }
};
