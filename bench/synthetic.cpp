/*
 * Writes a made-up X12 interchange of 837P, 837I or 835 claims from one seeded generator.
 * write_interchange() builds an InterchangeWriter, whose run() puts down the envelope and calls
 * write_set() until the claim count or target size is reached. Claims collect in body_ first and
 * the set header is made afterwards, because the 835 header holds the total paid; both then move
 * to out_, which emit() hands to the sink in large pieces. The limits are checked against summary_
 * and the buffers, so counts must be updated claim by claim. An added or moved random draw changes
 * the values that follow it.
 */
#include "bench/synthetic.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace zk::bench {

namespace {

// run() spells the "*" of the ISA out in its literals, so a change here has to be made there too.
constexpr char kElement = '*';
constexpr char kComponent = ':';
constexpr char kTerminator = '~';
// The output is handed to the sink in pieces of about this size.
constexpr std::size_t kPieceSize = 1 << 20;

// splitmix64: small, fast and the same on every platform, so a seed always
// gives the same file (std::uniform_int_distribution would not).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        // The state moves on by a fixed odd step and the mixing works on a copy, so the n-th
        // number depends on the seed and n alone.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1 (the modulo bias is irrelevant here).
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // Both ends are included: between(6, 10) asks below() for 0 .. 4 and adds 6. low must not be
    // above high.
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
    }
    // below(100) gives 0 .. 99, so 0 percent is never true and 100 percent is true each time. One
    // number is used up either way, which keeps later draws in step.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& items) {
        return items[below(N)];
    }
    std::string digits(int count) {
        // Takes one draw per character, so the length asked for also decides where the generator
        // stands afterwards. Leading zeros can occur, which is why these numbers are kept as text.
        std::string s(static_cast<std::size_t>(count), '0');
        for (char& c : s) c = static_cast<char>('0' + below(10));
        return s;
    }
    std::string letters(int count) {
        std::string s(static_cast<std::size_t>(count), 'A');
        for (char& c : s) c = static_cast<char>('A' + below(26));
        return s;
    }

  private:
    std::uint64_t state_;
};

// Value pools. Names and places are common words put together at random;
// codes have the shapes of the real code sets.
constexpr std::array<std::string_view, 48> kLastNames = {
    "SMITH",    "JOHNSON",   "WILLIAMS", "BROWN",     "JONES",    "GARCIA",         "MILLER",
    "DAVIS",    "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",    "GONZALEZ",       "WILSON",
    "ANDERSON", "THOMAS",    "TAYLOR",   "MOORE",     "JACKSON",  "MARTIN",         "LEE",
    "PEREZ",    "THOMPSON",  "WHITE",    "HARRIS",    "SANCHEZ",  "CLARK",          "RAMIREZ",
    "LEWIS",    "ROBINSON",  "WALKER",   "YOUNG",     "ALLEN",    "KING",           "WRIGHT",
    "SCOTT",    "TORRES",    "NGUYEN",   "HILL",      "FLORES",   "GREEN",          "ADAMS",
    "NELSON",   "BAKER",     "HALL",     "RIVERA",    "CAMPBELL", "OKAFOR-MITCHELL"};
// pick() chooses by position and pool size, so adding, removing or reordering entries in a pool
// changes the file a seed gives.
constexpr std::array<std::string_view, 40> kFirstNames = {
    "JAMES",   "MARY",      "ROBERT",  "PATRICIA", "JOHN",        "JENNIFER", "MICHAEL",  "LINDA",
    "DAVID",   "ELIZABETH", "WILLIAM", "BARBARA",  "RICHARD",     "SUSAN",    "JOSEPH",   "JESSICA",
    "THOMAS",  "SARAH",     "CHARLES", "KAREN",    "CHRISTOPHER", "LISA",     "DANIEL",   "NANCY",
    "MATTHEW", "BETTY",     "ANTHONY", "MARGARET", "MARK",        "SANDRA",   "ANA",      "LINH",
    "EMMA",    "NOAH",      "OLIVIA",  "LIAM",     "SOPHIA",      "MASON",    "ISABELLA", "ETHAN"};
constexpr std::array<std::string_view, 24> kStreets = {
    "MAIN",   "OAK",    "PINE",     "MAPLE",  "CEDAR",   "ELM",     "WASHINGTON", "LAKE",
    "HILL",   "PARK",   "RIVER",    "SUNSET", "LINCOLN", "JACKSON", "FRANKLIN",   "HIGHLAND",
    "MEADOW", "FOREST", "CHESTNUT", "WILLOW", "SPRING",  "RIDGE",   "VALLEY",     "CHURCH"};
constexpr std::array<std::string_view, 8> kStreetKinds = {"STREET", "AVENUE", "ROAD", "DRIVE",
                                                          "LANE",   "BLVD",   "CT",   "WAY"};
// City, state and ZIP are drawn as one record so that they fit together. The views point at string
// literals, so a Place can be copied freely.
struct Place {
    std::string_view city;
    std::string_view state;
    std::string_view zip;
};
constexpr std::array<Place, 20> kPlaces = {{
    {"SPRINGFIELD", "IL", "62704"}, {"COLUMBUS", "OH", "43215"},   {"AUSTIN", "TX", "78701"},
    {"DENVER", "CO", "80202"},      {"PORTLAND", "OR", "97205"},   {"MADISON", "WI", "53703"},
    {"RALEIGH", "NC", "27601"},     {"TAMPA", "FL", "33602"},      {"BOISE", "ID", "83702"},
    {"ALBANY", "NY", "12207"},      {"FRESNO", "CA", "93721"},     {"TUCSON", "AZ", "85701"},
    {"OMAHA", "NE", "68102"},       {"RICHMOND", "VA", "23219"},   {"SAVANNAH", "GA", "31401"},
    {"SPOKANE", "WA", "99201"},     {"LEXINGTON", "KY", "40507"},  {"DECATUR", "IL", "62521"},
    {"SAINT PAUL", "MN", "55102"},  {"CHARLESTON", "SC", "29401"},
}};
constexpr std::array<std::string_view, 12> kOrgFirst = {
    "RIVERSIDE", "LAKEVIEW", "SUMMIT",   "VALLEY",   "NORTHGATE", "CEDAR CREEK",
    "PRAIRIE",   "HARBOR",   "MERIDIAN", "BRIGHTON", "FAIRVIEW",  "STONEBRIDGE"};
