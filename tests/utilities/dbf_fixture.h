// A small DBF table for the DBF viewer's tests: a key, a number, a date and a
// memo, with an NTX index, a structural CDX or no index.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dbf/dbf.h"

namespace zk::test {

// Writes `path` with one record per key ("MEMO " + key in the memo, the
// record's number in AMOUNT) and closes it.
inline void write_dbf_fixture(const std::string& path, dbf::IndexKind index,
                              const std::vector<std::string>& keys) {
    auto table = dbf::Table::create(path, {{"CLAIMID", 'C', 10, 0},
                                           {"AMOUNT", 'N', 8, 2},
                                           {"SERVICED", 'D', 8, 0},
                                           {"NOTE", 'M', 10, 0}});
    ASSERT_TRUE(table.ok()) << table.status().message();
    if (index == dbf::IndexKind::Ntx) {
        ASSERT_TRUE(table->create_index("CLAIMID", index).ok());
    } else if (index == dbf::IndexKind::Cdx) {
        // At the table's own base name: the structural CDX.
        ASSERT_TRUE(table->create_index("CLAIMID", index, path.substr(0, path.size() - 4)).ok());
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(table->append_blank().ok());
        ASSERT_TRUE(table->set(0, keys[i]).ok());
        ASSERT_TRUE(table->set(1, std::to_string(i + 1) + ".50").ok());
        ASSERT_TRUE(table->set(2, "20260102").ok());
        ASSERT_TRUE(table->set(3, "MEMO " + keys[i]).ok());
    }
    ASSERT_TRUE(table->close().ok());
}

// "K1" .. "Kn" with the prefix given.
inline std::vector<std::string> numbered_keys(const std::string& prefix, int n) {
    std::vector<std::string> keys;
    for (int i = 1; i <= n; ++i) keys.push_back(prefix + std::to_string(i));
    return keys;
}

// Another process holding the lock byte of one record of an NTX-indexed or
// unindexed table (1,000,000,000 + record) until destroyed.
class RecordLockHolder {
  public:
    RecordLockHolder(const std::string& path, std::uint32_t record) {
        if (::pipe(ready_) != 0 || ::pipe(done_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            int fd = ::open(path.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = 1'000'000'000 + static_cast<off_t>(record);
            fl.l_len = 1;
            char c = ::fcntl(fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
            if (::write(ready_[1], &c, 1) != 1 || ::read(done_[0], &c, 1) < 0) ::_exit(1);
            ::_exit(0);
        }
        char c = 0;
        held_ = child_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    ~RecordLockHolder() {
        if (child_ > 0) {
            if (::write(done_[1], "x", 1) == 1) ::waitpid(child_, nullptr, 0);
        }
        for (int fd : {ready_[0], ready_[1], done_[0], done_[1]})
            if (fd >= 0) ::close(fd);
    }
    RecordLockHolder(const RecordLockHolder&) = delete;
    RecordLockHolder& operator=(const RecordLockHolder&) = delete;

    bool held() const { return held_; }

  private:
    int ready_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

}  // namespace zk::test
