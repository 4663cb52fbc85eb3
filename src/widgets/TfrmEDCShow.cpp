/*
 * Reads the scale rows of the item edId through ListItemScales and shows them in ScaleViewer.
 * ShowItemScales runs it modally on the stack.
 */
#include "widgets/TfrmEDCShow.h"

namespace zelta::widgets {

TfrmEDCShow::TfrmEDCShow(db::Database& db, qint64 edId, QWidget* parent)
    : ScaleViewer(app::ListItemScales(db, edId), parent) {}

void ShowItemScales(db::Database& db, qint64 edId, QWidget* parent) {
    TfrmEDCShow viewer(db, edId, parent);
    viewer.exec();
}

}  // namespace zelta::widgets
