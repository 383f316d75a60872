#pragma once

#include "common/interfaces/IclsOwed.h"
#include "common/owed/OwedKinds.h"

// The public class of the library of money owed: creating it refreshes the report windows'
// session values; open() shows the named window of the side set before, modally.
class clsOwed : public IclsOwed {
public:
    clsOwed();

    void setSide(int side) override { m_side = side; }
    bool open(Window window, const QString& strSerialNo) override;

private:
    int m_side = 0;
};
