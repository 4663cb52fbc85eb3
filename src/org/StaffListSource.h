#pragma once

#include <QDate>
#include <QString>

#include "org/PathTree.h"
#include "org/StaffFilter.h"

namespace zelta::org {

// Which employees the staff list shows: the active staff under a node of the organization
// tree, every suspended employee (待岗列表), or the contracts ending in a period (合同查询,
// suspended staff included), or the people a search by name, staff number, unit or post
// finds within a data scope's reach.
struct StaffListSource {
    enum Kind { Nothing, Node, Suspended, ContractEnd, Search };
    Kind kind = Nothing;
    qint64 nodeId = 0;
    int nodeClass = 0;  // 0 root, 1 unit, 2 post
    int nodeLevel = 0;  // ST_NowLevel
    QDate from, to;
    QString text;      // Search: what was typed
    ScopeReach reach;  // Search: where to look

    // The staff placed anywhere under a unit (or the root: everyone placed), or on a post.
    static StaffListSource ofNode(qint64 id, int idClass, int level);
    static StaffListSource suspended();
    static StaffListSource contractsEnding(const QDate& from, const QDate& to);
    static StaffListSource search(const QString& text, const ScopeReach& reach);
};

// The warning of the contract search for a date that is not set ("请选择日期！"), or empty.
QString checkContractSearch(const QDate& from, const QDate& to);

// The where clause of the source (and of the filter on top of it); nothing matches for a
// source of kind Nothing or a node the tree cannot have.
SqlCondition staffListCondition(const StaffListSource& source, const StaffFilter& filter);

}  // namespace zelta::org
