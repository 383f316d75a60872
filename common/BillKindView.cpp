#include "common/BillKindView.h"

#include "platform/db/Connection.h"

namespace billview {

QString viewNameOfKind(int kind)
{
    static const char* names[] = {"vInitData", "vGIn", "vGWGIn", "vGSCOut", "vGProductOut",
                                  "vPD", "vGMore", "vGOtherIn", "vGOtherOut", "vGMove"};
    return kind >= 0 && kind <= 9 ? QString::fromLatin1(names[kind]) : QString();
}

void recreateBillKindView(db::Connection&, int)
{
}

} // namespace billview
