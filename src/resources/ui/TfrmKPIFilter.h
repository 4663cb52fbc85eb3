#pragma once

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zelta::resources {

// The filter of the KPI list ("指标过滤") or of the template list ("模板过滤"): filter on,
// by name, and public (KPIs) or usable (templates) rows only.
class TfrmKPIFilter : public QDialog {
    Q_OBJECT

  public:
    enum class Kind { Kpi, Template };

    explicit TfrmKPIFilter(Kind kind, QWidget* parent = nullptr);

    QCheckBox* onBox() const { return on_; }
    QCheckBox* byNameBox() const { return byName_; }
    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* flagBox() const { return flag_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // After "确 定": the choices, checked.
    bool isOn() const;
    bool isByName() const;
    QString name() const;
    bool flagOnly() const;

  private:
    void OKCmdClick();

    Kind kind_;
    QCheckBox* on_;
    QCheckBox* byName_;
    QLineEdit* name_;
    QCheckBox* flag_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace zelta::resources
