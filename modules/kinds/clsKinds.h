#pragma once

#include "common/interfaces/IclsKinds.h"

struct BillModuleState;

// The public class of the library of all kinds: creating it refreshes every kind's module from
// the session; each entry member opens the named kind's editor or query and returns when it
// closes.
class clsKinds : public IclsKinds {
public:
    clsKinds();

    void setKind(int kind) override { m_kind = kind; }
    int kind() const { return m_kind; }
    bool newInfo(const QString& strSerialNo) override;
    bool findInfo(const QString& strSerialNo) override;

private:
    // The state of the named kind, or nullptr where the call is not for this class.
    BillModuleState* stateFor(const QString& strSerialNo, const char* code) const;

    int m_kind = 0;
};
