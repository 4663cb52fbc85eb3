#pragma once

#include <QTableView>

namespace zelta::widgets {

// A read-only grid whose first columns stay in place while the others scroll sideways: a
// second view showing only those columns lies over the left edge, sharing the model and the
// selection.
class FrozenTableView : public QTableView {
    Q_OBJECT

  public:
    explicit FrozenTableView(int frozenColumns, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QTableView* frozenView() const { return frozen_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

  private:
    void layoutFrozen();
    void syncColumns();
    int frozenWidth() const;

    int count_;
    QTableView* frozen_ = nullptr;
};

}  // namespace zelta::widgets
