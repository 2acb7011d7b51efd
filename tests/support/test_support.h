// Test support: a temporary folder that is removed afterwards, optionally made
// the current folder for the test's lifetime, and small file helpers.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace zk::test {

class TempDir {
  public:
    explicit TempDir(bool enter = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    std::filesystem::path previous_;
};

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An environment variable set for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Replaces every HH:MM:SS time and MM/DD/YYYY date so logs compare byte for byte.
inline std::string mask_times(const std::string& text) {
    static const std::regex time(R"(\d\d:\d\d:\d\d)");
    static const std::regex date(R"(\d\d/\d\d/\d\d\d\d)");
    return std::regex_replace(std::regex_replace(text, time, "hh:mm:ss"), date, "mm/dd/yyyy");
}

// The path of a file under tests/data.
inline std::string data_path(const std::string& name) {
    return std::string(ZK_TEST_DATA) + "/" + name;
}

}  // namespace zk::test

namespace zk::test {

// Compares `actual` with the golden file tests/data/`name`. With the
// environment variable ZK_WRITE_GOLDEN=1 the golden file is written instead
// (review the difference before committing it).
inline ::testing::AssertionResult matches_golden(const std::string& actual,
                                                 const std::string& name) {
    const std::string path = data_path(name);
    const char* write = std::getenv("ZK_WRITE_GOLDEN");
    if (write && std::string(write) == "1") {
        write_file(path, actual);
        return ::testing::AssertionSuccess();
    }
    std::string expected = read_file(path);
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from golden " << name << ":\n--- golden\n"
                                         << expected << "\n--- actual\n"
                                         << actual;
}

}  // namespace zk::test

namespace zk::test {

// A small interchange: ISA (106 bytes), GS with `version`, then `body`, which
// brings its own ST when `with_st` is false, then SE, GE and IEA.
inline std::string interchange(const std::string& body, const std::string& version = "005010X222A1",
                               bool with_st = true) {
    return "ISA*00*          *00*          *ZZ*SUBMITTERID    *ZZ*RECEIVERID     "
           "*230101*1253*^*00501*000000001*0*T*:~GS*HC*S*R*20230101*1253*1*X*" +
           version + "~" + (with_st ? "ST*837*0001~" : "") + body +
           "SE*9*0001~GE*1*1~IEA*1*000000001~";
}

// `text` as UTF-16 with its byte-order mark, little- or big-endian.
inline std::string utf16(std::string_view text, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) {
        out += little ? c : '\0';
        out += little ? '\0' : c;
    }
    return out;
}

}  // namespace zk::test

namespace zk::test {

// A small tmpfs mounted on a folder of its own, to fill a disk on purpose.
// Mounting needs root; where it is refused, mounted() is false and the test
// skips itself with the reason.
class SmallDisk {
  public:
    explicit SmallDisk(int kilobytes) {
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            refusal_ = std::string("no tmpfs could be mounted: ") + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& refusal() const { return refusal_; }
    const std::string& path() const { return folder_.path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }

  private:
    TempDir folder_;
    bool mounted_ = false;
    std::string refusal_;
};

}  // namespace zk::test
