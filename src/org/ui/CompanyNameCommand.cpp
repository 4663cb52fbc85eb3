/*
 * Reads the current company name, asks for a new one with the current name filled in, and hands
 * both to SetCompanyName; a failed read ends the command before the prompt.
 */
#include "org/ui/CompanyNameCommand.h"

#include <QObject>

#include "org/OrgDetails.h"
#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::org {

void RunCompanyNameCommand(db::Database& db) {
    QString current;
    if (!widgets::guarded([&] { current = ReadCompanyName(db); })) return;
    const QString name =
        widgets::InputText(QObject::tr("单位/公司名称"), QObject::tr("单位/公司名称："), current);
    widgets::guarded([&] { SetCompanyName(db, current, name); });
}

}  // namespace zelta::org
