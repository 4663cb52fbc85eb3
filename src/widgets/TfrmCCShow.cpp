/*
 * Reads the scale rows of the KPI ecId through ListKpiScales and shows them in ScaleViewer.
 * ShowKPIScales runs it modally on the stack.
 */
#include "widgets/TfrmCCShow.h"

namespace zelta::widgets {

TfrmCCShow::TfrmCCShow(db::Database& db, qint64 ecId, QWidget* parent)
    : ScaleViewer(app::ListKpiScales(db, ecId), parent) {}

void ShowKPIScales(db::Database& db, qint64 ecId, QWidget* parent) {
    TfrmCCShow viewer(db, ecId, parent);
    viewer.exec();
}

}  // namespace zelta::widgets
