/*
 * Encrypts short texts under a per-user key file and keeps them by name in a text file beside it.
 * protect makes the key on first need and turns clear text into a marked base64 string; unprotect
 * reverses that and never creates a key. store, fetch and forget read the whole store into a list
 * of pairs, work on that, and where something changed write the whole list back. Both files are
 * replaced or created through a scratch file in the same folder. Failures travel as a false or
 * empty result plus an error text.
 */
#include "platform/secrets.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zk::secrets {

namespace {

constexpr const char* kFolderName = "zkx12p08";
constexpr const char* kKeyFileName = "secret.key";
constexpr const char* kStoreFileName = "secrets";
// Encoding and decoding must use the same variant. This one pads with "=", which is why a stored
// value may itself contain that character.
constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

// The key, wiped when it goes out of scope.
struct Key {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    // sodium_memzero is used because the compiler may drop a plain memset on memory that is about
    // to go away.
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

std::string errno_text(int error_number) {
    return std::strerror(error_number);
}

// XDG_CONFIG_HOME wins, then HOME, then the home folder in the user database. With HOME set to
// "/home/u" and no XDG_CONFIG_HOME the result is "/home/u/.config/zkx12p08". Empty means no folder
// is known, which callers must check before adding a file name.
std::string config_folder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as the base-directory rules say.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + kFolderName;
    const char* home = std::getenv("HOME");
    std::string home_dir = home && home[0] ? home : "";
    if (home_dir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home_dir = pw->pw_dir;
    }
    if (home_dir.empty()) return {};
    return home_dir + "/.config/" + kFolderName;
}

// Creates `folder` and any missing parents with mode 0700.
bool make_folders(const std::string& folder, std::string* error) {
    // The search starts at 1 so that the leading slash does not yield an empty first part. "/a/b"
    // gives "/a", then "/a/b" when no further slash is found, and the loop ends there.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            // Saved before stat can overwrite errno. mkdir may fail for another reason than
            // EEXIST, such as a read-only parent, on a folder that is already there; that is no
            // error here.
            int mkdir_errno = errno;
            struct stat st {};
            if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                *error = "cannot create folder " + part + ": " + errno_text(mkdir_errno);
                return false;
            }
        }
        if (slash == std::string::npos) break;
    }
    // EEXIST is also reported for a plain file, so the last part still has to prove to be a
    // folder.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "not a folder: " + folder;
        return false;
    }
    return true;
}

// kMissing is kept apart from kFailed because protect makes a new key only for the former. A key
// that exists but cannot be read must not lead to a new one.
enum class ReadKey { kOk, kMissing, kFailed };

ReadKey read_key(const std::string& path, Key& key, std::string* error) {
    // O_NOFOLLOW makes the open fail when the key file itself is a symbolic link; that counts as
    // kFailed, not as missing.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) {
            *error = "no key file " + path;
            return ReadKey::kMissing;
        }
        *error = "cannot open key file " + path + ": " + errno_text(errno);
        return ReadKey::kFailed;
    }
    // One byte more than a key, to see a file that is too long.
    unsigned char buffer[crypto_secretbox_KEYBYTES + 1];
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the buffer is full or
    // the file ends. With a 32-byte key the buffer holds 33: got is 32 for a whole key, 33 for a
    // file that is too long, and less for a short one.
    while (got < sizeof buffer) {
        ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bool whole = got == crypto_secretbox_KEYBYTES;
    if (whole) std::memcpy(key.bytes.data(), buffer, key.bytes.size());
    // The buffer held a copy of the key, so it is wiped on the damaged path as well as on the good
    // one.
    sodium_memzero(buffer, sizeof buffer);
    if (!whole) {
        *error = "key file " + path + " is damaged";
        return ReadKey::kFailed;
    }
    return ReadKey::kOk;
}

