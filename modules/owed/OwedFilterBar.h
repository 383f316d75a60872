#pragma once

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace owedfilter {

// Ends a report window's filter bar with 查询(&Q), which runs `query`; the bar is worked from
// the keyboard as a query dialog is, Enter in its last box querying.
QPushButton* addQueryButton(QHBoxLayout& bar, QDialog* window, std::function<void()> query);

} // namespace owedfilter
