/*
 * Threads block in wait() on a counter that pass() advances under the same mutex.
 */
#include "parser/write_turns.h"

namespace zk {

bool WriteTurns::holds(int source) const {
    std::lock_guard lock(mutex_);
    return next_ >= source;
}

void WriteTurns::wait(int source) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return next_ >= source; });
}

void WriteTurns::pass(int source) {
    {
        std::lock_guard lock(mutex_);
        // A stale number would stay at the set's front and stall the loop below.
        if (source < next_) return;
        passed_.insert(source);
        // With 1 and 2 already stored, pass(0) moves next_ to 3.
        while (!passed_.empty() && *passed_.begin() == next_) {
            passed_.erase(passed_.begin());
            ++next_;
        }
    }
    changed_.notify_all();
}

}  // namespace zk