// A write may take only part of the data, so it goes on from where the last one stopped. An
// interrupted call is repeated; on false, errno tells the caller why.
bool write_all(int fd, const unsigned char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a new key file. The key is written to a private scratch file that is
// then linked under the final name, so no reader ever sees half a key and a
// key made by another process at the same moment wins over ours.
bool create_key(const std::string& folder, const std::string& path, std::string* error) {
    if (!make_folders(folder, error)) return false;
    Key key;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    // The process number keeps two processes from sharing a scratch file. A leftover with the same
    // name is removed first, because O_EXCL refuses an existing file.
    std::string scratch = path + ".new" + std::to_string(::getpid());
    ::unlink(scratch.c_str());
    int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create key file " + path + ": " + errno_text(errno);
        return false;
    }
    // fchmod sets the mode exactly, whatever the umask took away at open. The data is synced
    // before the file gets its final name.
    bool ok = ::fchmod(fd, 0600) == 0 && write_all(fd, key.bytes.data(), key.bytes.size()) &&
              ::fsync(fd) == 0;
    int write_errno = errno;
    ::close(fd);
    // link refuses an existing target, where rename would replace it and leave values protected
    // under the old key unreadable. EEXIST therefore counts as success: a key is in place, though
    // not the one made here, so the caller must read the file back.
    if (ok && ::link(scratch.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        ok = false;
        write_errno = errno;
    }
    ::unlink(scratch.c_str());
    if (!ok) *error = "cannot write key file " + path + ": " + errno_text(write_errno);
    return ok;
}

// The lines of the store as name and stored value; a missing file is an
// empty store.
bool read_store(const std::string& path, std::vector<std::pair<std::string, std::string>>& entries,
                std::string* error) {
    entries.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // No store yet is the normal state before the first store call, so entries stays empty and
        // the call succeeds.
        if (errno == ENOENT) return true;
        *error = "cannot open " + path + ": " + errno_text(errno);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = "cannot read " + path + ": " + errno_text(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        // The split is at the first "=", so base64 padding stays in the value: "db=ENC1:QQ=="
        // gives "db" and "ENC1:QQ==". Lines without "=" are skipped and so vanish at the next
        // rewrite. Repeated names stay as separate entries.
        if (std::size_t equals = line.find('='); equals != std::string_view::npos)
            entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return true;
}

// Replaces the store with `entries`: written to a private scratch file first
// and renamed over the store, so a reader sees the old or the new whole.
bool write_store(const std::string& folder, const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& entries,
                 std::string* error) {
    if (!make_folders(folder, error)) return false;
    std::string text;
    // Names and values go out unescaped; store keeps "=" and line breaks out of names so that
    // read_store can split the lines again.
    for (const auto& [name, value] : entries) text += name + "=" + value + "\n";
    std::string scratch = path + ".new" + std::to_string(::getpid());
    ::unlink(scratch.c_str());
    int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create " + scratch + ": " + errno_text(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 &&
              write_all(fd, reinterpret_cast<const unsigned char*>(text.data()), text.size()) &&
              ::fsync(fd) == 0;
    // Saved here because the close and unlink below may change errno before the message is built.
    int write_errno = errno;
    // close can report a delayed write error, and the old store must then stay in place, so it is
    // checked before the rename.
    if (::close(fd) != 0 && ok) {
        ok = false;
        write_errno = errno;
    }
    if (ok && ::rename(scratch.c_str(), path.c_str()) != 0) {
        ok = false;
        write_errno = errno;
    }
    if (!ok) {
        ::unlink(scratch.c_str());
        *error = "cannot write " + path + ": " + errno_text(write_errno);
    }
    return ok;
}

bool sodium_ready(std::string* error) {
    // sodium_init returns 0 the first time and 1 when already initialised, so it can be called
    // before each use; only a negative result is a failure.
    if (sodium_init() >= 0) return true;
    *error = "the cryptography library could not start";
    return false;
}

}  // namespace

bool is_protected(std::string_view stored) {
    // substr stops at the end of a shorter text, so "ENC" or an empty value compares unequal.
    return stored.substr(0, kMarker.size()) == kMarker;
}

std::string key_file_path() {
    std::string folder = config_folder();
    return folder.empty() ? std::string() : folder + "/" + kKeyFileName;
}

std::string protect(std::string_view clear, std::string* error) {
    std::string local_error;
    // The helpers write through their error pointer without checking it, so a caller's null is
    // replaced by a local string here, and likewise in store and forget.
    std::string& why = error ? *error : local_error;
    why.clear();
    if (!sodium_ready(&why)) return {};
    std::string folder = config_folder();
    if (folder.empty()) {
        why = "no folder for the key file: neither XDG_CONFIG_HOME nor a home folder is set";
        return {};
    }
    std::string path = folder + "/" + kKeyFileName;
    Key key;
    ReadKey state = read_key(path, key, &why);
    if (state == ReadKey::kMissing) {
        if (!create_key(folder, path, &why)) return {};
        // The key is read back from the file rather than passed on by create_key, since another
        // process may have put its own there first.
        state = read_key(path, key, &why);
    }
    if (state != ReadKey::kOk) return {};
    // After a first use, why still holds the "no key file" text from the first read, which was no
    // failure.
    why.clear();

    // The box is nonce, authentication tag and ciphertext in one run. With a 24-byte nonce and a
    // 16-byte tag, a clear text of 10 bytes takes 50. An empty text still takes 40, so a
    // successful result is never empty and callers can take empty as failure.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   clear.size());
    unsigned char* nonce = box.data();
    // Each call needs a new nonce under the same key; protecting the same text twice therefore
    // gives different results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                          key.bytes.data());
    // The length includes the closing null that sodium_bin2base64 writes, and the resize below
    // drops it. 50 bytes become 68 characters plus the null.
    std::string text(sodium_base64_ENCODED_LEN(box.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), kVariant);
    text.resize(std::strlen(text.c_str()));
    return std::string(kMarker) + text;
}

Unprotected unprotect(std::string_view stored) {
    Unprotected result;
    // Clear text passes through with ok set, so a caller can hand over a value without knowing
    // which kind it is.
    if (!is_protected(stored)) {
        result.ok = true;
        result.value = std::string(stored);
        return result;
    }
    if (!sodium_ready(&result.error)) return result;
    std::string_view encoded = stored.substr(kMarker.size());
    // An upper bound for the decoded size: 68 characters give 68 / 4 * 3 + 3 = 54 bytes of room
    // for 50. The extra 3 cover a length that is not a multiple of 4.
    std::vector<unsigned char> box(encoded.size() / 4 * 3 + 3);
    std::size_t box_size = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at a foreign character and still returns 0, so end
    // must also be compared with the end of the text.
    if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr,
                          &box_size, &end, kVariant) != 0 ||
        end != encoded.data() + encoded.size()) {
        result.error = "protected value is damaged (not base64)";
        return result;
    }
    // Without this check the subtraction that gives clear_size would wrap around. Exactly nonce
    // plus tag is allowed and stands for an empty text.
    if (box_size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        result.error = "protected value is damaged (too short)";
        return result;
    }
    std::string path = key_file_path();
    if (path.empty()) {
        result.error = "no key file: neither XDG_CONFIG_HOME nor a home folder is set";
        return result;
    }
    Key key;
    // A missing key is an error here: a newly made one could not open a value protected under
    // another.
    if (read_key(path, key, &result.error) != ReadKey::kOk) return result;
    std::size_t clear_size = box_size - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string clear(clear_size, '\0');
    const unsigned char* nonce = box.data();
    // The call checks the tag as it decrypts, so a different key or a changed byte ends here and
    // result.value stays empty.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(clear.data()), nonce + crypto_secretbox_NONCEBYTES,
            box_size - crypto_secretbox_NONCEBYTES, nonce, key.bytes.data()) != 0) {
        result.error = "protected value does not decrypt with this user's key (" + path + ")";
        return result;
    }
    result.ok = true;
    result.value = std::move(clear);
    return result;
}

