#pragma once

#include "modules/report/ReportResultWindow.h"

// A result window printed as its grid stands, through the plain preview with the page
// settings kept under its print id, instead of through a report template.
class PlainPrintResult : public ReportResultWindow {
    Q_OBJECT
public:
    PlainPrintResult(const ReportWindowSetup& setup, QWidget* parent);

    void preview() override;
    void print() override;
};
