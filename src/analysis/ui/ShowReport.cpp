/*
 * Builds and previews the printable report of each statistics window. Each overload reads the
 * company name, picks the employee or the unit layout by the window's concrete type, fills it from
 * the window's current result and its titles, and hands the layout's data to the preview. The
 * layout lives on as a child of the window, so a later request refills the same object instead of
 * making a new one.
 */
#include "analysis/ui/ShowReport.h"

#include <QLineEdit>

#include "analysis/ui/AnalysisParts.h"
#include "analysis/ui/ReportLayouts.h"
#include "analysis/ui/TQR_frmPreview.h"
#include "analysis/ui/TQ_frmEmpCase.h"
#include "analysis/ui/TQ_frmEmpCompare.h"
#include "analysis/ui/TQ_frmEmpCount.h"
#include "analysis/ui/TQ_frmOgnCase.h"
#include "analysis/ui/TQ_frmOgnCompare.h"
#include "analysis/ui/TQ_frmOgnCount.h"
#include "app/UserContext.h"
#include "org/OrgDetails.h"
#include "widgets/PathTreeView.h"

namespace zelta::analysis {

namespace {

template <class Layout>
Layout& layoutOf(QObject& window) {
    // Only a direct child counts. On the first request there is none, so a new layout is made with
    // the window as its parent, which also makes the window responsible for deleting it.
    auto* layout = window.findChild<Layout*>(QString(), Qt::FindDirectChildrenOnly);
    return layout ? *layout : *new Layout(&window);
}

// Gives an empty string when the window has no tree or nothing is selected in it, so the report
// title is blank rather than the call failing.
QString nodeName(const widgets::PathTreeView* tree) {
    const auto node = tree ? tree->currentNode() : std::nullopt;
    return node ? node->text : QString();
}

}  // namespace

void ShowReport(CompareWindow& window, db::Database& db) {
    const QString company = org::ReadCompanyName(db);
    const QString node = nodeName(window.tree());
    // Any compare window that is not the employee one gets the unit layout.
    if (qobject_cast<TQ_frmEmpCompare*>(&window)) {
        auto& layout = layoutOf<TQR_frmEmpCompare>(window);
        layout.fill(window.result(), node, company);
        TQR_frmPreview::preview(layout.data());
    } else {
        auto& layout = layoutOf<TQR_frmOgnCompare>(window);
        layout.fill(window.result(), node, company);
        TQR_frmPreview::preview(layout.data());
    }
}

void ShowReport(CountWindow& window, db::Database& db) {
    const QString company = org::ReadCompanyName(db);
    if (qobject_cast<TQ_frmEmpCount*>(&window)) {
        auto& layout = layoutOf<TQR_frmEmpCount>(window);
        // The employee count report takes its title from the employee name box, not from a tree
        // node.
        layout.fill(window.result(), window.employeeEdit()->text(), company);
        TQR_frmPreview::preview(layout.data());
    } else {
        auto& layout = layoutOf<TQR_frmOgnCount>(window);
        layout.fill(window.result(), nodeName(window.tree()), company);
        TQR_frmPreview::preview(layout.data());
    }
}

void ShowReport(CaseWindow& window, db::Database& db) {
    const QString company = org::ReadCompanyName(db);
    const QString node = nodeName(window.tree());
    const auto project = selectedProject(window.projectList());
    // With no project selected, the report gets an empty project name; `second` of the selected
    // pair is the name shown.
    const QString projectName = project ? project->second : QString();
    if (qobject_cast<TQ_frmEmpCase*>(&window)) {
        auto& layout = layoutOf<TQR_frmEmpCase>(window);
        layout.fill(window.result(), node, projectName, company);
        TQR_frmPreview::preview(layout.data());
    } else {
        auto& layout = layoutOf<TQR_frmOgnCase>(window);
        layout.fill(window.result(), node, projectName, company);
        TQR_frmPreview::preview(layout.data());
    }
}

}  // namespace zelta::analysis