std::string store_path() {
    std::string folder = config_folder();
    return folder.empty() ? std::string() : folder + "/" + kStoreFileName;
}

bool store(std::string_view name, std::string_view clear, std::string* error) {
    std::string local_error;
    std::string& why = error ? *error : local_error;
    why.clear();
    // An empty name is refused too. The check comes before protect, so a bad name does not cause a
    // key to be made.
    if (name.empty() || name.find_first_of("=\r\n") != std::string_view::npos) {
        why = "a stored value's name may not hold \"=\" or a line break";
        return false;
    }
    std::string protected_value = protect(clear, &why);
    if (protected_value.empty()) return false;
    // No test for an empty folder is needed: protect has already failed in that case.
    std::string folder = config_folder();
    std::string path = folder + "/" + kStoreFileName;
    std::vector<std::pair<std::string, std::string>> entries;
    if (!read_store(path, entries, &why)) return false;
    bool replaced = false;
    // The loop does not stop at the first match, so if the file holds a name twice, both lines get
    // the new value.
    for (auto& [held, value] : entries)
        if (held == name) {
            value = protected_value;
            replaced = true;
        }
    if (!replaced) entries.emplace_back(std::string(name), protected_value);
    return write_store(folder, path, entries, &why);
}

Stored fetch(std::string_view name) {
    Stored result;
    std::string path = store_path();
    if (path.empty()) {
        result.error = "no folder for the store: neither XDG_CONFIG_HOME nor a home folder is set";
        return result;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    if (!read_store(path, entries, &result.error)) return result;
    // The first entry with the name decides. If there is none, found is false and error stays
    // empty, which tells a missing value from an unreadable one.
    for (const auto& [held, value] : entries) {
        if (held != name) continue;
        // Only protected values are kept here; anything else is damage.
        if (!is_protected(value)) {
            result.error = "the value kept under " + held + " is damaged";
            return result;
        }
        Unprotected clear = unprotect(value);
        result.found = clear.ok;
        result.value = std::move(clear.value);
        result.error = std::move(clear.error);
        return result;
    }
    return result;
}

bool forget(const std::vector<std::string>& names, std::string* error) {
    std::string local_error;
    std::string& why = error ? *error : local_error;
    why.clear();
    std::string folder = config_folder();
    if (folder.empty()) return true;  // no store, nothing kept
    std::string path = folder + "/" + kStoreFileName;
    std::vector<std::pair<std::string, std::string>> entries;
    if (!read_store(path, entries, &why)) return false;
    auto removed = std::erase_if(entries, [&names](const auto& entry) {
        return std::find(names.begin(), names.end(), entry.first) != names.end();
    });
    // With nothing removed the file is left alone, so names that are not held count as success and
    // no folder or store is created for them.
    return removed == 0 || write_store(folder, path, entries, &why);
}

}  // namespace zk::secrets
