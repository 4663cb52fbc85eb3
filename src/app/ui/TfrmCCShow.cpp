/*
 * A ScaleViewer filled from ListKpiScales for one ecId; ShowKPIScales builds one on the stack and
 * runs it modally until it is closed.
 */
#include "app/ui/TfrmCCShow.h"

namespace zelta::app {

TfrmCCShow::TfrmCCShow(db::Database& db, qint64 ecId, QWidget* parent)
    : ScaleViewer(ListKpiScales(db, ecId), parent) {}

void ShowKPIScales(db::Database& db, qint64 ecId, QWidget* parent) {
    TfrmCCShow viewer(db, ecId, parent);
    viewer.exec();
}

}  // namespace zelta::app
