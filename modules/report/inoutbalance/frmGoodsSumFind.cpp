/*
 * Sets up an empty dialog with a name, title and fixed size.
 */
#include "modules/report/inoutbalance/frmGoodsSumFind.h"

frmGoodsSumFind::frmGoodsSumFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsSumFind"));
    setWindowTitle(QStringLiteral("收发汇总表"));
    setFixedSize(316, 216);
}
