#pragma once

#include "db/Database.h"
#include "widgets/ScaleViewer.h"

namespace zelta::widgets {

// The scale descriptions of a KPI (ContentConsult), read-only.
class TfrmCCShow : public ScaleViewer {
    Q_OBJECT

  public:
    TfrmCCShow(db::Database& db, qint64 ecId, QWidget* parent = nullptr);
};

// Opens the viewer modally and destroys it when it closes.
void ShowKPIScales(db::Database& db, qint64 ecId, QWidget* parent = nullptr);

}  // namespace zelta::widgets
