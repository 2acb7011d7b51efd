// X12 interchange reading: the ISA and its three delimiters, the segment
// splitter the parser walks, element and component access, and the probes run
// on a file before it is parsed (version, transaction, starts-with-ISA).
//
// Offsets: an ISA segment has fixed widths (106 bytes with its terminator), so
// the delimiters stand at fixed offsets from the 0-based offset p of its "I":
//   p + 103  element separator (the byte in front of ISA16)
//   p + 104  sub-element separator (ISA16 itself)
//   p + 105  segment terminator
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zk::x12 {

struct Delimiters {
    char terminator = '~';
    char element = '*';
    char component = ':';

    // True when a comma is one of the three: commas then stay as they are
    // instead of reading as blanks.
    bool has_comma() const { return terminator == ',' || element == ',' || component == ','; }
};

// How a file holds its text: one byte per character, or UTF-16 in either byte
// order (the file starts with the byte-order mark FF FE or FE FF). Every
// character of an X12 interchange fits one byte, so every reader here takes a
// UTF-16 file as the same text with one byte per character (a character
// beyond one byte reads as "?"); offsets count those characters.
enum class TextEncoding { kBytes, kUtf16Little, kUtf16Big };

// The encoding that a file's first two bytes announce.
TextEncoding encoding_of_mark(std::string_view head);
// The encoding of a file (kBytes when it cannot be read).
TextEncoding file_encoding(const std::string& path);
// The one-byte text of `count` UTF-16 code units in `units` (2 * count bytes)
// into `text`: a unit beyond one byte reads as "?". Returns the number of
// characters beyond one byte met (a surrogate pair counts once).
std::size_t narrow_utf16(const char* units, std::size_t count, TextEncoding encoding, char* text);

// Which delimiter CTL39400J reads.
enum DelimiterKind : int { kTerminator = 1, kElementSeparator = 2, kComponentSeparator = 3 };

// Offset of the byte before the "I" of the first "ISA" (any letter case) in the
// file; callers add 1 to get the ISA position. 0 when the file has no "ISA" (the
// position is then 1). A missing file gives 0; an open failure shows
// "<ERROR> ISA Check FC-Open #".
long CTL39400AJ(const std::string& path);

// The delimiter `kind` of the interchange whose ISA position is `isa_position`,
// as a one-character string; a single blank when the file is missing, empty or
// too short.
std::string CTL39400J(const std::string& path, int kind, long isa_position);

// The same two steps over bytes already in memory.
// 0-based offset of the "I" of the first "ISA", or 1 when there is none.
long isa_position(std::string_view bytes);
// The three delimiters at `isa_position`; a byte beyond the end reads as blank.
Delimiters delimiters_at(std::string_view bytes, long isa_position);

// Finds the ISA of a file and reads its three delimiters, as the parser does
// (find, add 1, read the three delimiters at that position).
Delimiters read_delimiters(const std::string& path);

// Whether a file can be read as an interchange, and what is wrong when not.
enum class HeadProblem {
    kNone,
    kEmpty,               // no byte at all
    kNoIsa,               // no "ISA" anywhere
    kShortIsa,            // the ISA does not hold its 16 elements in 106 bytes
    kClashingDelimiters,  // two of the three delimiters are the same byte
    kUnreadable,          // the file could not be opened or read
};

// The head of an interchange as the parser reads it: where its ISA stands,
// its delimiters, and whether it can be read at all.
struct InterchangeHead {
    HeadProblem problem = HeadProblem::kNone;
    long isa_position = 1;  // 0-based offset of the "I"; 1 when there is no ISA
    Delimiters delimiters;  // read at the ISA (blanks beyond the end of the file)
    // Only blanks, tabs, line breaks and a byte-order mark stand before the
    // ISA: the file is meant as an interchange, even when it is broken.
    bool isa_leads = false;

    bool ok() const { return problem == HeadProblem::kNone; }
    // True for an interchange, even a broken one (its ISA leads), and for a
    // file that could not be read; false for a file that holds none (an empty
    // file, a text that merely contains the letters "ISA").
    bool meant_as_interchange() const {
        return problem == HeadProblem::kNone || problem == HeadProblem::kUnreadable ||
               ((problem == HeadProblem::kShortIsa ||
                 problem == HeadProblem::kClashingDelimiters) &&
                isa_leads);
    }
    // What is wrong, in words ("no ISA segment" ...); empty when nothing is.
    std::string reason() const;
};

// The head of the interchange in `bytes` (a whole file, or at least its bytes
// up to 106 past the ISA).
InterchangeHead check_interchange(std::string_view bytes);
// The same for a file, reading only its head (a UTF-16 file as its text with
// one byte per character). A missing file reads as empty.
InterchangeHead read_interchange_head(const std::string& path);

// A delimiter byte as text for messages: "\n" and "\r" for line breaks.
std::string printable_byte(char c);

// Walks a buffer once, front to back, handing out its segments. A segment is
// the text between two terminators with every carriage return and line feed
// removed, every comma replaced by a blank (unless `commas_kept`, for an
// interchange whose delimiters include the comma), and the blanks and tabs
// that stand before its identifier dropped. An empty segment (two terminators
// in a row) is handed out as empty text; the text after the last terminator is
// never a segment. A terminator that is itself CR or LF still splits.
class SegmentSplitter {
  public:
    SegmentSplitter(std::string_view bytes, char terminator, bool commas_kept = false);

    // Sets `segment` to the next segment and returns true, or returns false at
    // the end. The view stays valid until the next call (it points into the
    // buffer, or into the splitter's scratch when bytes had to be rewritten).
    bool next(std::string_view& segment);
    // Bytes consumed so far (for progress meters).
    std::size_t position() const { return pos_; }
    // True when the last segment was rewritten into the scratch.
    bool rewritten() const { return rewritten_; }

  private:
    // True when bytes [begin, end) hold a comma, CR or LF.
    bool needs_rewrite(std::size_t begin, std::size_t end);

    std::string_view bytes_;
    char terminator_;
    bool commas_kept_;
    std::size_t pos_ = 0;
    std::string scratch_;
    bool rewritten_ = false;
    // Where the next comma, CR and LF stand (the buffer's size when none is
    // left): each is searched again only once the walk has passed it, so a
    // byte kind that never occurs costs one search for the whole buffer.
    std::size_t next_special_[3] = {0, 0, 0};
    bool specials_known_ = false;
};

// The same segments as SegmentSplitter over the whole file, read from the file
// in pieces into two buffers of about a piece each (more only for a segment
// longer than a piece), whatever the file's size. The buffers take the pieces
// in turn, so a segment handed out stays where it is until the second refill
// after it (see refills()), unless it had to be rewritten.
class SegmentReader {
  public:
    // Small enough for the buffers to stay in the processor's cache.
    static constexpr std::size_t kDefaultPieceSize = 256u << 10;

    explicit SegmentReader(std::size_t piece_size = kDefaultPieceSize);
    ~SegmentReader();
    SegmentReader(const SegmentReader&) = delete;
    SegmentReader& operator=(const SegmentReader&) = delete;

    // Opens `path`; a failure shows the file error message, and the reader
    // then hands out no segment.
    bool open(const std::string& path);
    // The byte that ends segments ('~' unless set); set it before the first next().
    void set_terminator(char terminator) { terminator_ = terminator; }
    // The terminator, and whether commas stay (a comma is a delimiter).
    void set_delimiters(const Delimiters& d) {
        terminator_ = d.terminator;
        commas_kept_ = d.has_comma();
    }
    // As SegmentSplitter::next; a read error shows the file error message and
    // ends the walk.
    bool next(std::string_view& segment);
    // How often the reader moved to its other buffer. A segment handed out
    // before the count changed stays valid until it changes again; one that
    // was rewritten() only until the next call.
    std::uint64_t refills() const { return refills_; }
    bool rewritten() const { return splitter_.rewritten(); }
    // Bytes of the file consumed so far, and the file's size (for progress).
    std::size_t position() const { return buffer_offset_ + splitter_.position(); }
    std::size_t size() const { return file_size_; }
    // After next() returned false: true when the file ended with text after
    // its last terminator (anything but blanks, line breaks and control
    // bytes), that is in mid-segment.
    bool ends_in_mid_segment() const;

  private:
    // Moves the unfinished tail to the front and reads until the buffer holds
    // a segment end or the file ends. False when no complete segment is left.
    bool refill();
    // One past the last byte of `buffer_` that ends a segment; 0 when none.
    std::size_t complete_end() const;

    // Reads up to `n` characters of the file's text into `buffer`.
    ssize_t read_text(char* buffer, std::size_t n);

    char terminator_ = '~';
    bool commas_kept_ = false;
    TextEncoding encoding_ = TextEncoding::kBytes;
    std::size_t text_read_ = 0;  // characters read so far (UTF-16 files)
    std::size_t piece_size_;
    int fd_ = -1;
    bool at_end_ = true;
    std::size_t file_size_ = 0;
    std::string buffers_[2];
    std::string* buffer_ = &buffers_[0];  // the one being walked
    std::uint64_t refills_ = 0;
    std::size_t filled_ = 0;         // bytes of *buffer_ holding file data
    std::size_t buffer_offset_ = 0;  // file offset of (*buffer_)[0]
    std::size_t walked_end_ = 0;     // bytes of buffer_ the splitter walks
    SegmentSplitter splitter_{std::string_view(), '~'};
};

// Element n of a segment (0 = the identifier); empty when the segment has fewer.
std::string_view CTL39400AU(std::string_view segment, int n, char element_separator);
// Element m - 1 (ordinal 1 is the identifier).
std::string_view CTL48400M(std::string_view segment, int m, char element_separator);
// Component k (1-based) of an element; empty when absent.
std::string_view CTL48400D(std::string_view element, char component_separator, int k);

// GS08 of the first GS segment ending within the first 1,001 bytes; empty when
// none. With `debug` it writes "tdebug.log" in the current folder (replacing
// any earlier one) with the trace of its scan.
std::string CTL48400K(const std::string& path, bool debug);

// Element 1 of the first ST segment of the file (the transaction set
// identifier, such as "837"); empty when there is none.
std::string transaction_probe(const std::string& path);

// The transaction set identifier (ST01) of the first ST segment and, when the
// segment right after it is a BHT, its BHT02 (the 278 tells a request, "13",
// from a response, "11", there); empty texts for what is not found.
struct TransactionIds {
    std::string st01;
    std::string bht02;
};
TransactionIds transaction_ids(const std::string& path);

// True when the first three bytes of the file are "ISA" in any letter case.
bool CTL39400AK(const std::string& path);

}  // namespace zk::x12
