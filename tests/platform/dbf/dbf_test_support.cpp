/*
 * Gives DBF tests scratch folders, byte helpers and a second opinion on tables and indexes from
 * Perl and Python child processes. Apart from the tag list, a reader function writes a generated
 * script into a TempDir, starts it with run() and parses the lines it prints. Keys and field texts
 * cross the pipe as hex, so tabs, line breaks and high bytes in the data can't be mistaken for
 * separators. A child that exits with an error gives nullopt, which stays distinct from an empty
 * result. our_rows builds the same row shape through Table, so the views compare with ==.
 */
#include "dbf_test_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zk::dbf::test {

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/zk_dbf_XXXXXX";
    // mkdtemp replaces the six X's inside the buffer itself, so path_ is copied from base only
    // after the call.
    if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
    path_ = base;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec; the throwing one would end the
    // test program from inside a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that can't be opened gives an empty string, the same as an empty file.
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a negative char would index before the table. Byte 0xE4 gives 14
    // and 4, so "e4".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string unhex(const std::string& text) {
    std::string out;
    // Digits sort below letters in ASCII, and | 0x20 folds upper case to lower, so "1F" and "1f"
    // both give 1 * 16 + 15 = 31. Characters outside hex aren't detected.
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    // Testing i + 1 drops an odd last digit and copes with empty text, where size() - 1 would wrap
    // around.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(value(text[i]) * 16 + value(text[i + 1]));
    return out;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::optional<std::string> run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose waits for the child and returns its exit status. Output already read is thrown away
    // when that isn't zero, so callers don't parse half a dump.
    int rc = pclose(pipe);
    if (rc != 0) return std::nullopt;
    return out;
}

bool have_perl_xbase() {
    // The static runs the probe once per process; later calls reuse the answer. The probe just
    // loads both modules and exits.
    static const bool ok = std::system("perl -MXBase -MXBase::Index -e 1 >/dev/null 2>&1") == 0;
    return ok;
}

bool have_dbfread() {
    // Uses the same interpreter path as dbfread_rows, so the answer holds for the Python that will
    // run the script.
    static const bool ok = std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0;
    return ok;
}

namespace {

// A final newline adds no empty last element, but blank lines in between are kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Empty pieces are kept, also at the end: "a\t\tb" gives three parts and "" gives one. Callers can
// therefore read parts[0] without a size check.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        out.push_back(
            line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

std::string script_file(const TempDir& dir, const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    write_bytes(path, text);
    return path;
}

// Opens the index in Perl: $i, for an NTX file or one CDX tag.
std::string perl_open(const std::string& path, IndexKind kind, const std::string& tag) {
    // The path and tag go into single-quoted Perl strings unescaped, so they must not contain a
    // quote or backslash. The die makes Perl exit with an error, which run() turns into nullopt.
    if (kind == IndexKind::Ntx)
        return "my $i = XBase::Index->new('" + path +
               "', type => 'char') or die XBase::Index->errstr;\n";
    return "my $i = XBase::Index->new('" + path + "', tag => '" + tag +
           "', type => 'char') or die XBase::Index->errstr;\n";
}

}  // namespace

std::optional<std::vector<Entry>> perl_index_entries(const std::string& index_path, IndexKind kind,
                                                     const std::string& tag) {
    TempDir dir;
    std::string script = script_file(
        dir, "dump.pl",
        "use XBase; use XBase::Index;\n" + perl_open(index_path, kind, tag) +
            "$i->prepare_select;\n"
            "while (my ($k, $r) = $i->fetch) { print unpack('H*', $k), \"\\t$r\\n\"; }\n");
    // Perl's messages are discarded, so a failure shows up as nullopt alone. The TempDir must
    // outlive this call, since the script sits in it.
    auto out = run("perl " + script + " 2>/dev/null");
    if (!out) return std::nullopt;
    std::vector<Entry> entries;
    for (const std::string& line : lines(*out)) {
        auto parts = split_tabs(line);
        // An empty key still yields two parts, so another count means output that isn't an entry.
        if (parts.size() != 2) return std::nullopt;
        // Blank padding is cut after decoding: "42312020" and "7" become the key "B1" and record
        // 7.
        entries.push_back(
            {rtrim(unhex(parts[0])), static_cast<std::uint32_t>(std::stoul(parts[1]))});
    }
    return entries;
}

std::optional<std::vector<std::uint32_t>> perl_find(const std::string& index_path, IndexKind kind,
                                                    const std::vector<std::string>& keys,
                                                    const std::string& tag) {
    TempDir dir;
    std::string key_lines;
    // An empty key becomes an empty line, which still gets its own answer.
    for (const std::string& k : keys) key_lines += hex(k) + "\n";
    std::string key_file = script_file(dir, "keys.txt", key_lines);
    // One Perl process answers the whole list. The first entry fetched may be a different key, so
    // the script compares it with the wanted one, both without trailing blanks, and prints 0 when
    // they differ. DBF records count from 1, so 0 is free to mean "not found".
    std::string script =
        script_file(dir, "find.pl",
                    "use XBase; use XBase::Index;\n" + perl_open(index_path, kind, tag) +
                        "open(my $in, '<', '" + key_file +
                        "') or die;\n"
                        "while (my $h = <$in>) {\n"
                        "  chomp $h; my $want = pack('H*', $h);\n" +
                        // The CDX reader holds keys without their trailing blanks.
                        std::string(kind == IndexKind::Cdx ? "  $want =~ s/ +$//;\n" : "") +
                        "  $i->prepare_select_eq($want);\n"
                        "  my ($k, $r) = $i->fetch;\n"
                        "  (my $a = defined $k ? $k : '') =~ s/ +$//; (my $b = $want) =~ s/ +$//;\n"
                        "  print((defined $k && $a eq $b) ? \"$r\\n\" : \"0\\n\");\n"
                        "}\n");
    auto out = run("perl " + script + " 2>/dev/null");
    if (!out) return std::nullopt;
    std::vector<std::uint32_t> found;
    for (const std::string& line : lines(*out))
        found.push_back(static_cast<std::uint32_t>(std::stoul(line)));
    // Answers are matched to keys by position, so a differing count makes the list useless.
    if (found.size() != keys.size()) return std::nullopt;
    return found;
}

