/*
 * Builds an employee's pay slips from one query over his pay rows, with the run and set names
 * joined in. A PayTotals per slip gathers the slip's lines as they arrive. A second pass then
 * replaces each line's amount with what those totals give for its type.
 */
#include "pay/OwnPaySlips.h"

#include "pay/PaySheet.h"

namespace zelta::pay {

std::vector<PaySlip> LoadOwnPaySlips(db::Database& db, qint64 eId) {
    std::vector<PaySlip> slips;
    std::vector<PayTotals> totals;
    for (const auto& r : db.select(
             QStringLiteral("select d.EPN_ID,n.EIF_Name,d.EAT_ID,a.EAT_Name,d.EEPD_EAIName,d.EEPD_EAIType,d.EEPD_Pay "
                            "from ExamEmpPayData d join ExamPayName n on n.EPN_ID=d.EPN_ID "
                            "left join ExamAccTem a on a.EAT_ID=d.EAT_ID where d.E_ID=? "
                            "order by d.EPN_ID desc,d.EAT_ID,d.EAI_ID desc,d.EEPD_ID"),
             {eId})) {
        const qint64 run = r.id(QStringLiteral("EPN_ID")), set = r.id(QStringLiteral("EAT_ID"));
        // The query orders by run and then by set, so each pair's rows arrive together and a
        // change of either one starts a new slip.
        if (slips.empty() || slips.back().payRunId != run || slips.back().accountSetId != set) {
            slips.push_back({run, r.text(QStringLiteral("EIF_Name")), set, r.text(QStringLiteral("EAT_Name")), {}});
            totals.emplace_back();
        }
        PaySlipLine line{r.text(QStringLiteral("EEPD_EAIName")), r.integer(QStringLiteral("EEPD_EAIType")),
                         r.money(QStringLiteral("EEPD_Pay"))};
        totals.back().add(line.type, line.amount);
        slips.back().lines.push_back(std::move(line));
    }
    // slips and totals grow in step, so index i pairs each slip with its own totals.
    for (size_t i = 0; i < slips.size(); ++i)
        for (auto& line : slips[i].lines) line.amount = totals[i].amountFor(line.type, line.amount);
    return slips;
}

}  // namespace zelta::pay