constexpr std::array<std::string_view, 10> kOrgSecond = {
    "FAMILY PRACTICE", "MEDICAL GROUP",         "PHYSICAL THERAPY",
    "ORTHOPEDICS",     "COMMUNITY HOSPITAL",    "REGIONAL MEDICAL CENTER",
    "PEDIATRICS",      "CARDIOLOGY ASSOCIATES", "SURGERY CENTER",
    "IMAGING"};
constexpr std::array<std::string_view, 8> kPayers = {
    "HEARTLAND HEALTH PLAN", "BLUE RIVER INSURANCE",   "SUMMIT MUTUAL",
    "PIONEER CARE PLAN",     "GREAT LAKES HEALTH",     "COASTAL BENEFITS GROUP",
    "FIRST STATE MEDICAID",  "FEDERAL MEDICARE PART B"};
constexpr std::array<std::string_view, 40> kProcedures = {
    "99213", "99214", "99203", "99204", "99212", "99215", "99232", "99233", "85025", "80053",
    "80061", "83036", "84443", "81002", "36415", "93000", "71046", "73030", "72148", "97110",
    "97112", "97140", "97530", "97161", "90471", "90686", "G0283", "J1885", "J3420", "20610",
    "11721", "17000", "45378", "43239", "66984", "29881", "64483", "76700", "77067", "87880"};
constexpr std::array<std::string_view, 10> kModifiers = {"25", "59", "GP", "RT", "LT",
                                                         "26", "TC", "76", "QW", "XU"};
constexpr std::array<std::string_view, 40> kDiagnoses = {
    "E119",   "I10",    "J069", "M545",   "R509",    "Z0000",   "K219",    "F329",
    "J45909", "N390",   "E785", "M25561", "S83241A", "R0789",   "G4733",   "I4891",
    "E039",   "M1711",  "J449", "K5900",  "R51",     "Z23",     "M5416",   "L03115",
    "R1084",  "E6601",  "F419", "H6590",  "J0190",   "N179",    "I5022",   "E1165",
    "Z79899", "M79604", "R002", "D649",   "K8020",   "S52501A", "T7840XA", "Z9181"};
constexpr std::array<std::string_view, 6> kPcs = {"0SRC0J9", "0DTJ4ZZ", "02703DZ",
                                                  "0SG00A0", "0FT44ZZ", "30233N1"};
// A repeated entry is a weight: "0636" stands here twice and comes up in 2 of 14 draws on average.
constexpr std::array<std::string_view, 14> kRevenueCodes = {"0250", "0300", "0301", "0305", "0320",
                                                            "0350", "0450", "0636", "0730", "0636",
                                                            "0272", "0360", "0710", "0761"};
constexpr std::array<std::string_view, 8> kTaxonomies = {"207Q00000X", "208D00000X", "207R00000X",
                                                         "225100000X", "207X00000X", "207P00000X",
                                                         "208600000X", "207RC0000X"};
// "11" fills three of the eight slots, so it is drawn about 37 percent of the time.
constexpr std::array<std::string_view, 8> kPlacesOfService = {"11", "11", "11", "22",
                                                              "21", "23", "81", "02"};
constexpr std::array<std::string_view, 6> kFilingIndicators = {"CI", "CI", "MB", "MC", "BL", "HM"};
constexpr std::array<std::string_view, 6> kRemarks = {"N130", "M15",  "MA130",
                                                      "N381", "N362", "M80"};
constexpr std::array<std::string_view, 6> kNotes = {
    "PATIENT SEEN FOR FOLLOW UP",        "REFERRAL ON FILE",
    "SEE ATTACHED OPERATIVE REPORT",     "WORK RELATED INJURY REPORTED",
    "SECOND OPINION REQUESTED BY PAYER", "PATIENT TRANSFERRED FROM URGENT CARE"};

// Calendar days since 1970-01-01 as CCYYMMDD (proleptic Gregorian).
std::string date_text(long days) {
    // Moves day 0 to 0000-03-01, so that a leap day falls at the end of a counted year. For 19723:
    // 739191 is era 5 and day 8706 of it, year 23 of the era and day 306 of that year, month index
    // 10 and day 1. Index 10 is January, which belongs to the next calendar year: 20240101.
    days += 719468;
    // An era is 400 years or 146,097 days. Division truncates towards zero, so negative days are
    // shifted first to round down; the day within the era then stays 0 .. 146096.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year of the era, 0
    // .. 399.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long year = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0. The 153 days are those of five months in a row from March,
    // and the same formula turned round gives the first day of the month below.
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;
    // Room for three longs at their full width of 20 characters and the NUL.
    char text[64];
    std::snprintf(text, sizeof text, "%04ld%02ld%02ld", year, month, day);
    return text;
}

// An amount in cents the way X12 writes decimals: "95", "95.5", "95.25".
std::string money(long long cents) {
    // The sign is taken off first, so that / and % work on a positive number: -5 becomes "-0.05"
    // and not a text with a stray minus in its digits.
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    std::string text = negative ? "-" : "";
    text += std::to_string(cents / 100);
    const long long rest = cents % 100;
    if (rest != 0) {
        text += '.';
        // The tens digit is written even when it is 0: 9505 gives "95.05", while 9550 drops its
        // last 0 and gives "95.5".
        text += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
    }
    return text;
}

