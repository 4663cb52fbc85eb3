/*
 * Manages appraisal projects, the ExamItemFlow rows, through their life: create and edit, soft
 * delete, copy a project with its objects and tables, start one project at a time, and end it by
 * grading every object. A project carries three flags: NowFlag marks the running project, IfOld
 * marks one that has ended or was made by a copy, and IsDel hides it from ListProjects. Start and
 * restart share startIn, which locks every live project row before it tests for a running one.
 * Copy and end work set-based in slices and report through progress callbacks. Creating, copying,
 * starting, ending and deleting write an audit record inside their transaction.
 */
#include "appraisal/Projects.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include "app/Lookups.h"
#include "app/Rounding.h"
#include "db/AuditTrail.h"
#include "db/Transaction.h"

namespace zelta::appraisal {

namespace {

using db::Database;

// Flag columns are read as integers and count as set only when they equal exactly 1.
ProjectRow rowFrom(const db::Row& r) {
    ProjectRow p;
    p.id = r.id(QStringLiteral("EIF_ID"));
    p.name = r.text(QStringLiteral("EIF_Name"));
    p.beginTime = r.date(QStringLiteral("EIF_BeginTime"));
    p.endTime = r.date(QStringLiteral("EIF_EndTime"));
    p.now = r.integer(QStringLiteral("EIF_NowFlag")) == 1;
    p.ifOld = r.integer(QStringLiteral("EIF_IfOld")) == 1;
    p.isDel = r.integer(QStringLiteral("EIF_IsDel")) == 1;
    return p;
}

// One column list serves both ListProjects and OpenProject, so rowFrom finds the same names in
// both results.
const QString kColumns =
    QStringLiteral("EIF_ID,EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,EIF_IfOld,EIF_IsDel");

// The period check shared by save and copy; empty when the dates are acceptable.
std::optional<ProjectOutcome> checkPeriod(const QDate& begin, const QDate& end) {
    // An invalid begin date passes this check: only the end date is required, and the order of the
    // dates is tested only when both are valid.
    if (!end.isValid())
        return ProjectOutcome::refused(QObject::tr("请确定结束时间!"), ProjectField::EndTime);
    if (begin.isValid() && end < begin)
        return ProjectOutcome::refused(periodReversedText(), ProjectField::EndTime);
    return std::nullopt;
}

// Inside a transaction: locks every live project row, then tells whether one of them is
// current. Locking them all (in id order, so two starters never deadlock) makes a second
// starter wait for the first one's commit and then see its project as current.
std::optional<qint64> lockAndFindCurrent(Database& db) {
    std::optional<qint64> current;
    for (const db::Row& r :
         db.select(QStringLiteral("select EIF_ID,EIF_NowFlag from ExamItemFlow where EIF_IsDel=0 "
                                  "order by EIF_ID") +
                   db.forUpdate())) {
        // Every live row is still read and locked after a current one is found; only the first
        // current row in id order is kept.
        if (r.integer(QStringLiteral("EIF_NowFlag")) == 1 && !current)
            current = r.id(QStringLiteral("EIF_ID"));
    }
    return current;
}

// The same insert-select a start and a restart run for each class; a restart adds only the
// appraisees the project lacks.
int insertEmployeeObjects(Database& db, qint64 eifId, bool onlyMissing) {
    // Only employees with E_State 0 get an object, with EO_Class 1; the cast gives the bare
    // parameter in the select list an integer type.
    QString sql = QStringLiteral(
        "insert into ExamObject(EO_Accept,EO_Class,EIF_ID) select E_ID,1,cast(? as integer) from "
        "V_EmpDirectory "
        "where E_State=0");
    db::Params params{eifId};
    if (onlyMissing) {
        sql += QStringLiteral(
            " and not exists (select 1 from ExamObject o where o.EIF_ID=? and o.EO_Class=1 "
            "and o.EO_Accept=V_EmpDirectory.E_ID)");
        // The added condition has its own placeholder, so the project id is bound a second time.
        params << eifId;
    }
    return db.exec(sql + QStringLiteral(" order by E_ID"), params);
}

// Every Organize row gets a unit object with EO_Class 0; unlike employees, units have no state
// filter.
int insertUnitObjects(Database& db, qint64 eifId, bool onlyMissing) {
    QString sql = QStringLiteral(
        "insert into ExamObject(EO_Accept,EO_Class,EIF_ID) select ST_ID,0,cast(? as integer) from "
        "Organize");
    db::Params params{eifId};
    if (onlyMissing) {
        sql += QStringLiteral(
            " where not exists (select 1 from ExamObject o where o.EIF_ID=? and o.EO_Class=0 "
            "and o.EO_Accept=Organize.ST_ID)");
        params << eifId;
    }
    return db.exec(sql + QStringLiteral(" order by ST_ID"), params);
}

// What a start and a restart do inside their transaction, on the locked project rows. A
// restart adds objects only for the appraisees the project lacks.
void startIn(Database& db, qint64 eifId, bool restart, ProjectOutcome& out) {
    // The lock comes first, so the project read and the flag update below run while no other start
    // can pass its own check.
    const std::optional<qint64> current = lockAndFindCurrent(db);
    const std::optional<ProjectRow> project = OpenProject(db, eifId);
    // A missing or deleted project is refused first; after that a current project, this one
    // included, blocks both a start and a restart.
    if (!project || project->isDel) {
        out = ProjectOutcome::refused(QObject::tr("请选择考核项目！"));
    } else if (current) {
        out = ProjectOutcome::refused(anotherProjectRunsText());
    } else if (!restart && project->ifOld) {
        out = ProjectOutcome::refused(QObject::tr("当前项目为旧考核项目!"));
    } else {
        // Setting NowFlag inside the locked transaction is what a waiting starter's
        // lockAndFindCurrent sees once this one commits.
        db.exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=1 where EIF_ID=?"), {eifId});
        out.employees = insertEmployeeObjects(db, eifId, restart);
        out.units = insertUnitObjects(db, eifId, restart);
        out.id = eifId;
        out.notice = Notice::Info;
        db::audit::record(db, {restart ? db::audit::Kind::ProjectRestarted : db::audit::Kind::ProjectStarted, eifId,
                               project->name, {},
                               QObject::tr("员工考核对象%1个，机构考核对象%2个").arg(out.employees).arg(out.units),
                               {}});
    }
}

// Both dates as yyyy-MM-dd, joined by " 至 "; this text is used only in audit records.
QString periodText(const QDate& begin, const QDate& end) {
    return begin.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") + end.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString notCurrentProjectText() {
    return QObject::tr("该考核项目不是当前正在进行的考核!");
}
QString anotherProjectRunsText() {
    return QObject::tr("系统当前已有正在进行的考核项目,不能再启动其他项目!");
}
QString periodReversedText() {
    return QObject::tr("结束时间不能早于起始时间!");
}

// Deleted projects are left out, and the list is in id order.
std::vector<ProjectRow> ListProjects(Database& db) {
    std::vector<ProjectRow> out;
    for (const db::Row& r :
         db.select(QStringLiteral("select %1 from ExamItemFlow where EIF_IsDel=0 "
                                  "order by EIF_ID")
                       .arg(kColumns)))
        out.push_back(rowFrom(r));
    return out;
}

// Unlike ListProjects, this also returns a deleted project, with isDel set, so callers must test
// that flag themselves.
std::optional<ProjectRow> OpenProject(Database& db, qint64 eifId) {
    const auto r = db.selectOne(
        QStringLiteral("select %1 from ExamItemFlow where EIF_ID=?").arg(kColumns), {eifId});
    if (!r) return std::nullopt;
    return rowFrom(*r);
}

// A fresh row has id 0, which SaveProject treats as an insert, and only its begin date is filled.
ProjectRow NewProject(const QDate& today) {
    ProjectRow p;
    p.beginTime = today;
    return p;
}

ProjectOutcome SaveProject(Database& db, const ProjectRow& row) {
    // The trimmed name is what is checked, stored and audited.
    const QString name = row.name.trimmed();
    if (name.isEmpty())
        return ProjectOutcome::refused(QObject::tr("名称不能为空!"), ProjectField::Name);
    if (auto refusal = checkPeriod(row.beginTime, row.endTime)) return *refusal;
    ProjectOutcome out;
    // A new project starts not current, not old and not deleted.
    if (row.id == 0) {
        // One transaction only so that the audit row goes in with the project.
        db::inTransaction(db, [&] {
            out.id = db.insertReturning(
                QStringLiteral(
                    "insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,"
                    "EIF_IfOld,EIF_IsDel) values (?,?,?,0,0,0)"),
                {name, row.beginTime, row.endTime}, QStringLiteral("EIF_ID"));
            db::audit::record(db, {db::audit::Kind::ProjectCreated, out.id, name, {}, periodText(row.beginTime, row.endTime),
                                   {}});
        });
    } else {
        // An edit runs without a transaction, writes no audit row and leaves all three flags as
        // they are.
        db.exec(QStringLiteral("update ExamItemFlow set EIF_Name=?,EIF_BeginTime=?,EIF_EndTime=? "
                               "where EIF_ID=?"),
                {name, row.beginTime, row.endTime, row.id});
        out.id = row.id;
    }
    return out;
}

db::Outcome DeleteProject(Database& db, qint64 eifId) {
    db::Outcome out;
    db::inTransaction(db, [&] {
        // The row lock keeps a start from making the project current between this check and the
        // delete.
        const auto now = db.scalar(
            QStringLiteral("select EIF_NowFlag from ExamItemFlow where EIF_ID=?") + db.forUpdate(),
            {eifId});
        if (now.toInt() == 1) {
            out = db::Outcome::failure(QObject::tr("当前项目正在考核中,不能删除!"));
            return;
        }
        const auto project = OpenProject(db, eifId);
        // The EIF_IsDel=0 guard makes a repeated delete change no row, so only the first delete is
        // audited; the project is read beforehand only for the audit text.
        if (db.exec(QStringLiteral("update ExamItemFlow set EIF_IsDel=1 where EIF_ID=? and EIF_IsDel=0"), {eifId}) > 0)
            db::audit::record(db, {db::audit::Kind::ProjectDeleted, eifId, project ? project->name : QString(),
                                   project ? periodText(project->beginTime, project->endTime) : QString(), {}, {}});
    });
    return out;
}

// The copy is set-based, a slice of objects at a time: each slice copies its objects, their
// tables, the tables' items and the items' scale descriptions with one insert-select each.
// To find the copy of a row, the new row carries the old row's id for the length of the
// transaction in a score column that a copy leaves at 0 anyway (EO_SelfSum, ET_SelfSum,
// ED_SelfRight); the slice resets them before the next one starts. Nobody else ever sees these
// values: they are gone before the commit.
ProjectOutcome CopyProject(Database& db, qint64 oldEifId, const QString& name,
                           const QDate& beginTime, const QDate& endTime,
                           const CopyProgressFn& progress) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return ProjectOutcome::refused(QObject::tr("请输入考核名称！"), ProjectField::Name);
    if (auto refusal = checkPeriod(beginTime, endTime)) return *refusal;
    const QString failure = QObject::tr("创建失败，请重新尝试！");
    // checkPeriod lets an invalid begin date through, but a copy needs one, so it fails here with
    // the generic failure text.
    if (!beginTime.isValid()) return ProjectOutcome::failed(failure);

