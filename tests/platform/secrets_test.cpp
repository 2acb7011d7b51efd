/*
 * Checks how secrets are encrypted, decrypted and kept by name. A value goes through protect(),
 * which makes the key file on first use and returns marked one-line text, and comes back through
 * unprotect(), which reads that key but never makes one. The named store writes such text into a
 * second file beside the key. The fixture gives each test an empty configuration folder by
 * changing two environment variables, which belong to the whole process, so these tests must not
 * run in parallel threads.
 */
#include "platform/secrets.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace zk::secrets {
namespace {

// Points XDG_CONFIG_HOME (and HOME) into a temporary folder for each test.
class Secrets : public testing::Test {
  protected:
    void SetUp() override {
        // An array and not a pointer to the literal, because mkdtemp writes the final name into
        // it.
        char pattern[] = "/tmp/zk_secrets_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The old values must be saved before the variables are overwritten, or TearDown would
        // restore the test's own folders.
        save("XDG_CONFIG_HOME", old_xdg_);
        save("HOME", old_home_);
        // Neither folder is created here, so the first protect() has to make the whole path.
        setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
        setenv("HOME", (dir_ + "/home").c_str(), 1);
    }
    void TearDown() override {
        restore("XDG_CONFIG_HOME", old_xdg_);
        restore("HOME", old_home_);
        std::filesystem::remove_all(dir_);
    }

