#pragma once

#include "platform/component/Component.h"

#include <QString>

// The public class of the library of money owed (library PelvanOwed), offered while the set
// keeps all its kinds: the opening balances, 收款单 and 付款单, and the reports of what customers
// owe and what is owed to suppliers. The main window names the side, then opens a window.
class IclsOwed : public component::Component {
public:
    static constexpr const char* ClassId = "PelvanOwed.clsOwed";
    static constexpr const char* OwedCode = "PELVAN-OWED-WINDOWS-5E19";

    enum class Window { Openings, Payment, PaymentList, Statement, Summary, Ageing };

    // 1 customers (应收), 2 suppliers (应付); any other leaves open() doing nothing.
    virtual void setSide(int side) = 0;
    // Opens the window modally and returns when it closes.
    virtual bool open(Window window, const QString& strSerialNo) = 0;
};
