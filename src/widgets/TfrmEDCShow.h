#pragma once

#include "db/Database.h"
#include "widgets/ScaleViewer.h"

namespace zelta::widgets {

// The scale descriptions of an appraisal table item (ExamDataConsult), read-only.
class TfrmEDCShow : public ScaleViewer {
    Q_OBJECT

  public:
    TfrmEDCShow(db::Database& db, qint64 edId, QWidget* parent = nullptr);
};

// Opens the viewer modally and destroys it when it closes.
void ShowItemScales(db::Database& db, qint64 edId, QWidget* parent = nullptr);

}  // namespace zelta::widgets
