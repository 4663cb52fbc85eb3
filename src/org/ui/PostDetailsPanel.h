#pragma once

#include <QWidget>
#include <optional>

#include "db/Database.h"
#include "org/OrgDetails.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::org {

// The tab "岗位信息" of the staff window: the descriptive columns of one post, edited like
// the unit panel.
class PostDetailsPanel : public QWidget {
    Q_OBJECT

public:
    explicit PostDetailsPanel(db::Database& db, QWidget* parent = nullptr);

    void showPost(qint64 stId);
    void clearPanel();
    bool isEditing() const { return editing_; }
    std::optional<PostDetails> shown() const { return shown_; }

    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* numberEdit() const { return lines_[Number]; }

    void SavePostDetails();
    void CancelPostDetails();

signals:
    void saved(qint64 stId);

private:
    enum Line { Number, Sort, ReqForLan, ReqAge, ReqSex, ReqEdu, ReqSpec, ReqSkill, ReqExper, LineCount };
    enum Memo { General, Duty, Right, MagArea, MemoCount };

    void fill(const PostDetails& d);
    PostDetails collect() const;
    void setEditing(bool on);
    void edited();

    db::Database& db_;
    std::optional<PostDetails> shown_;
    bool editing_ = false;
    bool filling_ = false;
    QLineEdit* name_ = nullptr;
    QLineEdit* lines_[LineCount] = {};
    QPlainTextEdit* memos_[MemoCount] = {};
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::org
