/*
 * An employee detail dialog that shows one employee of a StaffListModel at a time, across basic,
 * contract and custom-field tabs. addEditor registers each editor by column name in editors_, so
 * showRecord and collect move values between an EmployeeRecord and the widgets by name. The dialog
 * runs a small state machine: Browse allows navigation and Add, any user change moves to Edit, Add
 * moves to Insert, and a successful Save or a Cancel returns to Browse. setState derives the
 * buttons and editors from that state. filling_ is set while values load so that loading is not
 * taken as an edit. record_ keeps the last loaded or saved record, and collect starts from it.
 */
#include "org/ui/TfrmEmpDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "org/CustomFields.h"
#include "org/DataDictionary.h"
#include "org/StaffListModel.h"
#include "org/StaffRegister.h"
#include "org/ui/PhotoBox.h"
#include "widgets/DetailFields.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/Prompter.h"

namespace zelta::org {

namespace {

// A date box is a line edit too: it is asked first, everywhere below.
void setEditorValue(QWidget* w, const QVariant& v) {
    if (auto* d = qobject_cast<widgets::NullableDateEdit*>(w)) {
        d->setNullableDate(v.toDate());
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(v.toString());
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setPlainText(v.toString());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        c->setChecked(v.toBool());
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        const QString text = v.toString();
        // An editable box takes any text; a fixed list must select one of its items.
        if (box->isEditable()) {
            box->setEditText(text);
        } else {
            // A value from before the list changed is still shown as it is.
            int at = box->findText(text);
            if (at < 0) {
                // Example: a stored value no longer in the dictionary is appended as the last item
                // and selected, so saving writes it back unchanged.
                box->addItem(text);
                at = box->count() - 1;
            }
            box->setCurrentIndex(at);
        }
    }
}

QVariant editorValue(const QWidget* w) {
    if (auto* d = qobject_cast<const widgets::NullableDateEdit*>(w)) return d->nullableDate();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<const QCheckBox*>(w)) return c->isChecked();
    // A combo box yields its current text, not its index, matching what setEditorValue expects.
    if (auto* box = qobject_cast<const QComboBox*>(w)) return box->currentText();
    // Widgets of any other type give an invalid QVariant.
    return {};
}

QPlainTextEdit* memo(QWidget* parent, int lines = 3) {
    auto* m = new QPlainTextEdit(parent);
    // Tab moves focus instead of inserting a tab character.
    m->setTabChangesFocus(true);
    // The height fits the given number of lines plus 12 pixels; for example, 3 lines at a line
    // spacing of 16 give 60 pixels.
    m->setFixedHeight(m->fontMetrics().lineSpacing() * lines + 12);
    return m;
}

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

// row indexes into list; AddMode starts an insert at once; selected and parentText supply the post
// and unit used for a new employee.
TfrmEmpDetail::TfrmEmpDetail(db::Database& db, StaffListModel& list, int row, Mode mode,
                             std::optional<TreeNode> selected, const QString& parentText,
                             QWidget* parent)
    : QDialog(parent),
      db_(db),
      list_(list),
      row_(row),
      selected_(std::move(selected)),
      parentText_(parentText) {
    setObjectName(QStringLiteral("TfrmEmpDetail"));
    setWindowTitle(tr("员工信息"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    auto* basic = new QWidget(pages_);
    auto* contract = new QWidget(pages_);
    auto* custom = new QWidget(pages_);
    pages_->addTab(basic, tr("基本信息"));
    pages_->addTab(contract, tr("合同信息"));
    pages_->addTab(custom, tr("自定义信息"));
    buildBasicPage(basic);
    buildContractPage(contract);
    // The pages are built before anything else, so every editor is registered, and photo_ exists
    // for the connect below, before loadRow shows a record.
    buildCustomPage(custom);

    const QStyle* st = style();
    // The icons, tips and object names are parallel arrays with the same order as nav_: first,
    // previous, next, last.
    const QStyle::StandardPixmap icons[4] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward};
    const QString tips[4] = {tr("第一条"), tr("上一条"), tr("下一条"), tr("最后一条")};
    const char* names[4] = {"FirstCmd", "PriorCmd", "NextCmd", "LastCmd"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        nav_[i] = new QToolButton(this);
        nav_[i]->setObjectName(QString::fromLatin1(names[i]));
        nav_[i]->setIcon(st->standardIcon(icons[i]));
        nav_[i]->setToolTip(tips[i]);
        nav_[i]->setAutoRaise(true);
        buttons->addWidget(nav_[i]);
    }
    buttons->addStretch();
    add_ = new QPushButton(tr("新 增"), this);
    add_->setObjectName(QStringLiteral("AddCmd"));
    save_ = new QPushButton(tr("保 存"), this);
    save_->setObjectName(QStringLiteral("SaveCmd"));
    cancel_ = new QPushButton(tr("取 消"), this);
    cancel_->setObjectName(QStringLiteral("CancelCmd"));
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setObjectName(QStringLiteral("OutCmd"));
    for (QPushButton* b : {add_, save_, cancel_, exit_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    // Wide enough that identity numbers and e-mail addresses show whole.
    resize(960, 500);

    connect(nav_[0], &QToolButton::clicked, this, [this] { moveTo(0); });
    // Targets out of range, such as row_ - 1 on the first row, are clamped inside moveTo.
    connect(nav_[1], &QToolButton::clicked, this, [this] { moveTo(row_ - 1); });
    connect(nav_[2], &QToolButton::clicked, this, [this] { moveTo(row_ + 1); });
    connect(nav_[3], &QToolButton::clicked, this, [this] { moveTo(list_.rowCount() - 1); });
    connect(add_, &QPushButton::clicked, this, &TfrmEmpDetail::AddCmdClick);
    connect(save_, &QPushButton::clicked, this, &TfrmEmpDetail::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmEmpDetail::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmEmpDetail::reject);
    connect(photo_, &PhotoBox::doubleClicked, this, &TfrmEmpDetail::PhotoDblClick);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    // The shortcut follows the Save button's state, so it does nothing in Browse.
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (save_->isEnabled()) SaveCmdClick();
    });

    widgets::ImeSwitcher::stamp(this);
    // loadRow takes a row out of range by showing an empty record with row_ at -1.
    loadRow(row_);
    // In add mode the requested row is still loaded first, so Cancel has a row to return to.
    if (mode == AddMode) AddCmdClick();
}

QWidget* TfrmEmpDetail::addEditor(const QString& column, QWidget* editor) {
    // The column name doubles as the editor's object name.
    editor->setObjectName(column);
    editors_.insert(column, editor);
    // Whatever the user changes starts an edit of the row.
    if (auto* d = qobject_cast<widgets::NullableDateEdit*>(editor)) {
        connect(d, &widgets::NullableDateEdit::valueChanged, this, &TfrmEmpDetail::edited);
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        // textEdited rather than textChanged, so only typing counts and setText from showRecord
        // does not.
        connect(e, &QLineEdit::textEdited, this, &TfrmEmpDetail::edited);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(editor)) {
        connect(m, &QPlainTextEdit::textChanged, this, &TfrmEmpDetail::edited);
    } else if (auto* c = qobject_cast<QCheckBox*>(editor)) {
        connect(c, &QCheckBox::toggled, this, &TfrmEmpDetail::edited);
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        connect(box, &QComboBox::currentTextChanged, this, &TfrmEmpDetail::edited);
    }
    return editor;
}

// Builds a combo filled from dictionary table `table`. When freeText is set the box is editable
// and accepts values outside the list; otherwise it is a fixed list.
QComboBox* TfrmEmpDetail::dictionaryCombo(const QString& column, const QString& table,
                                          bool freeText) {
    auto* box = new QComboBox(this);
    box->setEditable(freeText);
    // NoInsert keeps typed text from being added to the item list.
    box->setInsertPolicy(QComboBox::NoInsert);
    if (!freeText) box->addItem(QString());  // "nothing chosen" stays possible
    widgets::guarded([&] { box->addItems(DictionaryValues(db_, table)); });
    addEditor(column, box);
    return box;
}

void TfrmEmpDetail::buildBasicPage(QWidget* page) {
    auto* grid = new QGridLayout;
    // put uses a pair of grid columns for each logical column: col uses 2*col for the caption and
    // 2*col+1 for the editor, so col 2 uses columns 4 and 5.
    auto put = [&](int row, int col, const QString& caption, QWidget* w) {
        grid->addWidget(label(caption, page), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    auto line = [&](const char* column) {
        return addEditor(QString::fromLatin1(column), new QLineEdit(page));
    };
    auto date = [&](const char* column) {
        return addEditor(QString::fromLatin1(column), new widgets::NullableDateEdit(page));
    };
    auto dict = [&](const char* column, const char* table, bool freeText = true) {
        return dictionaryCombo(QString::fromLatin1(column), QString::fromLatin1(table), freeText);
    };

    put(0, 0, tr("员工姓名"), line("E_Name"));
    put(0, 1, tr("员工编号"), line("E_Num"));
    auto* sex = new QComboBox(page);
    sex->addItems({QString(), tr("男"), tr("女")});
    put(0, 2, tr("性别"), addEditor(QStringLiteral("E_Sex"), sex));
    put(1, 0, tr("出生日期"), date("E_Birthday"));
    put(1, 1, tr("政治面貌"), dict("E_Political", "E_Political"));
    put(1, 2, tr("民族"), dict("E_Nation", "E_Nation"));
    put(2, 0, tr("学历"), dict("E_EduLevel", "E_EduLevel"));
    put(2, 1, tr("户口所在地"), dict("E_HKSZD", "E_HKSZD"));
    // Here the column and the dictionary table differ: E_NativePlace is filled from table E_JG.
    put(2, 2, tr("籍贯"), dict("E_NativePlace", "E_JG"));
    put(3, 0, tr("证件类型"), dict("E_PaperType", "E_PaperType", false));
    put(3, 1, tr("证件号码"), line("E_PaperNumber"));
    put(3, 2, tr("来公司时间"), date("E_ComeTime"));
    put(4, 0, tr("办公电话"), line("E_WorkPhone"));
    put(4, 1, tr("手机"), line("E_HandSet"));
    put(4, 2, tr("E-Mail"), line("E_Email"));
    put(5, 0, tr("婚姻状况"), dict("E_MarriageState", "E_MarriageState"));
    put(5, 1, tr("健康状况"), dict("E_HealthState", "E_HealthState"));
    put(5, 2, tr("血型"), dict("E_BloodType", "E_BloodType", false));
    auto* stature = new QHBoxLayout;
    stature->addWidget(line("E_Stature"), 1);
    stature->addWidget(new QLabel(tr("(cm)"), page));
    // The E_Stature editor shares its cell with a unit label, so its caption and sub-layout are
    // placed by hand instead of with put.
    grid->addWidget(label(tr("身高"), page), 6, 0);
    grid->addLayout(stature, 6, 1);
    put(6, 1, tr("计算机能力"), line("E_ComputerAbility"));
    put(6, 2, tr("外语能力"), line("E_LanguageAbility"));
    // Unit and post follow the tree; they change only by moving the employee.
    auto* dpt = new QLineEdit(page);
    auto* post = new QLineEdit(page);
    // Read-only, unfocusable and painted in the window colour so they read as labels; they are
    // still registered, so showRecord fills them.
    for (QLineEdit* e : {dpt, post}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
    }
    put(7, 0, tr("所属部门"), addEditor(QStringLiteral("E_Dpt"), dpt));
    put(7, 1, tr("所属岗位"), addEditor(QStringLiteral("E_Post"), post));
    // The check box spans grid columns 4 and 5, the place of the third field pair.
    grid->addWidget(
        addEditor(QStringLiteral("E_Admin"), new QCheckBox(tr("是否为本机构负责人"), page)), 7, 4,
        1, 2);
    // Only the editor columns stretch; the caption columns keep their natural width.
    for (int c : {1, 3, 5}) grid->setColumnStretch(c, 1);

    photo_ = new PhotoBox(page);
    photo_->setObjectName(QStringLiteral("E_Photo"));
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    auto* photoColumn = new QVBoxLayout;
    photoColumn->addWidget(photo_);
    photoColumn->addStretch();
    top->addLayout(photoColumn);

    auto* memos = new QGridLayout;
    memos->addWidget(label(tr("爱好"), page), 0, 0, Qt::AlignTop | Qt::AlignRight);
    memos->addWidget(addEditor(QStringLiteral("E_Like"), memo(page, 2)), 0, 1);
    memos->addWidget(label(tr("特长"), page), 1, 0, Qt::AlignTop | Qt::AlignRight);
    memos->addWidget(addEditor(QStringLiteral("E_BeGoodAt"), memo(page, 2)), 1, 1);
    memos->addWidget(label(tr("备注"), page), 2, 0, Qt::AlignTop | Qt::AlignRight);
    memos->addWidget(addEditor(QStringLiteral("E_Memo"), memo(page, 2)), 2, 1);
    memos->setColumnStretch(1, 1);
    // The memo captions line up with the captions of the grid above.
    memos->setColumnMinimumWidth(0, page->fontMetrics().horizontalAdvance(tr("所属部门")));

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(memos);
    layout->addStretch();
}

void TfrmEmpDetail::buildContractPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->addWidget(label(tr("合同编号"), page), 0, 0);
    grid->addWidget(addEditor(QStringLiteral("EP_Num"), new QLineEdit(page)), 0, 1);
    grid->addWidget(label(tr("合同种类"), page), 0, 2);
    grid->addWidget(dictionaryCombo(QStringLiteral("EP_Sort"), QStringLiteral("EP_Sort"), false), 0,
                    3);
    grid->addWidget(label(tr("用工形式"), page), 1, 0);
    grid->addWidget(
        dictionaryCombo(QStringLiteral("EP_EngageType"), QStringLiteral("EP_EngageType"), false), 1,
        1);
    grid->addWidget(label(tr("合同起始时间"), page), 2, 0);
    grid->addWidget(addEditor(QStringLiteral("EP_BeginTime"), new widgets::NullableDateEdit(page)),
                    2, 1);
    grid->addWidget(label(tr("合同终止时间"), page), 2, 2);
    grid->addWidget(addEditor(QStringLiteral("EP_EndTime"), new widgets::NullableDateEdit(page)), 2,
                    3);
    grid->addWidget(label(tr("执行情况"), page), 3, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(addEditor(QStringLiteral("EP_State"), memo(page)), 3, 1, 1, 3);
    grid->addWidget(label(tr("合同内容"), page), 4, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(addEditor(QStringLiteral("EP_text"), memo(page, 5)), 4, 1, 1, 3);
    grid->addWidget(label(tr("备    注"), page), 5, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(addEditor(QStringLiteral("EP_Memo"), memo(page)), 5, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
}

void TfrmEmpDetail::buildCustomPage(QWidget* page) {
    CustomCaptions captions;
    widgets::guarded([&] { captions = readCustomCaptions(db_); });
    auto* grid = new QGridLayout(page);
    // The editor type follows the field number: 1 to 10 are line edits, 11 to 14 are date boxes,
    // and higher numbers are memos.
    for (int n = 1; n <= kCustomFieldCount; ++n) {
        // A blank stored caption falls back to defaultCustomCaption(n).
        const QString caption =
            captions[n - 1].trimmed().isEmpty() ? defaultCustomCaption(n) : captions[n - 1];
        captions_[n - 1] = label(caption, page);
        captions_[n - 1]->setObjectName(QStringLiteral("SI_Self%1").arg(n));
        const QString column = QStringLiteral("E_Self%1").arg(n);
        QWidget* editor = n <= 10   ? static_cast<QWidget*>(new QLineEdit(page))
                          : n <= 14 ? static_cast<QWidget*>(new widgets::NullableDateEdit(page))
                                    : static_cast<QWidget*>(memo(page));
        addEditor(column, editor);
        // Text and date fields two to a row; the memos take a whole row each.
        int row, col;
        // Example: field 14 lands at row 6, pair 1 (grid columns 2 and 3), and field 15 lands at
        // row 7 with its memo spanning grid columns 1 to 3.
        if (n <= 14) {
            row = (n - 1) / 2;
            col = (n - 1) % 2;
        } else {
            row = 7 + (n - 15);
            col = 0;
        }
        const Qt::Alignment align =
            n > 14 ? Qt::AlignTop | Qt::AlignRight : Qt::AlignVCenter | Qt::AlignRight;
        grid->addWidget(captions_[n - 1], row, col * 2, align);
        if (n > 14)
            grid->addWidget(editor, row, 1, 1, 3);
        else
            grid->addWidget(editor, row, col * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 9 takes the spare height, so the rows above keep their natural size.
    grid->setRowStretch(9, 1);
}

QLabel* TfrmEmpDetail::customCaption(int number) const {
    // Only numbers 1 to 16 are looked up; any other number gives null.
    return number >= 1 && number <= 16 ? captions_[number - 1] : nullptr;
}

void TfrmEmpDetail::showRecord(const EmployeeRecord& r) {
    // With filling_ set, the change signals the editors raise while values load do not start an
    // edit.
    filling_ = true;
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it)
        setEditorValue(it.value(), r.value(it.key()));
    photo_->setPhoto(r.photo);
    widgets::showTextStarts(this);
    filling_ = false;
}

EmployeeRecord TfrmEmpDetail::collect() const {
    // Starts from record_, so data without an editor, such as the photo, keeps its current value;
    // only editableColumns that have an editor are overwritten.
    EmployeeRecord r = record_;
    for (const QString& column : EmployeeRecord::editableColumns())
        if (QWidget* w = editors_.value(column)) r.setValue(column, editorValue(w));
    return r;
}

void TfrmEmpDetail::loadRow(int row) {
    // A row out of range, including any row of an empty list, sets row_ to -1 and shows an empty
    // record.
    if (row < 0 || row >= list_.rowCount()) {
        row_ = -1;
        record_ = {};
        showRecord(record_);
        setState(State::Browse);
        return;
    }
    row_ = row;
    std::optional<EmployeeRecord> r;
    widgets::guarded([&] { r = readEmployee(db_, list_.employeeIdAt(row)); });
    // A failed read shows an empty record but leaves row_ on the row.
    record_ = r.value_or(EmployeeRecord{});
    showRecord(record_);
    setState(State::Browse);
}

void TfrmEmpDetail::moveTo(int row) {
    // Navigation is ignored outside Browse, so an open edit must be saved or cancelled first.
    if (state_ != State::Browse || list_.rowCount() == 0) return;
    // Example: with 5 rows, a target of 7 becomes 4 and a target of -1 becomes 0.
    row = std::clamp(row, 0, list_.rowCount() - 1);
    if (row == row_) return;
    loadRow(row);
}

void TfrmEmpDetail::edited() {
    // Only the first change in Browse switches to Edit; later changes, and any change in Insert,
    // leave the state alone.
    if (filling_ || state_ != State::Browse) return;
    if (row_ < 0) return;  // nothing shown, nothing to edit
    setState(State::Edit);
}

void TfrmEmpDetail::setState(State s) {
    state_ = s;
    const bool editing = s != State::Browse;
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    add_->setEnabled(!editing);
    const int count = list_.rowCount();
    // First and previous need a row before the current one, and next and last need one after it;
    // at row 0 of 3 only next and last are on, and with row_ at -1 none are.
    nav_[0]->setEnabled(!editing && row_ > 0);
    nav_[1]->setEnabled(!editing && row_ > 0);
    nav_[2]->setEnabled(!editing && row_ >= 0 && row_ < count - 1);
    nav_[3]->setEnabled(!editing && row_ >= 0 && row_ < count - 1);
    // With no row and no new one there is nothing to type into.
    for (QWidget* w : editors_) w->setEnabled(editing || row_ >= 0);
}

void TfrmEmpDetail::AddCmdClick() {
    if (state_ != State::Browse) return;
    // A new employee needs a post: the tree selection given to the constructor must be a post
    // node, and SaveCmdClick later passes its id to CreateEmployee.
    if (!selected_ || selected_->idClass != PostNode) {
        widgets::ShowWarning(tr("新增失败,不能确定岗位!"));
        return;
    }
    record_ = {};
    // The new record starts with the selected post's text and the caller's parent text as its
    // unit.
    record_.post = selected_->text;
    record_.dpt = parentText_;
    showRecord(record_);
    setState(State::Insert);
    pages_->setCurrentIndex(0);
    // Relies on buildBasicPage having registered the E_Name editor.
    editors_.value(QStringLiteral("E_Name"))->setFocus();
}

void TfrmEmpDetail::SaveCmdClick() {
    if (state_ == State::Browse) return;
    // A date box holding text that is no date would be saved empty: ask for the date.
    for (QWidget* w : editors_) {
        auto* d = qobject_cast<widgets::NullableDateEdit*>(w);
        if (!d || d->isAcceptable()) continue;
        widgets::ShowWarning(tr("日期格式不正确，请输入如“2005-09-01”的日期，或按 Delete 清空！"));
        // Walks up from the date box to its tab page and brings that tab forward before focusing
        // the box.
        for (QWidget* p = d->parentWidget(); p; p = p->parentWidget())
            if (const int at = pages_->indexOf(p); at >= 0) pages_->setCurrentIndex(at);
        d->setFocus();
        d->selectAll();
        return;
    }
    // The record is collected only once every date box holds an acceptable value.
    const EmployeeRecord r = collect();
    StaffOutcome out;
    if (state_ == State::Insert)
        out = CreateEmployee(db_, r, selected_->id);
    else
        out = UpdateEmployee(db_, r);
    if (!out) {
        // A refused outcome gets a warning and any other failure an error; in both cases the
        // dialog stays in its edit state with the typed values.
        if (out.refused)
            widgets::ShowWarning(out.message());
        else
            widgets::ShowError(out.message());
        return;
    }
    const qint64 eId = out.eId;
    // The list is reopened to reflect the save; a failure is reported, but the code still goes on
    // to find and show the employee.
    if (const db::Outcome reread = list_.reopen(); !reread) widgets::ShowError(reread.message);
    // A negative result means the reopened list does not hold the employee; row_ then stays where
    // it was, limited to the last row.
    const int at = list_.rowOf(eId);
    std::optional<EmployeeRecord> saved;
    widgets::guarded([&] { saved = readEmployee(db_, eId); });
    // The saved employee stays in view even when the open list does not hold him (a new
    // employee while the 待岗 list is shown).
    row_ = at >= 0 ? at : std::min(row_, list_.rowCount() - 1);
    // If the re-read fails, the collected record is shown instead.
    record_ = saved.value_or(r);
    showRecord(record_);
    setState(State::Browse);
}

void TfrmEmpDetail::CancelCmdClick() {
    if (state_ == State::Browse) return;
    // The state is set directly; loadRow below calls setState, and the empty-list branch closes
    // through QDialog::reject, which skips the discard prompt in this class's reject.
    state_ = State::Browse;
    if (list_.rowCount() == 0) {
        // Nothing left to show: the window closes.
        QDialog::reject();
        return;
    }
    // With row_ at -1 (an add begun while nothing was shown), the first row is loaded.
    loadRow(row_ >= 0 ? row_ : 0);
}

void TfrmEmpDetail::PhotoDblClick() {
    // A photo can be chosen only for a shown employee or one being added.
    if (row_ < 0 && state_ != State::Insert) return;
    const QString path = widgets::Prompter::current().openFileName(
        tr("选择照片"), QString(),
        tr("图片文件 (*.bmp *.png *.jpg *.jpeg *.gif);;Bitmaps (*.bmp)"));
    if (path.isEmpty()) return;
    QByteArray bytes;
    if (const db::Outcome read = readPhotoFile(path, &bytes); !read) {
        widgets::ShowWarning(read.message);
        return;
    }
    // The bytes are tested by decoding them with QImage, and data that does not decode is refused.
    if (QImage::fromData(bytes).isNull()) {
        widgets::ShowWarning(tr("不支持的图片格式,请选择BMP、PNG、JPG或GIF文件!"));
        return;
    }
    // Choosing a photo counts as an edit; in Insert the state stays Insert.
    if (state_ == State::Browse) setState(State::Edit);
    // The photo goes into record_ rather than an editor; collect copies record_, so the next save
    // carries it.
    record_.photo = bytes;
    photo_->setPhoto(bytes);
}

void TfrmEmpDetail::reject() {
    // Outside Browse, closing asks first; declining keeps the window open, and agreeing drops the
    // edit without saving.
    if (state_ != State::Browse) {
        if (!widgets::AskDiscardEdits(tr("您改动的数据还未提交,确定退出吗?"))) return;
        state_ = State::Browse;
    }
    QDialog::reject();
}

}  // namespace zelta::org
