/*
 * Registers one factory per pay action with the main window; each factory runs when its action is
 * invoked and returns the widget to show. Pay levels open in manage mode as a modal dialog under
 * the given parent. The others are child windows created without a parent. All of them work on the
 * main window's database.
 */
#include "pay/ui/PayWindows.h"

#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"
#include "pay/ui/TfrmExamAccTem.h"
#include "pay/ui/TfrmExamEmpSet.h"
#include "pay/ui/TfrmExamPayMag.h"
#include "app/Session.h"
#include "pay/ui/TfrmATSel.h"
#include "pay/ui/TfrmPostClass.h"

namespace zelta::pay {

void registerPayWindows() {
    using app::TfrmMain;
    using app::WindowKind;
    TfrmMain::registerAction(app::action::PostClass, WindowKind::Modal, [](QWidget* parent) {
        return new TfrmPostClass(TfrmMain::instance()->database(), TfrmPostClass::Mode::Manage,
                                 parent);
    });
    TfrmMain::registerAction(app::action::ExamAccTem, WindowKind::Child, [](QWidget*) {
        return new TfrmExamAccTem(TfrmMain::instance()->database());
    });
    TfrmMain::registerAction(app::action::ExamEmpSet, WindowKind::Child, [](QWidget*) {
        return new TfrmExamEmpSet(TfrmMain::instance()->database());
    });
    // The pay window is never shown without a current account set.
    TfrmMain::registerAction(app::action::ExamPayMag, WindowKind::Child, [](QWidget*) -> QWidget* {
        db::Database& db = TfrmMain::instance()->database();
        // The account set is asked for before the pay window is built; a cancelled choice returns
        // nullptr and builds no window.
        const auto set = ChooseAccountSet(db, TfrmMain::instance());
        if (!set) return nullptr;
        auto* w = new TfrmExamPayMag(db, app::Session::currentUserId(),
                                     app::Session::currentDataScope());
        w->setAccountSet(*set);
        return w;
    });
}

}  // namespace zelta::pay
