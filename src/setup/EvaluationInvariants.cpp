/*
 * Cross-checks stored scores against the values the appraisal formulas give. Rows are read once
 * and compared in memory. Table rows are loaded into a per-table map. An item pass checks each
 * side's score range and points, and sums the main-evaluation points per table. A table pass
 * checks audited tables and groups every table by object for weighting. An object pass compares
 * finished objects with their weighted result. A final pass, driven by the score history, checks
 * each object's final score.
 */
#include "setup/EvaluationInvariants.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <vector>

#include "appraisal/EvaluationTables.h"
#include "appraisal/MainEvaluation.h"

namespace zelta::setup::invariants {

using appraisal::FormatScore;

namespace {

// Sums and points are stored as doubles; a difference below this is float noise.
bool same(double a, double b) {
    // The tolerance is absolute, so it is the same for scores near 0 and near 100.
    return std::fabs(a - b) < 1e-6;
}

// The stored columns of one ExamTable row, plus adminPoints, which the item pass accumulates from
// ED_AdminPoint before the table pass reads it.
struct TableFacts {
    qint64 eoId = 0;
    QString name;
    double total = 0;
    int power = 0;
    bool audited = false;
    double selfSum = 0, adminSum = 0, modify = 0, sum = 0;
    double adminPoints = 0;  // over its items
};

// The final score of every object: 0 with the veto, otherwise the main score plus the final
// correction, as the last computation or submission made it. A correction saved without being
// submitted leaves the score on an earlier correction, which the score history holds; a
// reopened object has 0.
void checkFinalScores(db::Database& db, QStringList& out) {
    // Both maps are filled before any object is judged: pastEdits holds every old and new
    // correction value recorded per object, in history order, and vetoed holds objects that have
    // any veto history row.
    QHash<qint64, std::vector<double>> pastEdits;
    QSet<qint64> vetoed;
    {
        QSqlQuery q = db.run(QStringLiteral("select EO_ID,SH_Field,SH_OldValue,SH_NewValue from ScoreHistory where "
                                            "SH_Field in ('EO_AdminEdit','EO_IfOneNo') order by SH_ID"));
        while (q.next()) {
            const qint64 eoId = q.value(0).toLongLong();
            if (q.value(1).toString() == QLatin1String("EO_IfOneNo")) {
                vetoed.insert(eoId);
                continue;
            }
            // Columns 2 and 3 are the old and new values; a null side, such as the old value of a
            // first edit, adds nothing.
            for (int c : {2, 3})
                if (!q.value(c).isNull()) pastEdits[eoId].push_back(q.value(c).toDouble());
        }
    }
    QSqlQuery q = db.run(QStringLiteral("select EO_ID,EO_EndFlag,EO_AdminSum,EO_AdminEdit,EO_IfOneNo,EO_Sum "
                                        "from ExamObject order by EO_ID"));
    while (q.next()) {
        const qint64 eoId = q.value(0).toLongLong();
        const bool finished = q.value(1).toLongLong() != 0;
        const double adminSum = q.value(2).toDouble();
        const double edit = q.value(3).toDouble();
        const bool veto = q.value(4).toLongLong() != 0;
        const double sum = q.value(5).toDouble();
        // The usual case passes here: no veto, main score 85 and correction 3 need a final score
        // of 88; with the veto, the final score must be 0.
        if (same(sum, veto ? 0.0 : adminSum + edit)) continue;
        // A zero final score is also accepted for an object not marked finished, or one whose veto
        // was ever recorded in the history.
        if (same(sum, 0) && (!finished || vetoed.contains(eoId))) continue;
        bool earlier = false;
        // Any earlier correction may explain the score. For example, with main 85 and history
        // values 2 then 3, a final score of 87 passes even though the current correction is 3.
        for (double e : pastEdits.value(eoId)) earlier = earlier || same(sum, adminSum + e);
        if (earlier) continue;
        out << QStringLiteral("考核对象 %1 的最终得分 %2 不等于主评分 %3 加最终修正 %4%5")
                   .arg(eoId)
                   .arg(FormatScore(sum), FormatScore(adminSum), FormatScore(edit),
                        veto ? QStringLiteral("（且已一票否决，应为 0）") : QString());
    }
}

}  // namespace

// Three passes over the tables, then the object and final-score checks. The item pass must finish
// before the table pass, because adminPoints is only complete then.
void checkEvaluation(db::Database& db, QStringList& out) {
    QHash<qint64, TableFacts> tables;
    {
        QSqlQuery q =
            db.run(QStringLiteral("select "
                                  "ET_ID,EO_ID,ET_Name,ET_NowTotal,ET_Power,ET_AdminFlag,ET_"
                                  "SelfSum,ET_AdminSum,ET_Modify,ET_Sum "
                                  "from ExamTable order by ET_ID"));
        while (q.next()) {
            TableFacts t;
            t.eoId = q.value(1).toLongLong();
            t.name = q.value(2).toString();
            t.total = q.value(3).toDouble();
            t.power = q.value(4).toInt();
            t.audited = q.value(5).toLongLong() != 0;
            t.selfSum = q.value(6).toDouble();
            t.adminSum = q.value(7).toDouble();
            t.modify = q.value(8).toDouble();
            t.sum = q.value(9).toDouble();
            tables.insert(q.value(0).toLongLong(), t);
        }
    }
    {
        QSqlQuery q = db.run(QStringLiteral(
            "select ED_ID,ET_ID,ED_Point,ED_SelfRight,ED_SelfPoint,ED_AdminRight,ED_AdminPoint "
            "from ExamData "
            "order by ED_ID"));
        while (q.next()) {
            const qint64 edId = q.value(0).toLongLong();
            const auto t = tables.find(q.value(1).toLongLong());
            // An item whose ET_ID has no table row is skipped, so its points count toward no
            // table.
            if (t == tables.end())
                continue;  // items of deleted tables stay behind; nothing reads them
            const double weight = q.value(2).toDouble();
            // The numbers are query column indexes: 3 and 4 are the self-evaluation score and
            // points, 5 and 6 the main evaluation's.
            const struct {
                const char* side;
                int right, point;
            } sides[] = {{"自评", 3, 4}, {"主评", 5, 6}};
            for (const auto& s : sides) {
                const QVariant right = q.value(s.right);
                const double points = q.value(s.point).toDouble();
                // A null score means that side has not scored the item, so neither its range nor
                // its points are checked.
                if (!right.isNull()) {
                    const double score = right.toDouble();
                    if (!appraisal::ScoreInRange(score, t->total))
                        out << QStringLiteral("考核表 %1「%2」指标 %3 的%4打分 %5 超出 0 到 %6")
                                   .arg(q.value(1).toLongLong())
                                   .arg(t->name)
                                   .arg(edId)
                                   .arg(QLatin1String(s.side), FormatScore(score),
                                        FormatScore(t->total));
                    else if (!same(points, appraisal::ItemPoints(weight, score)))
                        out << QStringLiteral(
                                   "考核表 %1「%2」指标 %3 的%4得分 %5 不等于权重 %6 × 打分 %7 "
                                   "的舍入值 %8")
                                   .arg(q.value(1).toLongLong())
                                   .arg(t->name)
                                   .arg(edId)
                                   .arg(QLatin1String(s.side), FormatScore(points),
                                        FormatScore(weight), FormatScore(score),
                                        FormatScore(appraisal::ItemPoints(weight, score)));
                }
            }
            t->adminPoints += q.value(6).toDouble();
        }
    }

    // byObject collects each object's tables for weighting, and allAudited ANDs the audited flags
    // of those tables.
    QHash<qint64, std::vector<appraisal::WeightedTable>> byObject;
    QHash<qint64, bool> allAudited;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const TableFacts& t = it.value();
        // Sums of an unaudited table may still be in progress, so only audited tables have their
        // sums checked.
        if (t.audited) {
            if (!same(t.adminSum, t.adminPoints))
                out << QStringLiteral(
                           "考核表 %1「%2」已审核，主评得分 %3 不等于指标主评得分之和 %4")
                           .arg(it.key())
                           .arg(t.name, FormatScore(t.adminSum), FormatScore(t.adminPoints));
            if (!same(t.sum, t.adminSum + t.modify))
                out << QStringLiteral(
                           "考核表 %1「%2」已审核，最终得分 %3 不等于主评得分 %4 加修正分数 %5")
                           .arg(it.key())
                           .arg(t.name, FormatScore(t.sum), FormatScore(t.adminSum),
                                FormatScore(t.modify));
        }
        // Every table is added, audited or not. Finished objects with an unaudited table are
        // stopped by the allAudited check before weighting.
        byObject[t.eoId].push_back({t.power, t.selfSum, t.sum});
        auto a = allAudited.find(t.eoId);
        if (a == allAudited.end())
            allAudited.insert(t.eoId, t.audited);
        else
            *a = *a && t.audited;
    }