    constexpr int kSlice = 500;  // objects per slice
    ProjectOutcome out;
    try {
        db::inTransaction(db, [&] {
            const auto source = OpenProject(db, oldEifId);
            // The catch below swallows this message and reports only the generic failure.
            if (!source) throw db::DbError(QObject::tr("考核项目不存在"));
            // The copy is inserted as old (IfOld 1) and not current, so StartProject refuses it
            // and only RestartProject can run it.
            const qint64 newId = db.insertReturning(
                QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,"
                               "EIF_NowFlag,EIF_IfOld,EIF_IsDel) values (?,?,?,0,1,0)"),
                {trimmed, beginTime, endTime}, QStringLiteral("EIF_ID"));

            // Old object ids in rising order; each slice is an id range taken from this list.
            std::vector<qint64> objects;
            for (const db::Row& r : db.select(
                     QStringLiteral("select EO_ID from ExamObject where EIF_ID=? order by EO_ID"),
                     {oldEifId}))
                objects.push_back(r.id(QStringLiteral("EO_ID")));
            CopyProgress p;
            p.objectsTotal = static_cast<int>(objects.size());
            // This total serves only the progress report; tablesDone counts the tables the copy
            // actually inserted.
            p.tablesTotal =
                db.scalar(QStringLiteral("select count(*) from ExamTable where EO_ID in "
                                         "(select EO_ID from ExamObject where EIF_ID=?)"),
                          {oldEifId})
                    .toInt();
            if (progress) progress(p);

            // Each new object keeps its source EO_ID in EO_SelfSum; on the sorted ids the between
            // range picks exactly the slice's objects of the old project.
            auto copyObjects = db.prepare(QStringLiteral(
                "insert into ExamObject(EIF_ID,EO_Class,EO_BeginFlag,EO_NowPower,EO_Accept,"
                "EO_AdminMan,EO_AdminName,EO_SelfSum) select cast(? as "
                "integer),EO_Class,EO_BeginFlag,EO_NowPower,"
                "EO_Accept,EO_AdminMan,EO_AdminName,EO_ID from ExamObject where EIF_ID=? and EO_ID "
                "between ? and ? order by EO_ID"));
            // Only the current slice's objects still have a non-zero EO_SelfSum, because each
            // earlier slice was reset; each new table keeps its source ET_ID in ET_SelfSum.
            auto copyTables = db.prepare(QStringLiteral(
                "insert into "
                "ExamTable(EO_ID,EM_ID,ET_EMName,ET_AcceptMan,ET_AcceptName,ET_AdminMan,"
                "ET_AdminName,ET_Power,ET_NowTotal,ET_Name,ET_SelfSum) select n.EO_ID,t.EM_ID,"
                "t.ET_EMName,t.ET_AcceptMan,t.ET_AcceptName,t.ET_AdminMan,t.ET_AdminName,t.ET_"
                "Power,"
                "t.ET_NowTotal,t.ET_Name,t.ET_ID from ExamObject n inner join ExamTable t on "
                "t.EO_ID=cast(n.EO_SelfSum as integer) where n.EIF_ID=? and n.EO_SelfSum<>0 "
                "order by t.ET_ID"));
            // Items are found through the new tables' ET_SelfSum, and each keeps its source ED_ID
            // in ED_SelfRight for the scale copy.
            auto copyItems = db.prepare(QStringLiteral(
                "insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Aim,ED_Point,ED_Sum,ED_DownEDC,"
                "ED_SelfRight) select "
                "nt.ET_ID,d.EC_ID,d.ED_ExamContent,d.ED_Aim,d.ED_Point,d.ED_Sum,"
                "d.ED_DownEDC,d.ED_ID from ExamObject n inner join ExamTable nt on "
                "nt.EO_ID=n.EO_ID "
                "inner join ExamData d on d.ET_ID=cast(nt.ET_SelfSum as integer) where n.EIF_ID=? "
                "and n.EO_SelfSum<>0 order by d.ED_ID"));
            auto copyScales = db.prepare(QStringLiteral(
                "insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) select nd.ED_ID,c.EDC_Name,"
                "c.EDC_Exp from ExamObject n inner join ExamTable nt on nt.EO_ID=n.EO_ID inner "
                "join "
                "ExamData nd on nd.ET_ID=nt.ET_ID inner join ExamDataConsult c on "
                "c.ED_ID=cast(nd.ED_SelfRight as integer) where n.EIF_ID=? and n.EO_SelfSum<>0 "
                "order by c.ED_ID"));
            auto clearItems = db.prepare(QStringLiteral(
                "update ExamData set ED_SelfRight=0 where ED_SelfRight<>0 and ET_ID in (select "
                "nt.ET_ID from ExamObject n inner join ExamTable nt on nt.EO_ID=n.EO_ID where "
                "n.EIF_ID=? and n.EO_SelfSum<>0)"));
            auto clearTables = db.prepare(QStringLiteral(
                "update ExamTable set ET_SelfSum=0 where ET_SelfSum<>0 and EO_ID in (select EO_ID "
                "from ExamObject where EIF_ID=? and EO_SelfSum<>0)"));
            auto clearObjects = db.prepare(QStringLiteral(
                "update ExamObject set EO_SelfSum=0 where EIF_ID=? and EO_SelfSum<>0"));

            for (size_t at = 0; at < objects.size(); at += kSlice) {
                // Example: 1200 objects give slices starting at 0, 500 and 1000; the last slice
                // runs from objects[1000] to objects[min(1200, 1500) - 1], which is objects[1199].
                const size_t last = std::min(objects.size(), at + kSlice) - 1;
                p.objectsDone += copyObjects.execute({newId, oldEifId, objects[at], objects[last]});
                p.tablesDone += copyTables.execute({newId});
                copyItems.execute({newId});
                copyScales.execute({newId});
                // The clears run items, then tables, then objects, because the first two find the
                // slice through EO_SelfSum<>0; clearing the objects earlier would leave the marks
                // on the items and tables.
                clearItems.execute({newId});
                clearTables.execute({newId});
                clearObjects.execute({newId});
                // Progress is reported once with zero counts before the loop and then after each
                // slice.
                if (progress) progress(p);
            }
            out.id = newId;
            db::audit::record(db, {db::audit::Kind::ProjectCopied, newId, trimmed, source->name,
                                   periodText(beginTime, endTime),
                                   QObject::tr("复制考核对象%1个，考核表%2个").arg(p.objectsDone).arg(p.tablesDone)});
        });
    } catch (const db::DbError&) {
        // Any DbError from the transaction, the missing-source one included, ends as the same
        // failure; the success message and notice are set only after a commit.
        return ProjectOutcome::failed(failure);
    }
    out.message = QObject::tr("创建成功！");
    out.notice = Notice::Info;
    return out;
}

