/*
 * A ScaleViewer filled from ListItemScales for one edId; ShowItemScales builds one on the stack
 * and runs it modally until it is closed.
 */
#include "app/ui/TfrmEDCShow.h"

namespace zelta::app {

TfrmEDCShow::TfrmEDCShow(db::Database& db, qint64 edId, QWidget* parent)
    : ScaleViewer(ListItemScales(db, edId), parent) {}

void ShowItemScales(db::Database& db, qint64 edId, QWidget* parent) {
    TfrmEDCShow viewer(db, edId, parent);
    viewer.exec();
}

}  // namespace zelta::app
