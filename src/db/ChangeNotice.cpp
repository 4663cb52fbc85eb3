/*
 * Gives every caller the same notice object, created on first use.
 */
#include "db/ChangeNotice.h"

namespace zelta::db {

ChangeNotice& ChangeNotice::instance() {
    static ChangeNotice notice;
    return notice;
}

}  // namespace zelta::db
