#pragma once

#include <QObject>

namespace zelta::db {

// What an operation changed, for the windows that show it.
enum class Topic {
    OrgTree,         // units, posts and the company name (SysTree and its side rows)
    KpiClassA,       // ContentClass
    KpiClassB,       // ContentClass2
    TemplateGroups,  // ExamModelGroup
};

// The one change notice of the program: an operation raises it once its change is committed,
// and every open window that shows the topic reloads. Operations stay free of windows; the
// notice only says what changed.
class ChangeNotice : public QObject {
    Q_OBJECT

  public:
    static ChangeNotice& instance();
    static void raise(Topic topic) { emit instance().changed(topic); }

  signals:
    void changed(zelta::db::Topic topic);

  private:
    ChangeNotice() = default;
};

}  // namespace zelta::db