std::optional<std::vector<std::string>> perl_cdx_tags(const std::string& index_path) {
    // The program sits inside shell single quotes, hence q{} and qq{} in place of Perl's own
    // quotes. A file without tags prints one blank line, which comes back as one empty name.
    auto out =
        run("perl -MXBase::Index -e '$i = XBase::Index->new(q{" + index_path +
            "}, type => q{char}) or die; print join(qq{\\n}, $i->tags), qq{\\n}' 2>/dev/null");
    if (!out) return std::nullopt;
    return lines(*out);
}

std::optional<Rows> perl_rows(const std::string& table_path) {
    TempDir dir;
    // Perl XBase counts records from 0 and returns the deleted flag ahead of the fields, so it is
    // shifted off first. A logical field has three outcomes: undefined gives "", otherwise T or F.
    std::string script =
        script_file(dir, "rows.pl",
                    "use XBase;\n"
                    "my $t = XBase->new(name => '" +
                        table_path +
                        "') or die XBase->errstr;\n"
                        "my @types = $t->field_types;\n"
                        "for my $n (0 .. $t->last_record) {\n"
                        "  my @r = $t->get_record($n); my $del = shift @r;\n"
                        "  my @out = ($del ? '*' : ' ');\n"
                        "  for my $f (0 .. $#r) {\n"
                        "    my $v = $r[$f];\n"
                        "    if ($types[$f] eq 'L') { $v = !defined $v ? '' : $v ? 'T' : 'F'; }\n"
                        "    $v = '' unless defined $v; $v =~ s/ +$//;\n"
                        "    push @out, unpack('H*', $v);\n"
                        "  }\n"
                        "  print join(\"\\t\", @out), \"\\n\";\n"
                        "}\n");
    auto out = run("perl " + script + " 2>/dev/null");
    if (!out) return std::nullopt;
    Rows rows;
    for (const std::string& line : lines(*out)) {
        auto parts = split_tabs(line);
        // The flag travels as plain text and the fields as hex, so decoding starts at part 1.
        std::vector<std::string> row{parts[0]};
        for (std::size_t i = 1; i < parts.size(); ++i) row.push_back(unhex(parts[i]));
        rows.push_back(row);
    }
    return rows;
}

std::optional<Rows> dbfread_rows(const std::string& table_path) {
    TempDir dir;
    // Iterating a dbfread table skips deleted records, so the flag is a fixed blank. bool is
    // tested before the general str(), which would print "True". Latin-1 maps bytes to characters
    // one to one, so encoding restores the original bytes.
    std::string script = script_file(
        dir, "rows.py",
        "import sys, datetime, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='latin-1', char_decode_errors='strict')\n"
        "def text(v):\n"
        "    if v is None: return ''\n"
        "    if isinstance(v, bool): return 'T' if v else 'F'\n"
        "    if isinstance(v, datetime.date): return v.strftime('%Y%m%d')\n"
        "    if isinstance(v, bytes): return v.decode('latin-1')\n"
        "    return str(v).rstrip(' ')\n"
        "for r in t:\n"
        "    print('\\t'.join([' '] + [text(v).encode('latin-1').hex() for v in r.values()]))\n");
    auto out = run("/usr/bin/python3 " + script + " '" + table_path + "' 2>/dev/null");
    if (!out) return std::nullopt;
    Rows rows;
    for (const std::string& line : lines(*out)) {
        auto parts = split_tabs(line);
        std::vector<std::string> row{parts[0]};
        for (std::size_t i = 1; i < parts.size(); ++i) row.push_back(unhex(parts[i]));
        rows.push_back(row);
    }
    return rows;
}

Rows our_rows(Table& table) {
    Rows rows;
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
        // Records count from 1. A failed move returns no rows at all.
        if (!table.go_to(r).ok()) return {};
        std::vector<std::string> row{table.deleted() ? "*" : " "};
        for (std::size_t f = 0; f < table.fields().size(); ++f) {
            auto v = table.get(static_cast<int>(f));
            // A field that can't be read becomes a visible marker, so the comparison fails at that
            // cell and the other fields still show.
            std::string text = v.ok() ? *v : "<error>";
            char type = table.fields()[f].type;
            // Numbers are right-aligned in the record: "  12" becomes "12", and an all-blank field
            // becomes "".
            if (type == 'N' || type == 'F') {
                std::size_t a = text.find_first_not_of(' ');
                text = a == std::string::npos ? "" : text.substr(a);
            }
            // An unset logical reads as "?" here but as empty text from the other readers.
            if (type == 'L' && text == "?") text = "";
            row.push_back(rtrim(text));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace zk::dbf::test