    // Only objects with EO_EndFlag set are weighed.
    QSqlQuery q =
        db.run(QStringLiteral("select EO_ID,EO_NowPower,EO_SelfSum,EO_AdminSum from ExamObject "
                              "where EO_EndFlag<>0 order by EO_ID"));
    while (q.next()) {
        const qint64 eoId = q.value(0).toLongLong();
        // An object with no tables defaults to true here, so it goes on to the weighting with an
        // empty list.
        if (!allAudited.value(eoId, true)) {
            out << QStringLiteral("考核对象 %1 标为考核完毕，但还有未审核的考核表").arg(eoId);
            continue;
        }
        const auto scores = appraisal::WeighObjectScores(byObject.value(eoId), q.value(1).toInt());
        // When WeighObjectScores gives no result, the object's self and main sums are not
        // compared.
        if (!scores) continue;
        const double selfSum = q.value(2).toDouble();
        const double adminSum = q.value(3).toDouble();
        if (!same(selfSum, scores->selfSum))
            out << QStringLiteral("考核对象 %1 的最终自评分 %2 与其考核表的加权结果 %3 不符")
                       .arg(eoId)
                       .arg(FormatScore(selfSum), FormatScore(scores->selfSum));
        if (!same(adminSum, scores->adminSum))
            out << QStringLiteral("考核对象 %1 的最终主评分 %2 与其考核表的加权结果 %3 不符")
                       .arg(eoId)
                       .arg(FormatScore(adminSum), FormatScore(scores->adminSum));
    }
    // The final-score check covers every object, finished or not, and adds its lines after the
    // weighting lines.
    checkFinalScores(db, out);
}

}  // namespace zelta::setup::invariants
