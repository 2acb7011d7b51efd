// The byte-wise file scan the X12 utilities share: a file read front to back
// in pieces, with the progress meter stepping by bytes and the file-error
// messages of the message window. Memory stays at one read buffer whatever
// the file's size.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "x12/reader.h"

namespace zk {

// Bytes between two settings of the meter: 1,000, or 1,000,000 for a file
// larger than 1,000,000,000 bytes.
std::size_t scan_step(long long size);

enum class ScanEnd {
    Missing,     // the file does not exist: nothing was read
    NotOpened,   // the open failed (its message was shown)
    Done,        // every byte was handed out
    ReadFailed,  // a read failed ("Cfile <ERROR> FC-Fread #" was shown) after the bytes before it
    Cancelled,   // the user cancelled in the progress window
};

// Hands out the bytes of a file in pieces that end on meter steps, and sets
// the meter of the open progress window after each piece to the position
// divided by the size, times 100 (only when the percentage changes).
class ByteScanner {
  public:
    ByteScanner() = default;
    ~ByteScanner();
    ByteScanner(const ByteScanner&) = delete;
    ByteScanner& operator=(const ByteScanner&) = delete;

    // Opens `path`; `open_error` is the message prefix of a failed open.
    // False when the file is missing or could not be opened (see end()).
    bool open(const std::string& path, std::string_view open_error);
    // Sets `piece` to the next bytes; false at the end (see end()).
    bool next(std::string_view& piece);
    ScanEnd end() const { return end_; }
    // With `meter` false the scanner leaves the progress window alone.
    void set_meter(bool meter) { meter_ = meter; }
    // With `text` true a UTF-16 file (byte-order mark FF FE or FE FF) is
    // handed out as its text, one byte a character and no mark, as the
    // interchange readers take it; set before open(). The meter still counts
    // the file's bytes.
    void set_text(bool text) { text_ = text; }

  private:
    // The text of UTF-16 bytes just read.
    std::string_view narrow(std::string_view bytes);

    int fd_ = -1;
    long long size_ = 0;
    long long position_ = 0;
    std::size_t step_ = 1000;
    int percent_ = -1;
    bool meter_ = true;
    bool text_ = false;
    x12::TextEncoding encoding_ = x12::TextEncoding::kBytes;
    std::string units_;  // UTF-16 bytes not yet narrowed (a mark, half a unit)
    std::string narrowed_;
    std::vector<char> buffer_;
    std::string_view unread_;
    ScanEnd end_ = ScanEnd::Missing;
};

// Runs a ByteScanner over `path`, handing every piece to `take`; with `text`
// as ByteScanner::set_text.
ScanEnd scan_file(const std::string& path, std::string_view open_error,
                  const std::function<void(std::string_view)>& take, bool text = false);

// Cuts a file into its segment texts as they stand, terminator included
// (nothing rewritten); the bytes after the last terminator are no segment.
// A segment keeps at most its first kSegmentLimit bytes and its terminator,
// so that a file without terminators stays bounded too.
class RawSegmentReader {
  public:
    static constexpr std::size_t kSegmentLimit = 1 << 20;

    // A UTF-16 file is read as its text (ByteScanner::set_text).
    bool open(const std::string& path, std::string_view open_error, char terminator) {
        terminator_ = terminator;
        scanner_.set_text(true);
        return scanner_.open(path, open_error);
    }
    void set_meter(bool meter) { scanner_.set_meter(meter); }
    // Sets `segment` to the next segment; false at the end.
    bool next(std::string& segment);

  private:
    ByteScanner scanner_;
    std::string_view piece_;
    char terminator_ = '~';
};

}  // namespace zk
