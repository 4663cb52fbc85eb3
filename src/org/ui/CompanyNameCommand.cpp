#include "org/ui/CompanyNameCommand.h"

#include <QObject>

#include "app/ui/Prompter.h"
#include "org/OrgDetails.h"
#include "org/ui/OrgUi.h"

namespace zelta::org {

void RunCompanyNameCommand(db::Database& db) {
    QString current;
    if (!guarded([&] { current = ReadCompanyName(db); })) return;
    const QString name = app::InputText(QObject::tr("单位/公司名称"), QObject::tr("单位/公司名称："), current);
    guarded([&] { SetCompanyName(db, current, name); });
}

}  // namespace zelta::org