ProjectOutcome StartProject(Database& db, qint64 eifId) {
    ProjectOutcome out;
    try {
        db::inTransaction(db, [&] { startIn(db, eifId, false, out); });
    } catch (const db::DbError& e) {
        // A failed start shows the database error text under its heading.
        return ProjectOutcome::failed(QObject::tr("启动失败!") + QLatin1Char('\n') + e.text());
    }
    // The message is built only when startIn left a success; a refusal keeps its own message.
    if (out)
        out.message = QObject::tr("考核启动成功!") + QLatin1Char('\n') + QObject::tr("创建") +
                      QString::number(out.employees) + QObject::tr("个员工考核对象.") +
                      QLatin1Char('\n') + QObject::tr("创建") + QString::number(out.units) +
                      QObject::tr("个机构考核对象.");
    return out;
}

ProjectOutcome RestartProject(Database& db, qint64 eifId) {
    ProjectOutcome out;
    try {
        db::inTransaction(db, [&] { startIn(db, eifId, true, out); });
    } catch (const db::DbError&) {
        // Unlike a start, a failed restart hides the error text and carries Notice::Info.
        return ProjectOutcome::failed(QObject::tr("考核启动失败！"), Notice::Info);
    }
    // Restart lists units before employees, while start lists them the other way round.
    if (out)
        out.message = QObject::tr("考核启动成功！ 补建机构对象 %1 个，补建员工对象 %2 个！")
                          .arg(out.units)
                          .arg(out.employees);
    return out;
}