    static void save(const char* name, std::optional<std::string>& slot) {
        // A variable that was not set leaves the slot empty, and restore() then removes it again
        // instead of setting it to an empty string.
        if (const char* v = getenv(name)) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }
    static unsigned mode_of(const std::string& path) {
        struct stat st {};
        // A file that cannot be examined gives 0, which matches no mode expected below. The mask
        // drops the file type and keeps the permission bits with the set-id and sticky bits.
        if (stat(path.c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

    // The path is spelled out here on its own, so the tests compare key_file_path() with a fixed
    // layout and not with itself.
    std::string key_path() const { return dir_ + "/xdg/zkx12p08/secret.key"; }

    std::string dir_;
    std::optional<std::string> old_xdg_;
    std::optional<std::string> old_home_;
};

TEST_F(Secrets, RoundTripCreatesPrivateKeyOnce) {
    EXPECT_EQ(key_file_path(), key_path());
    // Asking for the path creates nothing; the key appears with the first protect().
    EXPECT_FALSE(std::filesystem::exists(key_path()));
    // The samples include an empty string, a NUL and a non-ASCII byte, and a long text. The
    // explicit length 6 keeps the bytes after the NUL.
    for (std::string clear : {std::string("S3cret;pw"), std::string(), std::string("a\0b\xff,=", 6),
                              std::string(5000, 'x')}) {
        std::string error;
        std::string stored = protect(clear, &error);
        EXPECT_EQ(error, "");
        ASSERT_TRUE(is_protected(stored));
        // Without commas, blanks or line ends the stored text can stand as one field in a line of
        // a text file.
        EXPECT_EQ(stored.find_first_of(",\r\n "), std::string::npos);
        Unprotected back = unprotect(stored);
        EXPECT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.value, clear);
    }
    EXPECT_EQ(mode_of(key_path()), 0600u);
    EXPECT_EQ(mode_of(dir_ + "/xdg/zkx12p08"), 0700u);
    EXPECT_EQ(std::filesystem::file_size(key_path()), 32u);
    // Only the key file is left in the folder (no scratch file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "/xdg/zkx12p08"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(Secrets, EachProtectionUsesAFreshNonce) {
    std::string a = protect("same");
    std::string b = protect("same");
    // The same input never has to give the same text, so stored values cannot be compared to see
    // whether two secrets are equal; they have to be decrypted first.
    EXPECT_NE(a, b);
    EXPECT_EQ(unprotect(a).value, "same");
    EXPECT_EQ(unprotect(b).value, "same");
}

TEST_F(Secrets, UnmarkedValueIsClearText) {
    // The marker counts only in capitals and at the very start. Anything else is returned
    // unchanged with ok set, and needs no key.
    for (std::string clear : {"", "pw", "enc1:lower", " ENC1:indented"}) {
        Unprotected back = unprotect(clear);
        EXPECT_TRUE(back.ok);
        EXPECT_EQ(back.value, clear);
        EXPECT_FALSE(is_protected(clear));
    }
    EXPECT_FALSE(std::filesystem::exists(key_path()));
}

TEST_F(Secrets, UnprotectWithoutKeyFileNeverCreatesOne) {
    std::string stored = protect("pw");
    ASSERT_TRUE(is_protected(stored));
    // Removing the folder as well as the key lets the last check see whether the read brought
    // either of them back.
    std::filesystem::remove_all(dir_ + "/xdg");
    Unprotected back = unprotect(stored);
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.value, "");
    EXPECT_NE(back.error.find("no key file"), std::string::npos) << back.error;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/xdg"));
}

TEST_F(Secrets, DamagedValuesAreReported) {
    std::string good = protect("S3cret;pw");
    ASSERT_TRUE(is_protected(good));
    std::string flipped = good;
    // Swapping A and B always changes the character and leaves valid base64, so decoding still
    // works and the change has to be caught when the value is decrypted.
    char& c = flipped[kMarker.size() + 30];
    c = c == 'A' ? 'B' : 'A';
    // Cutting or adding four characters keeps whole base64 groups, so those two cases also get
    // past the decoding. Each failure must give an empty value along with the error, never a
    // partly decrypted one.
    const std::string damaged[] = {
        "ENC1:",
        "ENC1:junk",                                  // valid base64, too short
        "ENC1:not base64!",                           // not base64
        good.substr(0, good.size() - 4),              // truncated
        good + "AAAA",                                // extended
        flipped,                                      // altered
        good.substr(0, good.size() - 1) + "\n",       // trailing garbage
        std::string(kMarker) + std::string(40, '='),  // only padding
    };
    for (const std::string& stored : damaged) {
        Unprotected back = unprotect(stored);
        EXPECT_FALSE(back.ok) << stored;
        EXPECT_EQ(back.value, "") << stored;
        EXPECT_NE(back.error, "") << stored;
    }
}

TEST_F(Secrets, OtherKeyDoesNotDecrypt) {
    std::string stored = protect("pw");
    ASSERT_TRUE(is_protected(stored));
    std::filesystem::remove(key_path());
    // With the key file gone, protect() makes a new one, so the older text meets a well-formed key
    // that is simply the wrong one.
    ASSERT_TRUE(is_protected(protect("new key")));  // makes a different key
    Unprotected back = unprotect(stored);
    EXPECT_FALSE(back.ok);
    EXPECT_NE(back.error, "");
}

TEST_F(Secrets, DamagedKeyFileIsReported) {
    std::string stored = protect("pw");
    ASSERT_TRUE(is_protected(stored));
    // One byte short of the 32 a key file has.
    std::filesystem::resize_file(key_path(), 31);
    Unprotected back = unprotect(stored);
    EXPECT_FALSE(back.ok);
    EXPECT_NE(back.error.find("damaged"), std::string::npos) << back.error;
    std::string error;
    // protect() reports the damage instead of making a new key, because replacing the file would
    // make all values stored under the old key unreadable.
    EXPECT_EQ(protect("pw", &error), "");
    EXPECT_NE(error, "");
    EXPECT_EQ(std::filesystem::file_size(key_path()), 31u);  // never replaced
}

TEST_F(Secrets, HomeConfigWhenXdgUnsetOrRelative) {
    // The null pointer stands for an unset variable; the cast gives the three list items one type.
    // Empty and relative values count as unset, so the key must not end up below the current
    // folder.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        if (xdg)
            setenv("XDG_CONFIG_HOME", xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string expected = dir_ + "/home/.config/zkx12p08/secret.key";
        EXPECT_EQ(key_file_path(), expected);
        // The first pass creates the key under HOME and the later two use it again.
        std::string stored = protect("pw");
        EXPECT_EQ(unprotect(stored).value, "pw");
        EXPECT_EQ(mode_of(expected), 0600u);
    }
    EXPECT_FALSE(std::filesystem::exists(key_path()));
}

TEST_F(Secrets, KeyFolderThatCannotBeMadeIsReported) {
    // The temporary stream closes at the end of the statement, leaving a plain file where a folder
    // is needed, so creating the path fails whatever rights the user has.
    std::ofstream(dir_ + "/xdg") << "a file where the folder should be";
    std::string error;
    EXPECT_EQ(protect("pw", &error), "");
    EXPECT_NE(error, "");
}

TEST_F(Secrets, StoreKeepsValuesByNameProtectedInAPrivateFile) {
    const std::string path = dir_ + "/xdg/zkx12p08/secrets";
    EXPECT_EQ(store_path(), path);
    EXPECT_FALSE(fetch("ZKX12P08.ODBC.1").found);
    EXPECT_FALSE(std::filesystem::exists(path));  // a read makes nothing

    ASSERT_TRUE(store("ZKX12P08.ODBC.1", "Hunter2;pw"));
    ASSERT_TRUE(store("ZKX12P08.ODBC.2", ""));  // an empty password is kept too
    ASSERT_TRUE(store("OTHER.ODBC.1", "other"));
    ASSERT_TRUE(store("ZKX12P08.ODBC.1", "replaced"));
    EXPECT_EQ(mode_of(path), 0600u);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("Hunter2"), std::string::npos);
    EXPECT_EQ(text.find("replaced"), std::string::npos);
    // Four calls to store() leave three lines, because the second one for ZKX12P08.ODBC.1 replaces
    // the first.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    for (const char* line :
         {"ZKX12P08.ODBC.1=ENC1:", "ZKX12P08.ODBC.2=ENC1:", "OTHER.ODBC.1=ENC1:"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    struct Row {
        const char* name;
        bool found;
        const char* value;
    };
    // The last two names are shorter and longer than a stored one by a single character, so a
    // lookup by prefix would wrongly find them.
    const Row rows[] = {{"ZKX12P08.ODBC.1", true, "replaced"},
                        {"ZKX12P08.ODBC.2", true, ""},
                        {"OTHER.ODBC.1", true, "other"},
                        {"ZKX12P08.ODBC.", false, ""},
                        {"ZKX12P08.ODBC.11", false, ""}};
    for (const Row& row : rows) {
        Stored stored = fetch(row.name);
        EXPECT_EQ(stored.found, row.found) << row.name;
        EXPECT_EQ(stored.value, row.value) << row.name;
    }

    // The third name was never stored, and forgetting it still counts as success.
    ASSERT_TRUE(forget({"ZKX12P08.ODBC.1", "ZKX12P08.ODBC.2", "ZKX12P08.ODBC.3"}));
    EXPECT_FALSE(fetch("ZKX12P08.ODBC.1").found);
    EXPECT_FALSE(fetch("ZKX12P08.ODBC.2").found);
    EXPECT_EQ(fetch("OTHER.ODBC.1").value, "other");
    EXPECT_EQ(mode_of(path), 0600u);
    // Only the key and the store are left (no scratch file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "/xdg/zkx12p08"),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(Secrets, StoreRefusesBadNamesAndReportsDamagedValues) {
    // A line has the form name=value, so a name with '=' or a line break could not be read back as
    // it was written, and an empty one is refused too.
    for (const char* name : {"", "a=b", "line\nbreak"}) {
        std::string error;
        EXPECT_FALSE(store(name, "pw", &error)) << name;
        EXPECT_NE(error, "");
    }
    ASSERT_TRUE(store("good", "pw"));
    // Lines added by hand: one without the marker and one whose marked value is too short. The
    // store accepts neither, although unprotect() alone would return the unmarked one as clear
    // text.
    std::ofstream(store_path(), std::ios::app) << "clear=pw\nbroken=ENC1:AAAA\n";
    // A bad line does not affect the entries around it.
    EXPECT_EQ(fetch("good").value, "pw");
    for (const char* name : {"clear", "broken"}) {
        Stored stored = fetch(name);
        EXPECT_FALSE(stored.found) << name;
        EXPECT_EQ(stored.value, "");
        EXPECT_NE(stored.error, "") << name;
    }
    // Another user's key: not found, never returned.
    std::filesystem::remove(key_path());
    // protect() makes a new key here, so the entry is still in the store but can no longer be
    // decrypted.
    ASSERT_TRUE(is_protected(protect("new key")));
    EXPECT_FALSE(fetch("good").found);
}

TEST_F(Secrets, StoreInAFolderThatCannotBeMadeIsReported) {
    std::ofstream(dir_ + "/xdg") << "a file where the folder should be";
    std::string error;
    EXPECT_FALSE(store("name", "pw", &error));
    EXPECT_NE(error, "");
    // Reading from a store that could not be made finds nothing, just as with one that has not
    // been written yet.
    EXPECT_FALSE(fetch("name").found);
}

}  // namespace
}  // namespace zk::secrets
