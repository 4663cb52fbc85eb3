/*
 * Maps each column of an employee row to a getter and a setter on EmployeeRecord through one
 * static table, built on first use in the table's column order. value and setValue find a column
 * by name without regard to case; fromRow fills a fresh record from a db::Row one column at a
 * time. editableColumns, positionsOf and valuesAt turn that table into index positions, so code
 * writing many rows reads values by index and not by name. A position is an index into the static
 * table, which never changes after it is built, so positions stay valid for the life of the
 * program.
 */
#include "org/EmployeeRecord.h"

#include <functional>
#include <vector>

#include "db/SqlValue.h"

namespace zelta::org {

namespace {

// Kind drives the special cases. Id is never written by setValue or fromRow. Bytes is read through
// row.bytes and written out as a typed null when empty. The other kinds only pick which setter a
// field gets.
enum class Kind { Id, Int, Bool, Text, Date, Bytes };

// One column: its name as spelled in the table, plus lambdas that read or write the matching
// member of a record.
struct Field {
    QString column;
    Kind kind;
    std::function<QVariant(const EmployeeRecord&)> get;
    std::function<void(EmployeeRecord&, const QVariant&)> set;
};

// Binds a Text column to a QString member through a pointer-to-member. A null value clears the
// member to an empty QString.
Field text(const char* column, QString EmployeeRecord::*m) {
    return {QString::fromLatin1(column), Kind::Text,
            [m](const EmployeeRecord& r) { return QVariant(r.*m); },
            [m](EmployeeRecord& r, const QVariant& v) {
                r.*m = v.isNull() ? QString() : v.toString();
            }};
}

// Every date column goes through db::parseDate, so all of them convert database and widget values
// the same way.
Field date(const char* column, QDate EmployeeRecord::*m) {
    return {QString::fromLatin1(column), Kind::Date,
            [m](const EmployeeRecord& r) { return QVariant(r.*m); },
            [m](EmployeeRecord& r, const QVariant& v) { r.*m = db::parseDate(v); }};
}

// Built once by an immediately invoked lambda inside a function-local static, whose initialisation
// C++ runs exactly once. The push order here sets the order of allColumns and editableColumns and
// the meaning of every position from positionsOf.
const std::vector<Field>& fields() {
    static const std::vector<Field> f = [] {
        using R = EmployeeRecord;
        std::vector<Field> v;
        // E_ID's setter ignores its value. setValue refuses Id fields before calling it, and
        // fromRow sets id through row.id instead.
        v.push_back({QStringLiteral("E_ID"), Kind::Id, [](const R& r) { return QVariant(r.id); },
                     [](R&, const QVariant&) {}});
        v.push_back(text("E_Num", &R::num));
        v.push_back(text("E_Name", &R::name));
        // toInt yields 0 for a null or non-numeric value, so an unreadable state reads as 0.
        v.push_back({QStringLiteral("E_State"), Kind::Int,
                     [](const R& r) { return QVariant(r.state); },
                     [](R& r, const QVariant& x) { r.state = x.toInt(); }});
        v.push_back({QStringLiteral("E_Admin"), Kind::Bool,
                     [](const R& r) { return QVariant(r.admin); },
                     [](R& r, const QVariant& x) {
                         // A check box gives bool; the database gives -1/0.
                         r.admin = x.typeId() == QMetaType::Bool ? x.toBool() : db::isYes(x);
                     }});
        v.push_back(text("E_Dpt", &R::dpt));
        v.push_back(text("E_Post", &R::post));
        v.push_back(text("E_Sex", &R::sex));
        v.push_back(date("E_Birthday", &R::birthday));
        v.push_back(date("E_ComeTime", &R::comeTime));
        v.push_back(text("E_Political", &R::political));
        v.push_back(text("E_Nation", &R::nation));
        v.push_back(text("E_EduLevel", &R::eduLevel));
        v.push_back(text("E_NativePlace", &R::nativePlace));
        v.push_back(text("E_HKSZD", &R::hkszd));
        v.push_back(text("E_PaperType", &R::paperType));
        v.push_back(text("E_MarriageState", &R::marriageState));
        v.push_back(text("E_HealthState", &R::healthState));
        v.push_back(text("E_BloodType", &R::bloodType));
        v.push_back(text("E_PaperNumber", &R::paperNumber));
        v.push_back(text("E_WorkPhone", &R::workPhone));
        v.push_back(text("E_HandSet", &R::handSet));
        v.push_back(text("E_Email", &R::email));
        v.push_back(text("E_Stature", &R::stature));
        v.push_back(text("E_ComputerAbility", &R::computerAbility));
        v.push_back(text("E_LanguageAbility", &R::languageAbility));
        v.push_back(text("E_Like", &R::like));
        v.push_back(text("E_BeGoodAt", &R::beGoodAt));
        v.push_back(text("E_Memo", &R::memo));
        // The photo is raw bytes. A null value clears it so that valuesAt later writes it as a
        // typed null.
        v.push_back({QStringLiteral("E_Photo"), Kind::Bytes,
                     [](const R& r) { return QVariant(r.photo); },
                     [](R& r, const QVariant& x) {
                         r.photo = x.isNull() ? QByteArray() : x.toByteArray();
                     }});
        // The contract columns (EP_) live in the same record and the same table as the E_ columns.
        v.push_back(text("EP_Num", &R::contractNum));
        v.push_back(text("EP_Sort", &R::contractSort));
        v.push_back(text("EP_EngageType", &R::engageType));
        v.push_back(date("EP_BeginTime", &R::contractBegin));
        v.push_back(date("EP_EndTime", &R::contractEnd));
        v.push_back(text("EP_State", &R::contractState));
        v.push_back(text("EP_text", &R::contractText));
        v.push_back(text("EP_Memo", &R::contractMemo));
        // E_Self1..E_Self10 map to selfText[0..9]. Each lambda captures its own copy of i.
        for (int i = 0; i < 10; ++i)
            v.push_back({QStringLiteral("E_Self%1").arg(i + 1), Kind::Text,
                         [i](const R& r) { return QVariant(r.selfText[i]); },
                         [i](R& r, const QVariant& x) {
                             r.selfText[i] = x.isNull() ? QString() : x.toString();
                         }});
        // The offset 11 makes i=0 give E_Self11 and i=3 give E_Self14, both stored in selfDate[i].
        for (int i = 0; i < 4; ++i)
            v.push_back({QStringLiteral("E_Self%1").arg(i + 11), Kind::Date,
                         [i](const R& r) { return QVariant(r.selfDate[i]); },
                         [i](R& r, const QVariant& x) { r.selfDate[i] = db::parseDate(x); }});
        // The offset 15 maps selfMemo[0] and selfMemo[1] to E_Self15 and E_Self16.
        for (int i = 0; i < 2; ++i)
            v.push_back({QStringLiteral("E_Self%1").arg(i + 15), Kind::Text,
                         [i](const R& r) { return QVariant(r.selfMemo[i]); },
                         [i](R& r, const QVariant& x) {
                             r.selfMemo[i] = x.isNull() ? QString() : x.toString();
                         }});
        return v;
    }();
    return f;
}

// A linear scan that ignores case, so "e_name" finds E_Name. The returned pointer points into the
// static vector and stays valid. The result is null for an unknown column.
const Field* findField(const QString& column) {
    for (const Field& f : fields())
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

}  // namespace

QVariant EmployeeRecord::value(const QString& column) const {
    const Field* f = findField(column);
    return f ? f->get(*this) : QVariant();
}

bool EmployeeRecord::setValue(const QString& column, const QVariant& value) {
    const Field* f = findField(column);
    if (!f || f->kind == Kind::Id) return false;
    f->set(*this, value);
    return true;
}

// id is read first and directly, because the Id field's setter discards values. Columns absent
// from the row keep their defaults. The photo comes through row.bytes so the setter receives raw
// bytes.
EmployeeRecord EmployeeRecord::fromRow(const db::Row& row) {
    EmployeeRecord r;
    r.id = row.id(QStringLiteral("E_ID"));
    for (const Field& f : fields()) {
        if (f.kind == Kind::Id || !row.has(f.column)) continue;
        f.set(r, f.kind == Kind::Bytes ? QVariant(row.bytes(f.column)) : row.value(f.column));
    }
    return r;
}

namespace {

// The exclusions compare against the table's own spelling, case-sensitively; every other non-Id
// column counts as editable.
bool isEditable(const Field& f) {
    return f.kind != Kind::Id && f.column != QLatin1String("E_State") &&
           f.column != QLatin1String("E_Dpt") && f.column != QLatin1String("E_Post");
}

}  // namespace

// Computed once, keeping the order of fields().
const QStringList& EmployeeRecord::editableColumns() {
    static const QStringList c = [] {
        QStringList out;
        for (const Field& f : fields()) {
            if (!isEditable(f)) continue;
            out << f.column;
        }
        return out;
    }();
    return c;
}

// A position is found by subtracting the table's start from the pointer findField returns. An
// unknown name gives -1, so ["E_Num", "Nope"] becomes [1, -1]. The output always has one entry per
// column asked for.
std::vector<int> EmployeeRecord::positionsOf(const QStringList& columns) {
    std::vector<int> out;
    out.reserve(columns.size());
    for (const QString& c : columns) {
        const Field* f = findField(c);
        out.push_back(f ? int(f - fields().data()) : -1);
    }
    return out;
}

// Emits exactly one value per position, so the result lines up with the column list that produced
// the positions. A position of -1 gives an invalid QVariant.
QVariantList EmployeeRecord::valuesAt(const std::vector<int>& positions) const {
    QVariantList out;
    out.reserve(qsizetype(positions.size()));
    for (int p : positions) {
        if (p < 0) {
            out << QVariant();
            continue;
        }
        const Field& f = fields()[size_t(p)];
        // An empty photo is sent as a null of QByteArray type, so the bound parameter is null and
        // not an empty blob.
        if (f.kind == Kind::Bytes)
            out << (photo.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                    : QVariant(photo));
        // Number and name are stored trimmed so the login name always equals the staff number.
        else if (f.column == QLatin1String("E_Num"))
            out << num.trimmed();
        else if (f.column == QLatin1String("E_Name"))
            out << name.trimmed();
        else
            out << f.get(*this);
    }
    return out;
}

// The positions are cached in a static on the first call. This works because both the editable
// column list and the field table are fixed.
QVariantList EmployeeRecord::editableValues() const {
    static const std::vector<int> positions = positionsOf(editableColumns());
    return valuesAt(positions);
}

// E_ID comes first because fields() pushes it first.
const QStringList& EmployeeRecord::allColumns() {
    static const QStringList c = [] {
        QStringList out;
        for (const Field& f : fields()) out << f.column;
        return out;
    }();
    return c;
}

}  // namespace zelta::org