// Counts the objects whose EO_EndFlag is still 0.
int CountUnfinishedObjects(Database& db, qint64 eifId) {
    return db
        .scalar(QStringLiteral("select count(EO_ID) from ExamObject where EO_EndFlag=0 and EIF_ID=?"),
                {eifId})
        .toInt();
}

QString endProjectQuestion(int unfinished) {
    const QString question = QObject::tr("请确定所有的考核对象已完成考核工作！\n确实要结束当前考核吗？");
    // A count of zero or less gives the plain confirmation; otherwise a warning with the count
    // comes first.
    if (unfinished <= 0) return question;
    return QObject::tr("还有 %1 个考核对象未完成考核工作，结束后将按其现有的最终得分（未修正的为 0 分）"
              "评定等级，绩效工资也将据此计算。\n\n")
               .arg(unfinished) +
           question;
}

// Set-based: the distinct final scores of the project are few, so each is rounded and looked
// up once, and the grades are written by one statement per slice of scores.
db::Outcome EndProject(Database& db, qint64 eifId, const EndProgressFn& progress) {
    db::Outcome out;
    try {
        db::inTransaction(db, [&] {
            // Locks the project row; a missing, deleted or non-current project is refused without
            // any change.
            const auto now = db.scalar(
                QStringLiteral(
                    "select EIF_NowFlag from ExamItemFlow where EIF_ID=? and EIF_IsDel=0") +
                    db.forUpdate(),
                {eifId});
            if (now.toInt() != 1) {
                out = db::Outcome::failure(notCurrentProjectText());
                return;
            }
            // The flags change before grading; a later throw undoes this together with the rest of
            // the end.
            db.exec(
                QStringLiteral("update ExamItemFlow Set EIF_NowFlag=0,EIF_IfOld=1 where EIF_ID=?"),
                {eifId});

            // The distinct final scores, each with the grade it earns.
            std::vector<std::pair<double, QString>> graded;
            QHash<int, QString> gradeOf;
            bool hasNull = false;
            int total = 0;
            QString nullGrade;
            // Grouping by EO_Sum gives one row per distinct score, null scores forming one group,
            // in rising order, which the case runs below rely on.
            for (const db::Row& r : db.select(
                     QStringLiteral("select EO_Sum,count(*) as n from ExamObject where EIF_ID=? "
                                    "group by EO_Sum order by EO_Sum"),
                     {eifId})) {
                total += r.integer(QStringLiteral("n"));
                const double sum = r.number(QStringLiteral("EO_Sum"));
                // Grade names are cached by rounded score, so GradeNameByScore runs once per
                // rounded score even when several exact sums round alike.
                const int score = app::RoundGradeScore(sum);
                auto g = gradeOf.constFind(score);
                if (g == gradeOf.cend())
                    g = gradeOf.insert(score, app::GradeNameByScore(db, score));
                // The null group is graded apart because "EO_Sum in (...)" never matches a null,
                // so it gets its own statement.
                if (r.isNull(QStringLiteral("EO_Sum"))) {
                    hasNull = true;
                    nullGrade = *g;
                } else {
                    graded.emplace_back(sum, *g);
                }
            }
            int done = 0;
            if (progress) progress(done, total);
            // One statement per slice of scores: "case" picks each score's grade. The scores are
            // matched exactly, so an object whose score changed meanwhile is not written and the
            // count check below undoes the whole end.
            constexpr size_t kSlice = 1000;
            for (size_t at = 0; at < graded.size(); at += kSlice) {
                const size_t end = std::min(graded.size(), at + kSlice);
                // Neighbouring scores of one grade form a run; tried in rising order, "case" needs
                // only each run's highest score.
                QString cases;
                db::Params params;
                for (size_t i = at; i < end; ++i) {
                    // Example: sums 60, 65, 70 and 80 graded C, C, B and A give "when EO_Sum<=65
                    // then C when EO_Sum<=70 then B when EO_Sum<=80 then A", and 60 stops at the
                    // first branch. A run also ends at the slice end, since the next slice builds
                    // its own case.
                    if (i + 1 < end && graded[i + 1].second == graded[i].second) continue;
                    cases += QStringLiteral(" when EO_Sum<=? then ?");
                    params << graded[i].first << graded[i].second;
                }
                // Parameters go in text order: the case pairs, then EIF_ID, then the slice's
                // scores for the in list.
                params << eifId;
                for (size_t i = at; i < end; ++i) params << graded[i].first;
                done += db.exec(
                    QStringLiteral("update ExamObject set EO_CMDName=case%1 end where EIF_ID=? and "
                                   "EO_Sum in (%2)")
                        .arg(
                            cases,
                            QStringList(int(end - at), QStringLiteral("?")).join(QLatin1Char(','))),
                    params);
                if (progress) progress(done, total);
            }
            if (hasNull) {
                done += db.exec(QStringLiteral("update ExamObject set EO_CMDName=? where EIF_ID=? "
                                               "and EO_Sum is null"),
                                {nullGrade, eifId});
                if (progress) progress(done, total);
            }
            // total counts every object grouped above, the null group included, so a mismatch
            // means some object was not written.
            if (done != total)
                throw db::DbError(
                    QObject::tr("评定等级的对象数(%1)与考核对象数(%2)不符").arg(done).arg(total));
            const auto project = OpenProject(db, eifId);
            // The project is read again only for its name in the audit record.
            db::audit::record(db, {db::audit::Kind::ProjectEnded, eifId, project ? project->name : QString(),
                                   QObject::tr("进行中"), QObject::tr("已结束，%1个考核对象评定等级").arg(total), {}});
        });
    } catch (const db::DbError& e) {
        return db::Outcome::failure(QObject::tr("考核结束失败！") + QLatin1Char('\n') + e.text());
    }
    return out;
}

}  // namespace zelta::appraisal
