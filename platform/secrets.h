// Protected storage of secrets (database passwords) for the current user.
// A protected value is "ENC1:" followed by base64 of nonce + libsodium
// secretbox ciphertext, under a per-user key kept in
// $XDG_CONFIG_HOME/zkx12p08/secret.key (or ~/.config/zkx12p08/), mode 0600,
// created on first use. A value without the marker is clear text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::secrets {

inline constexpr std::string_view kMarker = "ENC1:";

bool is_protected(std::string_view stored);

// Where the current user's key lives (it may not exist yet); empty when neither
// $XDG_CONFIG_HOME nor a home folder is known.
std::string key_file_path();

// The protected form of `clear`; empty when no key could be made (with `error` set).
std::string protect(std::string_view clear, std::string* error = nullptr);

struct Unprotected {
    bool ok = false;
    std::string value;  // the clear text when ok
    std::string error;  // why not, when !ok
};

// An unmarked value comes back as it stands. A marked value that does not
// decrypt (other user's key, damaged text) is reported, never returned.
Unprotected unprotect(std::string_view stored);

// The current user's store of protected values by name: the file "secrets"
// beside the key, mode 0600, one "name=ENC1:..." line per value. Empty when
// no folder is known.
std::string store_path();

// Keeps `clear`, protected, under `name` (no "=" or line break in it),
// replacing what the name held; an empty text is kept as a value too. False,
// with `error` set, when nothing could be kept.
bool store(std::string_view name, std::string_view clear, std::string* error = nullptr);

struct Stored {
    bool found = false;
    std::string value;  // the clear text when found
    std::string error;  // set when the store or its value could not be read
};
// The value kept under `name`; not found when the store has none (or it does
// not decrypt, with `error` saying why).
Stored fetch(std::string_view name);

// Removes the values kept under `names`. False, with `error` set, when the
// store could not be rewritten.
bool forget(const std::vector<std::string>& names, std::string* error = nullptr);

}  // namespace zk::secrets
