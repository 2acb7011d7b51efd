// The order in which the sources of a folder write their table rows when they
// are parsed at the same time: each source writes only after every source
// before it has finished writing, so the tables and the log take the rows in
// the order a run of one source after the other gives.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

namespace zk {

class WriteTurns {
  public:
    // True when every source before `source` has passed.
    bool holds(int source) const;
    // Waits until every source before `source` has passed.
    void wait(int source) const;
    // Source `source` writes no more: later sources may write. Passing again
    // (or passing before the turn) is harmless.
    void pass(int source);

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int next_ = 0;           // the source whose turn it is
    std::set<int> passed_;  // sources done before their turn came
};

}  // namespace zk
