#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>

class QTableView;

namespace zelta::widgets {

// The lines of a template or of an appraisal table in their designers: the line's text, its
// weight (the only field edited in place) and a button column for its scale descriptions.
// A subclass reaches its list; the headings and the button's words come with it.
class ItemWeightModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColPoint, ColScales, ColumnCount };

    struct Texts {
        QString name;    // the text column's heading, also the heading of its memo viewer
        QString point;   // the weight column's heading
        QString scales;  // the button column's heading
        QString button;  // what the button says
        QString tip;     // the button's tip
    };

    // Call after the list changed outside the model (load, add, remove, template, save, cancel).
    void reset();

    // The whole text of a line, as a double click shows it.
    virtual QString itemText(int row) const = 0;
    const Texts& texts() const { return texts_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    void changed();  // a weight was edited or the list reset

  protected:
    ItemWeightModel(Texts texts, QObject* parent)
        : QAbstractTableModel(parent), texts_(std::move(texts)) {}

    virtual int itemCount() const = 0;
    virtual QVariant itemPoint(int row) const = 0;
    // Writes the weight typed into the list; false when `value` is no weight of the list's kind.
    virtual bool setItemPoint(int row, const QVariant& value) = 0;

  private:
    Texts texts_;
};

// The grid both designers show their lines in: whole rows, edited wherever the weight is typed,
// long texts wrapped in a stretched column. A click on the button column runs `onScales` with
// the row; a double click on the text shows it whole, read-only.
QTableView* newItemWeightGrid(ItemWeightModel* model, std::function<void(int row)> onScales,
                              QWidget* parent);

}  // namespace zelta::widgets
