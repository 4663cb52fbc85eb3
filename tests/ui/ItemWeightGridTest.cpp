// The weight grid that the template designer and the table designers share: what it takes as
// a weight, what its button and its double click do.
#include <QPushButton>
#include <QTableView>

#include "UiTestSupport.h"
#include "appraisal/ui/DesignItemModel.h"
#include "resources/ui/TemplateItemModel.h"
#include "widgets/TfrmShowMemo.h"

using namespace zelta;

namespace {

using ItemWeightGrid = test::UiTest;

// The loop runs setData on row 0 of the ColPoint column through the shared ItemWeightModel
// interface. For each case it checks three things: whether the text is taken, how many changed
// signals fire, and what EditRole reads back.
TEST_F(ItemWeightGrid, TakesTheWeightsOfItsListsKindAndRefusesOtherText) {
    resources::TemplateItemList lines;
    lines.addKPIs(
        {resources::Kpi{1, QStringLiteral("销售额")}, resources::Kpi{2, QStringLiteral("回款率")}});
    resources::TemplateItemModel templateModel(&lines);
    appraisal::DesignItemList items;
    items.replace({appraisal::DesignItem{0, 1, QStringLiteral("销售额"), 50},
                   appraisal::DesignItem{0, 2, QStringLiteral("回款率"), 50}});
    appraisal::DesignItemModel designModel(&items);

    struct Case {
        widgets::ItemWeightModel* model;
        // Latin-1 text handed to setData as a QString, as if typed into the cell.
        const char* typed;
        // Expected return of setData; true must also mean exactly one changed signal.
        bool taken;
        // Expected weight read back afterwards, compared as a double so the whole 30 and the
        // decimal 12.5 check alike.
        QVariant shown;
    };
    // A template's weights are whole numbers; a table's may be decimals. A refused text leaves
    // the weight as it was.
    for (const Case& c :
         {Case{&templateModel, "30", true, 30}, Case{&templateModel, "12.5", false, 30},
          Case{&templateModel, "abc", false, 30}, Case{&designModel, "12.5", true, 12.5},
          Case{&designModel, "", false, 12.5}}) {
        // The cases run in order on the same two models, so a refused case expects the value left
        // by the previous taken case. The template stays at 30 after "12.5" and "abc", and the
        // design model keeps 12.5 after the empty text.
        int changes = 0;
        QObject::connect(c.model, &widgets::ItemWeightModel::changed, [&changes] { ++changes; });
        const QModelIndex at = c.model->index(0, widgets::ItemWeightModel::ColPoint);
        EXPECT_EQ(c.model->setData(at, QString::fromLatin1(c.typed), Qt::EditRole), c.taken)
            << c.typed;
        EXPECT_EQ(changes, c.taken ? 1 : 0) << c.typed;
        EXPECT_EQ(c.model->data(at, Qt::EditRole).toDouble(), c.shown.toDouble()) << c.typed;
        // Drops every receiver of changed on this model, so a later case never reaches a lambda
        // that holds a reference to an earlier iteration's counter.
        QObject::disconnect(c.model, &widgets::ItemWeightModel::changed, nullptr, nullptr);
    }
    // Only the weight is edited in place.
    EXPECT_FALSE(designModel.setData(designModel.index(0, widgets::ItemWeightModel::ColName),
                                     QStringLiteral("改名"), Qt::EditRole));
    // The refused rename must leave the underlying list untouched, not just the view.
    EXPECT_EQ(items.items()[0].content, QStringLiteral("销售额"));
    // The scales column header depends on the model kind; the two models return different texts
    // for the same column.
    EXPECT_EQ(designModel.headerData(widgets::ItemWeightModel::ColScales, Qt::Horizontal,
                                     Qt::DisplayRole),
              QStringLiteral("标度设计"));
    EXPECT_EQ(templateModel.headerData(widgets::ItemWeightModel::ColScales, Qt::Horizontal,
                                       Qt::DisplayRole),
              QStringLiteral("标度查看"));
}

// newItemWeightGrid wires a click on the scales column to the given callback with the row, and a
// double click on the name to a read-only memo showing the full item text.
TEST_F(ItemWeightGrid, ButtonRunsTheScalesOfItsRowAndDoubleClickShowsTheWholeText) {
    appraisal::DesignItemList items;
    const QString longText = QStringLiteral("销售额完成率\n（含回款）");
    items.replace({appraisal::DesignItem{0, 1, QStringLiteral("回款率"), 40},
                   appraisal::DesignItem{0, 2, longText, 60}});
    appraisal::DesignItemModel model(&items);
    QWidget window;
    std::vector<int> scalesOf;
    QTableView* grid = widgets::newItemWeightGrid(
        &model, [&scalesOf](int row) { scalesOf.push_back(row); }, &window);

    // A click on the scales column of row 1 must reach the callback with 1, while the click on the
    // weight column must not.
    emit grid->clicked(model.index(1, widgets::ItemWeightModel::ColScales));
    emit grid->clicked(model.index(1, widgets::ItemWeightModel::ColPoint));
    EXPECT_EQ(scalesOf, std::vector<int>{1});

    QString heading, text;
    bool readOnly = false;
    // The handler is registered before the double click that opens the modal memo. reject closes
    // the memo so the emit returns, and a hidden save button is taken as read-only.
    test::onModal<widgets::TfrmShowMemo>([&](widgets::TfrmShowMemo* m) {
        heading = m->windowTitle();
        text = m->text();
        readOnly = !m->saveButton()->isVisible();
        m->reject();
    });
    emit grid->doubleClicked(model.index(1, widgets::ItemWeightModel::ColName));
    EXPECT_EQ(heading, QStringLiteral("考核指标"));
    // The whole text reaches the memo unchanged, newline included.
    EXPECT_EQ(text, longText);
    EXPECT_TRUE(readOnly);
}

}  // namespace