// Fills up but does not cut: padded(7, 4) is "0007" and padded(12345, 4) stays "12345".
std::string padded(std::uint64_t n, int width) {
    std::string text = std::to_string(n);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// Empty parts in the middle keep their separator and those at the end lose it: {"HC", "99213", ""}
// gives "HC:99213", {"BE", "12", "", "", "95"} gives "BE:12:::95". Callers can pass an optional
// last part without testing it.
std::string composite(std::initializer_list<std::string_view> parts) {
    std::string text;
    bool first = true;
    for (std::string_view part : parts) {
        if (!first) text += kComponent;
        first = false;
        text += part;
    }
    while (!text.empty() && text.back() == kComponent) text.pop_back();
    return text;
}

// A ten-digit provider identifier with its check digit (Luhn over "80840"
// and the first nine digits).
std::string npi(Random& random) {
    std::string base = "1" + random.digits(8);
    int sum = 24;  // the prefix 80840 contributes 24
    // Goes from the ninth digit to the first and doubles the ninth, seventh and so on, because the
    // check digit will stand to their right. A doubled value above 9 counts as the sum of its
    // digits, which is the same as taking 9 off.
    for (int i = 0; i < 9; ++i) {
        int d = base[static_cast<std::size_t>(8 - i)] - '0';
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    // For 123456789 the digits add 43 to the 24, 67 in all, and 10 - 7 gives the check digit 3.
    // The outer % 10 turns a 10 into 0 when the sum is already a multiple of ten.
    base += static_cast<char>('0' + (10 - sum % 10) % 10);
    return base;
}

// Texts built from several draws are put together one draw per statement:
// the operands of "+" have no fixed evaluation order, a seed must give one file.
std::string street_line(Random& random) {
    std::string text = std::to_string(random.between(1, 29999));
    text += ' ';
    text += random.pick(kStreets);
    text += ' ';
    text += random.pick(kStreetKinds);
    return text;
}

std::string organization(Random& random) {
    std::string text(random.pick(kOrgFirst));
    text += ' ';
    text += random.pick(kOrgSecond);
    return text;
}

// Letters then digits, such as a claim identifier or an authorization number.
std::string reference(Random& random, int letters, int digits) {
    std::string text = random.letters(letters);
    text += random.digits(digits);
    return text;
}

// middle and apartment are often empty. They are passed on as empty elements, and Segments::add()
// drops them when they stand last.
struct Person {
    std::string last, first, middle, id, street, apartment, dob, sex;
    Place place;
};

// The optional parts draw a value when their chance comes true and not otherwise, so the number of
// draws differs from person to person.
Person person(Random& random) {
    Person p;
    p.last = random.pick(kLastNames);
    if (random.chance(8)) {
        p.last += '-';
        p.last += random.pick(kLastNames);
    }
    p.first = random.pick(kFirstNames);
    if (random.chance(40)) p.middle = std::string(1, static_cast<char>('A' + random.below(26)));
    p.id = random.letters(3);
    p.id += random.digits(random.between(6, 10));
    p.street = street_line(random);
    if (random.chance(15)) p.apartment = "APT " + std::to_string(random.between(1, 999));
    // The range runs from 1920-09-20 to 2022-01-08, which lies before the interchange dates in
    // 2024.
    p.dob = date_text(random.between(-18000, 19000));
    p.sex = random.chance(52) ? "F" : "M";
    p.place = kPlaces[random.below(kPlaces.size())];
    return p;
}

// Five digits of the place and four random ones, without a hyphen: "62704" and "1234" give
// "627041234".
std::string zip9(Random& random, const Place& place) {
    return std::string(place.zip) + random.digits(4);
}

// Collects segments: elements joined with the element separator, trailing
// empty elements dropped, each segment closed by the terminator and the line break.
class Segments {
  public:
    explicit Segments(std::string_view line_break) : line_break_(line_break) {}

    void add(std::initializer_list<std::string_view> elements) {
        // Marks where this segment begins, so that trimming cannot reach into the one before.
        // {"N3", "12 OAK ROAD", ""} becomes "N3*12 OAK ROAD~", while empty elements between filled
        // ones keep their separators, because positions carry the meaning.
        const std::size_t start = text_.size();
        bool first = true;
        for (std::string_view element : elements) {
            if (!first) text_ += kElement;
            first = false;
            text_ += element;
        }
        while (text_.size() > start && text_.back() == kElement) text_.pop_back();
        text_ += kTerminator;
        text_ += line_break_;
        ++count_;
    }
    // For a segment that is already joined and must not be trimmed, such as the ISA with its fixed
    // widths.
    void add_raw(std::string_view segment) {
        text_ += segment;
        text_ += kTerminator;
        text_ += line_break_;
        ++count_;
    }

    // Text appended through this reference does not change count(). write_set() uses that and adds
    // the segments of header and body to the summary itself.
    std::string& text() { return text_; }
    std::size_t size() const { return text_.size(); }
    std::uint64_t count() const { return count_; }
    void clear() {
        text_.clear();
        count_ = 0;
    }

  private:
    std::string line_break_;
    std::string text_;
    std::uint64_t count_ = 0;
};

struct ServiceLine {
    std::string procedure, modifier, revenue;
    // Amounts are whole cents, so sums over lines are exact. make_lines() keeps paid + patient at
    // or below allowed, and allowed below charge.
    long long charge = 0, allowed = 0, paid = 0, patient = 0;
    int units = 1;
    std::string date;
};

class InterchangeWriter {
  public:
    // Options, sink and summary are kept by reference and must outlive the writer. The summary is
    // read as well as written: its claim and set counts steer the loops.
    InterchangeWriter(const SynthOptions& options, const Sink& sink, SynthSummary& summary)
        : options_(options),
          sink_(sink),
          summary_(summary),
          random_(options.seed),
          out_(options.line_break),
          body_(options.line_break) {}

    std::string run();

  private:
    // With a claim count set, that alone decides. Otherwise claims go on until the bytes written,
    // waiting and in the open set reach the target, with at least one claim even for a target of
    // 0. Set headers and trailers come on top, so the file ends somewhat above the target.
    bool more_claims() const {
        if (options_.claims > 0) return summary_.claims < options_.claims;
        return summary_.claims == 0 ||
               written_ + out_.size() + body_.size() < options_.target_bytes;
    }
    bool emit(bool last);
    void write_set();
    void set_header(Segments& s, const std::string& control, long long paid_total);

    void provider_group_837();
    void claim_837p(const std::string& provider_hl);
    void claim_837i(const std::string& provider_hl);
    void subscriber_837(const std::string& provider_hl, bool institutional,
                        std::string& subscriber_hl, bool& patient_loop);
    void make_lines(int count, long today);

    void claim_835();
    // Unique within the file: a short letter prefix and the claim's serial number.
    std::string next_claim_id() {
        // The serial makes the identifier unique; letters and zero padding just vary its look.
        // Serial 12 with prefix "AB" and width 8 gives "AB00000012", and the width grows if the
        // serial needs more digits.
        std::string id = random_.letters(random_.between(1, 4));
        id += padded(++claim_serial_, random_.between(8, 12));
        return id;
    }

    const SynthOptions& options_;
    const Sink& sink_;
    SynthSummary& summary_;
    Random random_;
    Segments out_;   // envelope and finished sets, handed to the sink
    Segments body_;  // the claims of the open set
    // Bytes the sink has accepted; what still waits in out_ is not in it.
    std::uint64_t written_ = 0;
    // Empty means no failure so far; run() returns this text when a write fails.
    std::string error_;

    long today_ = 0;  // days since 1970 of the interchange date
    std::string date8_, time4_;
    std::uint64_t claims_in_set_ = 0;
    // Last HL number given out. It restarts for each set and is shared by provider, subscriber and
    // patient levels, which refer to their parent by it.
    int hl_ = 0;
    // Cents paid by the claims of the open 835 set, less the provider adjustment; it ends up in
    // the BPR segment.
    long long paid_total_ = 0;
    std::uint64_t claim_serial_ = 0;
    // Lines of the current claim, reused from claim to claim.
    std::vector<ServiceLine> lines_;
};

bool InterchangeWriter::emit(bool last) {
    std::string& text = out_.text();
    // Small amounts wait until about 1 MiB has come together, unless this is the last call. An
    // empty buffer is a success without calling the sink.
    if (text.empty() || (!last && text.size() < kPieceSize)) return true;
    if (!sink_(text)) {
        error_ = "the output could not be written";
        return false;
    }
    written_ += text.size();
    // out_.count() covers the segments added to out_ directly: ISA, GS, SE, GE and IEA. Those of
    // set headers and bodies were counted by write_set(), so nothing is counted twice.
    summary_.segments += out_.count();
    out_.clear();
    return true;
}

std::string InterchangeWriter::run() {
    // The settings are checked before anything reaches the sink, so a refused call leaves no
    // partial output.
    if (options_.max_lines < 1 || options_.max_lines > 99) return "max_lines must be 1 .. 99";
    if (options_.claims_per_set < 1) return "claims_per_set must be at least 1";
    if (options_.line_break != "" && options_.line_break != "\n" && options_.line_break != "\r\n")
        return "the line break must be empty, LF or CR LF";

    // Day 19723 is 2024-01-01, and 364 days later is 2024-12-30.
    today_ = 19723 + random_.between(0, 364);  // a day of 2024
    date8_ = date_text(today_);
    time4_ = padded(static_cast<std::uint64_t>(random_.between(0, 23)), 2) +
             padded(static_cast<std::uint64_t>(random_.between(0, 59)), 2);
    // Both control numbers start at 1 and are used again at the end: IEA must repeat isa13 and GE
    // must repeat gs06.
    const std::string isa13 = padded(random_.below(999'999'999) + 1, 9);
    const std::string gs06 = std::to_string(random_.below(99'999) + 1);

    // The ISA has fixed widths: 105 characters and its terminator.
    std::string isa = "ISA*00*          *00*          *ZZ*";
    // Cuts or pads with blanks to the exact width: "ZKRECEIVE01" has 11 characters and gets 4
    // blanks to make 15.
    auto fixed = [](std::string_view text, std::size_t width) {
        std::string s(text.substr(0, width));
        s.resize(width, ' ');
        return s;
    };
    // The ISA takes a six-digit date, so the century is cut off: "20240315" gives "240315". The
    // component separator is the last element, right before the terminator.
    isa += fixed("ZKSUBMIT" + random_.digits(4), 15) + "*ZZ*" + fixed("ZKRECEIVE01", 15) + "*" +
           date8_.substr(2) + "*" + time4_ + "*^*00501*" + isa13 + "*0*P*" + kComponent;
    out_.add_raw(isa);
    out_.add({"GS", "HC", "ZKSUBMIT", "ZKRECEIVE01", date8_, time4_, gs06, "X",
              guide_code(options_.transaction)});

    // more_claims() is true while no claim has been written, so a file has at least one set. Full
    // pieces go out between sets, so a whole set is held in memory.
    while (error_.empty() && more_claims()) {
        write_set();
        if (!emit(false)) break;
    }
    if (!error_.empty()) return error_;
    // GE carries the number of sets, which is known now that the loop is done.
    out_.add({"GE", std::to_string(summary_.sets), gs06});
    out_.add({"IEA", "1", isa13});
    if (!emit(true)) return error_;
    // Set after the last write has succeeded; after a failure it stays 0.
    summary_.bytes = written_;
    return {};
}

void InterchangeWriter::set_header(Segments& s, const std::string& control, long long paid_total) {
    const std::string batch = random_.digits(random_.between(6, 12));
    if (options_.transaction == Transaction::k835) {
        // Drawn once because the payer's number has to be the same in BPR and TRN.
        const std::string tin = random_.digits(9);
        s.add({"ST", "835", control});
        s.add({"BPR", "I", money(paid_total), "C", "ACH", "CCP", "01", random_.digits(9), "DA",
               random_.digits(random_.between(8, 12)), "1" + tin, "", "01", random_.digits(9), "DA",
               random_.digits(10), date8_});
        s.add({"TRN", "1", random_.digits(random_.between(9, 15)), "1" + tin});
        s.add({"DTM", "405", date8_});
        // One place is drawn and kept for the whole N4 segment; separate draws would mix the city
        // of one place with the ZIP of another.
        const Place payer_place = kPlaces[random_.below(kPlaces.size())];
        s.add({"N1", "PR", random_.pick(kPayers)});
        s.add({"N3", "PO BOX " + std::to_string(random_.between(100, 99999))});
        s.add({"N4", payer_place.city, payer_place.state, zip9(random_, payer_place)});
        s.add({"PER", "CX", "PROVIDER SERVICES", "TE", "800" + random_.digits(7)});
        s.add({"PER", "BL", "EDI SUPPORT", "TE", "800" + random_.digits(7), "EM",
               "EDI@PAYER.EXAMPLE"});
        const Place payee_place = kPlaces[random_.below(kPlaces.size())];
        s.add({"N1", "PE", organization(random_), "XX", npi(random_)});
        s.add({"N3", street_line(random_)});
        s.add({"N4", payee_place.city, payee_place.state, zip9(random_, payee_place)});
        s.add({"REF", "TJ", random_.digits(9)});
        return;
    }
    // Names the same guide as the GS segment, since both take it from guide_code().
    s.add({"ST", "837", control, guide_code(options_.transaction)});
    s.add({"BHT", "0019", "00", batch, date8_, time4_, "CH"});
    s.add({"NM1", "41", "2", "ZK CLEARING SERVICES", "", "", "", "", "46", "ZKSUBMIT"});
    s.add({"PER", "IC", "EDI DESK", "TE", "217555" + random_.digits(4), "EM", "EDI@ZK.EXAMPLE"});
    s.add({"NM1", "40", "2", random_.pick(kPayers), "", "", "", "", "46", "ZKRECEIVE01"});
}

void InterchangeWriter::write_set() {
    ++summary_.sets;
    // ST and SE must carry the same control number. It is the serial of the set, at least four
    // digits long: "0001" for the first.
    const std::string control = padded(summary_.sets, 4);
    claims_in_set_ = 0;
    hl_ = 0;
    paid_total_ = 0;
    body_.clear();

    const auto set_full = [&] {
        return claims_in_set_ >= static_cast<std::uint64_t>(options_.claims_per_set);
    };
    if (options_.transaction == Transaction::k835) {
        int header = 0;
        // Each LX opens a group of 20 to 400 claims. The inner loop tests the same limits again,
        // so a set can end in the middle of a group.
        while (!set_full() && more_claims()) {
            body_.add({"LX", std::to_string(++header)});
            const int group = random_.between(20, 400);
            for (int i = 0; i < group && !set_full() && more_claims(); ++i) claim_835();
        }
        if (random_.chance(20)) {
            const long long adjustment = random_.between(100, 50'000);
            // A positive PLB amount lowers the payment, so it is taken off before set_header()
            // writes the total: claims paying 1200 and an adjustment of 150 give a BPR of 1050.
            paid_total_ -= adjustment;
            body_.add({"PLB", random_.digits(10), date8_.substr(0, 4) + "1231",
                       composite({"WO", random_.digits(12)}), money(adjustment)});
        }
    } else {
        while (!set_full() && more_claims()) provider_group_837();
    }

    // Built after the body but placed before it. The header is short, so the claims are not moved
    // about to make room for it.
    Segments header(options_.line_break);
    set_header(header, control, paid_total_);
    out_.text() += header.text();
    out_.text() += body_.text();
    // SE counts itself and ST too. An 837 header has 5 segments, so with 40 in the body the number
    // is 5 + 40 + 1 = 46.
    const std::uint64_t count = header.count() + body_.count() + 1;
    // Without the SE, which out_ counts when it is added below.
    summary_.segments += header.count() + body_.count();
    body_.clear();
    out_.add({"SE", std::to_string(count), control});
}

void InterchangeWriter::provider_group_837() {
    // Kept as text because each subscriber of the group names it as parent, while hl_ moves on.
    const std::string provider_hl = std::to_string(++hl_);
    const Place place = kPlaces[random_.below(kPlaces.size())];
    body_.add({"HL", provider_hl, "", "20", "1"});
    body_.add({"PRV", "BI", "PXC", random_.pick(kTaxonomies)});
    body_.add({"NM1", "85", "2", organization(random_), "", "", "", "", "XX", npi(random_)});
    body_.add({"N3", street_line(random_)});
    body_.add({"N4", place.city, place.state, zip9(random_, place)});
    body_.add({"REF", "EI", random_.digits(9)});
    if (random_.chance(30))
        body_.add({"PER", "IC", random_.pick(kFirstNames), "TE", "555" + random_.digits(7)});
    if (random_.chance(20)) {
        const Place pay_to = kPlaces[random_.below(kPlaces.size())];
        body_.add({"NM1", "87", "2"});
        body_.add({"N3", "PO BOX " + std::to_string(random_.between(100, 9999))});
        body_.add({"N4", pay_to.city, pay_to.state, zip9(random_, pay_to)});
    }
    const int group = random_.between(5, 150);
    // The limits are tested before each claim, so the set or the file can end before the drawn
    // group size is reached.
    for (int i = 0; i < group; ++i) {
        if (claims_in_set_ >= static_cast<std::uint64_t>(options_.claims_per_set) || !more_claims())
            break;
        if (options_.transaction == Transaction::k837P) {
            claim_837p(provider_hl);
        } else {
            claim_837i(provider_hl);
        }
    }
}

// Writes the subscriber level and, for some claims, a patient level below it. Provider 1 with
// subscriber 2 and patient 3 is followed by subscriber 4, again with parent 1. The claim segments
// must come right after this call, as they belong to the last HL written.
void InterchangeWriter::subscriber_837(const std::string& provider_hl, bool institutional,
                                       std::string& subscriber_hl, bool& patient_loop) {
    patient_loop = random_.chance(institutional ? 5 : 10);
    subscriber_hl = std::to_string(++hl_);
    const Person subscriber = person(random_);
    // The last element tells whether a lower level follows, so it has to be decided before the
    // patient is written; patient_loop is therefore drawn first.
    body_.add({"HL", subscriber_hl, provider_hl, "22", patient_loop ? "1" : "0"});
    const std::string group_number =
        random_.chance(70) ? "GRP" + random_.digits(random_.between(4, 9)) : "";
    // "18" says that the subscriber is the patient. It is left empty when a patient level follows,
    // where PAT gives the relationship instead.
    body_.add(
        {"SBR", random_.chance(90) ? "P" : "S", patient_loop ? "" : "18", group_number,
         random_.chance(20) ? organization(random_) : "", "", "", "", "",
         institutional ? (random_.chance(50) ? "MA" : "CI") : random_.pick(kFilingIndicators)});
    body_.add({"NM1", "IL", "1", subscriber.last, subscriber.first, subscriber.middle, "", "", "MI",
               subscriber.id});
    body_.add({"N3", subscriber.street, subscriber.apartment});
    body_.add({"N4", subscriber.place.city, subscriber.place.state, subscriber.place.zip});
    body_.add({"DMG", "D8", subscriber.dob, subscriber.sex});
    body_.add({"NM1", "PR", "2", random_.pick(kPayers), "", "", "", "", "PI", random_.digits(5)});
    if (patient_loop) {
        const Person patient = person(random_);
        body_.add({"HL", std::to_string(++hl_), subscriber_hl, "23", "0"});
        body_.add({"PAT", random_.chance(70) ? "19" : "01"});
        body_.add({"NM1", "QC", "1", patient.last, patient.first, patient.middle});
        body_.add({"N3", patient.street, patient.apartment});
        body_.add({"N4", patient.place.city, patient.place.state, patient.place.zip});
        body_.add({"DMG", "D8", patient.dob, patient.sex});
    }
}

void InterchangeWriter::make_lines(int count, long first_day) {
    // Entries keep the values of the claim before, so each field has to be assigned in the loop,
    // also those that end up empty or 0.
    lines_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ServiceLine& line = lines_[static_cast<std::size_t>(i)];
        line.procedure = random_.pick(kProcedures);
        line.modifier = random_.chance(25) ? std::string(random_.pick(kModifiers)) : "";
        line.revenue = random_.pick(kRevenueCodes);
        line.units = random_.chance(80) ? 1 : random_.between(2, 6);
        // Most lines cost $25 .. $400 a unit, a few (surgery, imaging) up to $6,000.
        const int per_unit =
            random_.chance(95) ? random_.between(2'500, 40'000) : random_.between(40'000, 600'000);
        line.charge = static_cast<long long>(per_unit) * line.units;
        // Drops the cents: 12,345 becomes 12,300. A unit costs at least 2,500 cents, so the charge
        // cannot fall to 0.
        if (random_.chance(60)) line.charge -= line.charge % 100;  // whole dollars
        // Division cuts fractions of a cent. A charge of 12,300 at 60 percent allows 7,380; a
        // patient share of 20 percent is 1,476, which leaves 5,904 paid. The allowed part is at
        // most 95 percent, so some of the charge is left over on each line.
        line.allowed = line.charge * random_.between(40, 95) / 100;
        line.patient = random_.chance(35) ? line.allowed * random_.between(5, 30) / 100 : 0;
        // About 8 percent of lines are paid nothing while allowed keeps its value; claim_835()
        // explains the gap with an extra adjustment.
        line.paid = random_.chance(8) ? 0 : line.allowed - line.patient;
        line.date = date_text(first_day + random_.between(0, 2));
    }
}

void InterchangeWriter::claim_837p(const std::string& provider_hl) {
    std::string subscriber_hl;
    bool patient_loop = false;
    subscriber_837(provider_hl, false, subscriber_hl, patient_loop);

    const long first_day = today_ - random_.between(3, 90);
    const int count = random_.between(1, options_.max_lines);
    make_lines(count, first_day);
    long long total = 0;
    // The claim total must equal the sum of its line charges, so the lines are made before the CLM
    // segment is written.
    for (const ServiceLine& line : lines_) total += line.charge;
    const std::string claim_id = next_claim_id();
    body_.add({"CLM", claim_id, money(total), "", "",
               composite({random_.pick(kPlacesOfService), "B", random_.chance(95) ? "1" : "7"}),
               "Y", "A", "Y", "Y"});
    if (random_.chance(25)) body_.add({"DTP", "431", "D8", date_text(first_day - 10)});
    if (random_.chance(15)) body_.add({"REF", "G1", reference(random_, 2, 8)});
    if (random_.chance(70)) body_.add({"REF", "D9", random_.digits(random_.between(10, 17))});
    if (random_.chance(8)) body_.add({"NTE", "ADD", random_.pick(kNotes)});
    const int diagnoses = random_.between(1, 5);
    std::vector<std::string> hi;
    // The first diagnosis is the principal one with ABK, the others get ABF.
    for (int i = 0; i < diagnoses; ++i)
        hi.push_back(composite({i == 0 ? "ABK" : "ABF", random_.pick(kDiagnoses)}));
    // hi has as many entries as were drawn, so each further one is read after checking that it
    // exists. The empty rest is dropped by add().
    body_.add({"HI", hi[0], diagnoses > 1 ? hi[1] : "", diagnoses > 2 ? hi[2] : "",
               diagnoses > 3 ? hi[3] : "", diagnoses > 4 ? hi[4] : ""});
    if (random_.chance(25)) {
        const Person doctor = person(random_);
        body_.add({"NM1", "DN", "1", doctor.last, doctor.first, "", "", "", "XX", npi(random_)});
    }
    if (random_.chance(60)) {
        const Person doctor = person(random_);
        body_.add({"NM1", "82", "1", doctor.last, doctor.first, doctor.middle, "", "", "XX",
                   npi(random_)});
        body_.add({"PRV", "PE", "PXC", random_.pick(kTaxonomies)});
    }
    if (random_.chance(25)) {
        const Place place = kPlaces[random_.below(kPlaces.size())];
        body_.add({"NM1", "77", "2", organization(random_), "", "", "", "", "XX", npi(random_)});
        body_.add({"N3", street_line(random_)});
        body_.add({"N4", place.city, place.state, zip9(random_, place)});
    }
    for (int i = 0; i < count; ++i) {
        const ServiceLine& line = lines_[static_cast<std::size_t>(i)];
        body_.add({"LX", std::to_string(i + 1)});
        // Points at positions in the HI segment, so "1:2" is possible when there is a second
        // diagnosis.
        const std::string pointers =
            diagnoses > 1 && random_.chance(40) ? composite({"1", "2"}) : "1";
        body_.add({"SV1", composite({"HC", line.procedure, line.modifier}), money(line.charge),
                   "UN", std::to_string(line.units), "", "", pointers});
        body_.add({"DTP", "472", "D8", line.date});
        if (random_.chance(60)) body_.add({"REF", "6R", random_.digits(random_.between(6, 14))});
    }
    // more_claims() and the set limit read these counts before the next claim, so they must go up
    // once for each claim written.
    ++claims_in_set_;
    ++summary_.claims;
    summary_.service_lines += static_cast<std::uint64_t>(count);
}

void InterchangeWriter::claim_837i(const std::string& provider_hl) {
    std::string subscriber_hl;
    bool patient_loop = false;
    subscriber_837(provider_hl, true, subscriber_hl, patient_loop);

    const bool inpatient = random_.chance(30);
    const long from = today_ - random_.between(5, 90);
    // An inpatient stay ends 1 to 9 days after it starts; an outpatient claim starts and ends on
    // one day.
    const long to = from + (inpatient ? random_.between(1, 9) : 0);
    const int count = random_.between(1, options_.max_lines);
    make_lines(count, from);
    long long total = 0;
    for (const ServiceLine& line : lines_) total += line.charge;
    const std::string claim_id = next_claim_id();
    body_.add({"CLM", claim_id, money(total), "", "",
               composite({inpatient ? "11" : "13", "A", "1"}), "", "A", "Y", "Y"});
    body_.add({"DTP", "434", "RD8", date_text(from) + "-" + date_text(to)});
    if (inpatient) {
        body_.add({"DTP", "435", "DT", date_text(from) + padded(random_.below(24), 2) + "00"});
        body_.add({"CL1", random_.chance(60) ? "1" : "2", random_.chance(70) ? "7" : "1",
                   random_.chance(85) ? "01" : "06"});
    }
    if (random_.chance(70)) body_.add({"REF", "D9", random_.digits(random_.between(10, 17))});
    if (random_.chance(60)) body_.add({"REF", "EA", "MR" + random_.digits(random_.between(6, 10))});
    body_.add({"HI", composite({"ABK", random_.pick(kDiagnoses)})});
    // Inpatient claims have an admitting diagnosis (ABJ); outpatient claims may have a reason for
    // the visit (APR) in its place, never both.
    if (inpatient) body_.add({"HI", composite({"ABJ", random_.pick(kDiagnoses)})});
    if (!inpatient && random_.chance(50))
        body_.add({"HI", composite({"APR", random_.pick(kDiagnoses)})});
    const int others = random_.between(0, 8);
    // Without this test, no further diagnoses would leave an HI segment with no content.
    if (others > 0) {
        std::vector<std::string> hi;
        for (int i = 0; i < others; ++i) hi.push_back(composite({"ABF", random_.pick(kDiagnoses)}));
        // Filled up with empty texts so that the eight fixed positions below exist; with 3 codes
        // the last 5 are empty and are dropped.
        hi.resize(8);
        body_.add({"HI", hi[0], hi[1], hi[2], hi[3], hi[4], hi[5], hi[6], hi[7]});
    }
    if (inpatient && random_.chance(60))
        body_.add({"HI", composite({"BBR", random_.pick(kPcs), "D8", date_text(from)})});
    if (random_.chance(40))
        body_.add({"HI", composite({"BH", random_.digits(2), "D8", date_text(from - 3)})});
    // The amount is the fifth component, so two empty ones stand before it.
    if (random_.chance(40))
        body_.add({"HI", composite({"BE", random_.digits(2), "", "",
                                    money(random_.between(100, 500'000))})});
    if (random_.chance(30))
        body_.add({"HI", composite({"BG", random_.digits(2)}),
                   random_.chance(40) ? composite({"BG", "09"}) : ""});
    const Person attending = person(random_);
    body_.add({"NM1", "71", "1", attending.last, attending.first, attending.middle, "", "", "XX",
               npi(random_)});
    if (random_.chance(50)) body_.add({"PRV", "AT", "PXC", random_.pick(kTaxonomies)});
    if (inpatient && random_.chance(20)) {
        const Person surgeon = person(random_);
        body_.add({"NM1", "72", "1", surgeon.last, surgeon.first, "", "", "", "XX", npi(random_)});
    }
    for (int i = 0; i < count; ++i) {
        const ServiceLine& line = lines_[static_cast<std::size_t>(i)];
        body_.add({"LX", std::to_string(i + 1)});
        if (inpatient && i == 0) {
            // Both end days count: from the 3rd to the 5th is 3 days. An inpatient stay gives at
            // least 2, so the division below cannot be by zero. A charge of 10,000 cents over 3
            // days shows a rate of "33.33", with the fraction cut off.
            const int days = static_cast<int>(to - from) + 1;
            body_.add({"SV2", "0120", "", money(line.charge), "DA", std::to_string(days),
                       money(line.charge / days)});
        } else {
            body_.add({"SV2", line.revenue, composite({"HC", line.procedure, line.modifier}),
                       money(line.charge), "UN", std::to_string(line.units)});
        }
        // Inpatient lines carry no date of their own; the claim's DTP 434 range covers them.
        if (!inpatient) body_.add({"DTP", "472", "D8", line.date});
        if (random_.chance(40)) body_.add({"REF", "6R", random_.digits(random_.between(6, 14))});
    }
    ++claims_in_set_;
    ++summary_.claims;
    summary_.service_lines += static_cast<std::uint64_t>(count);
}

void InterchangeWriter::claim_835() {
    const long first_day = today_ - random_.between(10, 120);
    const int count = random_.between(1, options_.max_lines);
    make_lines(count, first_day);
    long long charge = 0, paid = 0, patient = 0, allowed = 0;
    // The claim's amounts are the sums of its lines, so CLP agrees with the SVC segments written
    // further down.
    for (const ServiceLine& line : lines_) {
        charge += line.charge;
        paid += line.paid;
        patient += line.patient;
        allowed += line.allowed;
    }
    const std::string claim_id = next_claim_id();
    // "4" marks a claim on which nothing was paid. The 10 percent chance of "2" is drawn for paid
    // claims alone.
    const char* status = paid == 0 ? "4" : (random_.chance(10) ? "2" : "1");
    body_.add({"CLP", claim_id, status, money(charge), money(paid),
               patient > 0 ? money(patient) : "", random_.pick(kFilingIndicators),
               random_.digits(14), random_.chance(80) ? "11" : "13", "1"});
    if (patient > 0 && random_.chance(30))
        body_.add({"CAS", "PR", random_.chance(60) ? "2" : "1", money(patient)});
    const Person patient_person = person(random_);
    body_.add({"NM1", "QC", "1", patient_person.last, patient_person.first, patient_person.middle,
               "", "", "MI", patient_person.id});
    if (random_.chance(20)) {
        const Person insured = person(random_);
        body_.add({"NM1", "IL", "1", insured.last, insured.first, "", "", "", "MI", insured.id});
    }
    if (random_.chance(50)) {
        const Person doctor = person(random_);
        body_.add({"NM1", "82", "1", doctor.last, doctor.first, "", "", "", "XX", npi(random_)});
    }
    if (random_.chance(10)) body_.add({"MOA", "", "", random_.pick(kRemarks)});
    if (random_.chance(30)) body_.add({"REF", "1L", "GRP" + random_.digits(6)});
    if (random_.chance(60)) {
        body_.add({"DTM", "232", date_text(first_day)});
        // Line dates lie 0 to 2 days after first_day, so this end date covers the latest one.
        body_.add({"DTM", "233", date_text(first_day + 2)});
    }
    // At least 3 days after first_day and so after the last service, and at most 9, which is still
    // before the interchange date.
    body_.add({"DTM", "050", date_text(first_day + random_.between(3, 9))});
    if (random_.chance(40)) body_.add({"AMT", "AU", money(allowed)});
    for (const ServiceLine& line : lines_) {
        body_.add({"SVC", composite({"HC", line.procedure, line.modifier}), money(line.charge),
                   money(line.paid), "", std::to_string(line.units)});
        body_.add({"DTM", "472", line.date});
        // The adjustments explain the difference between charge and paid. With 123 charged, 73.8
        // allowed, 14.76 for the patient and 59.04 paid, CO 45 gives 49.2 and PR gives 14.76, and
        // together with the payment that makes 123 again.
        if (line.charge > line.allowed)
            body_.add({"CAS", "CO", "45", money(line.charge - line.allowed)});
        if (line.patient > 0)
            body_.add({"CAS", "PR", random_.chance(60) ? "2" : "1", money(line.patient)});
        // For a line paid nothing the allowed amount is still open, so what the patient does not
        // owe goes here: 73.8 - 14.76 = 59.04 in the same example.
        if (line.paid == 0 && line.allowed > line.patient)
            body_.add({"CAS", "CO", "97", money(line.allowed - line.patient)});
        body_.add({"REF", "6R", random_.digits(random_.between(6, 14))});
        body_.add({"AMT", "B6", money(line.allowed)});
        if (random_.chance(20)) body_.add({"LQ", "HE", random_.pick(kRemarks)});
    }
    // write_set() needs this sum for the header, so it must be complete before set_header() runs.
    paid_total_ += paid;
    ++claims_in_set_;
    ++summary_.claims;
    summary_.service_lines += static_cast<std::uint64_t>(count);
}

}  // namespace

bool parse_transaction(std::string_view text, Transaction& transaction) {
    // Upper and lower case are accepted by changing a to z alone, without the locale. When the
    // text is not known, `transaction` keeps its value.
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "837P") {
        transaction = Transaction::k837P;
    } else if (upper == "837I") {
        transaction = Transaction::k837I;
    } else if (upper == "835") {
        transaction = Transaction::k835;
    } else {
        return false;
    }
    return true;
}

// The switch has no default; a value outside the enumeration gives an empty name. The views point
// at literals and stay valid.
std::string_view transaction_name(Transaction transaction) {
    switch (transaction) {
        case Transaction::k837P:
            return "837P";
        case Transaction::k837I:
            return "837I";
        case Transaction::k835:
            return "835";
    }
    return "";
}

// Goes into the GS segment for all three kinds and into ST for the 837 sets, so one change here
// reaches both.
std::string_view guide_code(Transaction transaction) {
    switch (transaction) {
        case Transaction::k837P:
            return "005010X222A2";
        case Transaction::k837I:
            return "005010X223A2";
        case Transaction::k835:
            return "005010X221";
    }
    return "";
}

std::string write_interchange(const SynthOptions& options, const Sink& sink,
                              SynthSummary& summary) {
    // Must be cleared before the writer starts: a claim count left from an earlier call would end
    // the loop too soon, and a set count would shift the control numbers.
    summary = {};
    InterchangeWriter writer(options, sink, summary);
    return writer.run();
}

// Suffixes are decimal and fractions are allowed: "1.5m" is 1,500,000 bytes, and "1k" is 1,000,
// not 1,024. A number without a suffix is taken as bytes.
bool parse_size(std::string_view text, std::uint64_t& bytes) {
    if (text.empty()) return false;
    std::uint64_t scale = 1;
    switch (text.back()) {
        case 'k':
        case 'K':
            scale = 1'000;
            break;
        case 'm':
        case 'M':
            scale = 1'000'000;
            break;
        case 'g':
        case 'G':
            scale = 1'000'000'000;
            break;
        default:
            break;
    }
    // A suffix alone, such as "k", leaves an empty text, which from_chars() refuses.
    if (scale != 1) text.remove_suffix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number has to use up the whole text, so "10x" fails. !(value > 0) refuses NaN as well as
    // zero and negative values, and the upper limit keeps infinity and huge sizes away from the
    // conversion to an integer.
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0) ||
        value * static_cast<double>(scale) > 1e15)
        return false;
    // The fraction of a byte is cut off, so "0.5" becomes 0 and is refused by the line below;
    // `bytes` has been overwritten with 0 in that case.
    bytes = static_cast<std::uint64_t>(value * static_cast<double>(scale));
    return bytes > 0;
}

}  // namespace zk::bench
