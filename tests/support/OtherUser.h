#pragma once

#include <functional>

#include "TestDatabase.h"

namespace zelta::test {

// Another user at another desktop: on a connection of its own, in a thread of its own, opens
// a transaction, runs `holding` in it, and keeps the transaction open for `holdMs` while the
// test's own connection runs `meanwhile`; then commits. `meanwhile` starts only once
// `holding` has run, so what it reads and locks meets the other user's uncommitted writes
// and locks, as it would between two desktops.
void whileOtherUserHolds(const TestDatabase& fixture, const std::function<void(db::Database&)>& holding,
                         const std::function<void()>& meanwhile, int holdMs = 400);

}  // namespace zelta::test
