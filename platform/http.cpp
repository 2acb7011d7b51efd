/*
 * Fetches one address per call with a fresh libcurl handle. Both get and download fill a Sink,
 * naming either a string or an open file, and let perform run the transfer, during which libcurl
 * calls write_body for data and transfer_info for progress. An empty error text means success
 * throughout. On failure get drops the partial body; download renames its temporary file over the
 * target only after the transfer and the fclose both succeeded.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

namespace zk::http {

namespace {

void global_init() {
    // libcurl needs its global set-up before the first handle is made; call_once keeps two threads
    // that fetch for the first time from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes. write_body uses `body` when it is set, so `file` must be open whenever
// `body` is null.
struct Sink {
    std::string* body = nullptr;
    std::FILE* file = nullptr;
    bool write_failed = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body) {
        sink->body->append(data, bytes);
        return bytes;
    }
    if (std::fwrite(data, 1, bytes, sink->file) != bytes) {
        sink->write_failed = true;
        // Returning fewer bytes than were offered makes libcurl abort; the flag lets perform name
        // the file as the cause.
        return 0;
    }
    return bytes;
}

int transfer_info(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    const auto* progress = static_cast<const Progress*>(user);
    // libcurl stops on a nonzero result, so the callback's true (go on) turns into 0.
    return (*progress)(received, expected) ? 0 : 1;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Runs one GET into `sink`; empty on success, else the error text.
std::string perform(const std::string& url, Sink& sink, const Progress& progress,
                    const Limits& limits, bool& cancelled) {
    global_init();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return "the HTTP client could not be started";
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line above: a web server may redirect to another web address but not to a
    // local file.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
    // Together with the next option this aborts only when the rate stays below 1 byte a second for
    // stall_seconds; a slow but moving download has no total time limit.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (progress) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, transfer_info);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);
    }
    CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) return {};
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        cancelled = true;
        return "cancelled";
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        return "HTTP " + std::to_string(status) + " for " + url;
    }
    if (sink.write_failed) return "the file could not be written";
    std::string text = error[0] ? error : curl_easy_strerror(code);
    return text;
}

}  // namespace

Fetched get(const std::string& url, const Progress& progress, const Limits& limits) {
    Fetched fetched;
    Sink sink;
    sink.body = &fetched.body;
    fetched.error = perform(url, sink, progress, limits, fetched.cancelled);
    fetched.ok = fetched.error.empty();
    if (!fetched.ok) fetched.body.clear();
    return fetched;
}

std::string download(const std::string& url, const std::string& path, const Progress& progress,
                     const Limits& limits) {
    // mkstemp fills in the X's and creates the file for its owner alone, hence the fchmod. Lying
    // beside the target, it is on the same file system, which the rename needs.
    std::string scratch = path + ".XXXXXX";
    const int descriptor = ::mkstemp(scratch.data());
    if (descriptor < 0) return "cannot write " + path + ": " + std::strerror(errno);
    ::fchmod(descriptor, 0644);
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        std::remove(scratch.c_str());
        return "cannot write " + path;
    }
    Sink sink;
    sink.file = file;
    bool cancelled = false;
    std::string error = perform(url, sink, progress, limits, cancelled);
    // Closing flushes buffered data, so a full disk may show only here. The file is closed in
    // either case, and an earlier transfer error keeps precedence.
    if (std::fclose(file) != 0 && error.empty()) error = "cannot write " + scratch;
    std::error_code ec;
    if (error.empty()) {
        std::filesystem::rename(scratch, path, ec);
        if (ec) error = "cannot write " + path + ": " + ec.message();
    }
    if (!error.empty()) std::filesystem::remove(scratch, ec);
    return error;
}

std::string file_url(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string text = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
    // Characters an address cannot hold as they are.
    std::string url = "file://";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            // Works byte by byte: a blank, 0x20, becomes %20, and a letter of two UTF-8 bytes
            // becomes two escapes.
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace zk::http
