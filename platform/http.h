// Fetching documents and files by address over libcurl: http://, https://
// and file:// addresses, with connection and stall timeouts. A fetch reports
// its failure as a text (the client's error, or the HTTP status) and never
// leaves part of a file behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zk::http {

// Called while data arrives with the bytes received and the bytes expected
// (0 while unknown); returning false stops the transfer.
using Progress = std::function<bool(std::int64_t received, std::int64_t expected)>;

struct Limits {
    long connect_seconds = 15;  // to open the connection
    long stall_seconds = 30;    // with fewer than 1 byte a second arriving
};

struct Fetched {
    bool ok = false;
    bool cancelled = false;  // the progress callback stopped it
    std::string body;        // the whole body when ok
    std::string error;       // what went wrong when !ok
};

// GET of `url`, the whole body in memory. An HTTP status of 400 or above is
// a failure ("HTTP 404" ...).
Fetched get(const std::string& url, const Progress& progress = {}, const Limits& limits = {});

// GET of `url` into `path`: the body goes to a scratch file beside `path`
// that replaces `path` only when the whole body arrived. On failure `path` is
// as it was and the scratch file is gone. Returns empty on success, else what
// went wrong ("cancelled" when the progress callback stopped it).
std::string download(const std::string& url, const std::string& path, const Progress& progress = {},
                     const Limits& limits = {});

// The file:// address of a local folder or file (`path` made absolute).
std::string file_url(const std::string& path);

}  // namespace zk::http
