/*
 * Runs another connection's transaction in a worker thread while the calling thread runs a test
 * callback against that still-open transaction. A promise hands control back once `holding` has
 * run or has thrown. Any exception from the worker travels back through an exception_ptr and is
 * reported as a test failure after the join.
 */
#include "OtherUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace zelta::test {

void whileOtherUserHolds(const TestDatabase& fixture, const std::function<void(db::Database&)>& holding,
                         const std::function<void()>& meanwhile, int holdMs) {
    std::promise<void> held;
    std::future<void> heldFuture = held.get_future();
    std::exception_ptr failure;
    // A Qt SQL connection belongs to the thread that opened it: the other user's connection
    // is opened, used and closed in its own thread.
    std::thread other([&] {
        bool signalled = false;
        try {
            auto db = fixture.reopen();
            db->begin();
            holding(*db);
            held.set_value();
            signalled = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            db->commit();
        } catch (...) {
            failure = std::current_exception();
            // The promise is set only if it was not set already. A second set_value would throw,
            // and without any set_value the calling thread would wait forever.
            if (!signalled) held.set_value();
        }
    });
    heldFuture.wait();
    // If the worker failed before or during `holding`, the state that `meanwhile` expects was
    // never set up, so `meanwhile` is skipped.
    if (!failure) meanwhile();
    other.join();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "the other user's transaction failed: " << e.text().toStdString();
        } catch (...) {
            ADD_FAILURE() << "the other user's transaction failed";
        }
    }
}

}  // namespace zelta::test
