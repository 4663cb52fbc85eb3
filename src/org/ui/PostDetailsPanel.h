#pragma once

#include "db/Database.h"
#include "org/OrgDetails.h"
#include "org/ui/DetailsPanel.h"

class QLineEdit;
class QPlainTextEdit;

namespace zelta::org {

// The tab "岗位信息" of the staff window: the descriptive columns of one post, edited like
// the unit panel.
class PostDetailsPanel : public DetailsPanel<PostDetails> {
    Q_OBJECT

  public:
    explicit PostDetailsPanel(db::Database& db, QWidget* parent = nullptr);

    void showPost(qint64 stId);
    QLineEdit* numberEdit() const { return lines_[Number]; }

    void SavePostDetails();
    void CancelPostDetails();

  private:
    enum Line {
        Number,
        Sort,
        ReqForLan,
        ReqAge,
        ReqSex,
        ReqEdu,
        ReqSpec,
        ReqSkill,
        ReqExper,
        LineCount
    };
    enum Memo { General, Duty, Right, MagArea, MemoCount };

    void showFields(const PostDetails& d) override;
    PostDetails collect() const override;

    QLineEdit* name_ = nullptr;
    QLineEdit* lines_[LineCount] = {};
    QPlainTextEdit* memos_[MemoCount] = {};
};

}  // namespace zelta::org
