/*
 * Turns claims into pages of character cells and draws those pages on a canvas. Each claim arrives
 * as a FieldValue, a lookup from field name to text. form_page writes the values into a blank page
 * at fixed lines and columns, with the configured placements last, and claim_form_pages repeats
 * this for as many pages as the service lines need. print_claim_forms then sends the cells to a
 * FormCanvas, placed by the grid that form_grid derives from the resolution and the saved offsets.
 * write_claim_forms_pdf does the same on a canvas from a factory, which has to be registered
 * beforehand through set_form_pdf_factory.
 */
#include "viewer/claim_form.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/files.h"
#include "common/tag_text.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "viewer/claim_fields.h"
#include "viewer/viewer_settings.h"

namespace zk::viewer {

namespace {

// Shared by the whole program. While it is null, write_claim_forms_pdf returns a message and draws
// nothing.
FormPdfFactory form_pdf_factory = nullptr;

// An empty folder stands for the current directory.
std::string path_in(const std::string& folder, std::string_view name) {
    return (std::filesystem::path(folder.empty() ? "." : folder) / name).string();
}

// The text of `line` with `text` written from `column` on (cut at the page's
// right edge); later writes overwrite earlier ones.
void place(FormPage& page, int line, int column, std::string_view text) {
    // Lines count from 1 and columns from 0. The line is not checked here, so callers must pass 1
    // to kFormLines; grid_number ensures that for placements read from the settings.
    std::string& target = page[static_cast<std::size_t>(line - 1)];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t at = static_cast<std::size_t>(column) + i;
        if (at >= static_cast<std::size_t>(kFormColumns)) break;
        target[at] = text[i];
    }
}

// A shorter text comes back as it is, without padding, so placing it leaves the cells to its right
// unchanged.
std::string cut(std::string_view text, std::size_t width) {
    return std::string(text.substr(0, width));
}

// "LAST, FIRST M." (the middle initial and its point only when present);
// empty without a name.
std::string person_name(std::string_view last, std::string_view first, std::string_view middle) {
    if (last.empty() && first.empty()) return {};
    std::string name = std::string(last) + ", " + std::string(first);
    if (!middle.empty()) name += " " + std::string(middle) + ".";
    return name;
}

// City, state and ZIP of one address.
std::string city_line(std::string_view city, std::string_view state, std::string_view zip) {
    if (city.empty() && state.empty() && zip.empty()) return {};
    return std::string(city) + ", " + std::string(state) + " " + std::string(zip);
}

// The spelling has to match the catalogue's names letter for letter: an unknown name gives an
// empty value, so a changed letter would blank the boxes without any error.
constexpr std::string_view kBilling = "HIERARCHIALCLAIMBILLINGPROVIDER";

std::string billing(const FieldValue& claim, std::string_view suffix) {
    return claim(std::string(kBilling) + std::string(suffix));
}

// The billing provider's secondary IDs are read up to this repeat.
constexpr int kSecondaryIds = 10;

// Boxes 25 (federal tax ID) and, on line 60, 33b (other ID).
void tax_id_boxes(FormPage& page, const FieldValue& claim, const FormSettings& settings) {
    // A configured EIN wins over a configured SSN, and either one wins over the claim's own
    // number. The SSN box is marked for a configured SSN alone.
    std::string tax_id;
    int box = 18;  // the EIN check box; 16 is the SSN one
    if (!settings.box25_ein.empty()) {
        tax_id = settings.box25_ein;
    } else if (!settings.box25_ssn.empty()) {
        tax_id = settings.box25_ssn;
        box = 16;
    } else {
        tax_id = claim("EMPLOYERIDNUM");
        // Tried when EMPLOYERIDNUM is empty. The loop goes on past an "EI" repeat whose ID is
        // empty and ends at the first one that has a value.
        for (int n = 1; tax_id.empty() && n <= kSecondaryIds; ++n)
            if (billing(claim, "SECONDARYIDCODE" + std::to_string(n)) == "EI")
                tax_id = billing(claim, "SECONDARYID" + std::to_string(n));
    }
    if (!tax_id.empty()) {
        place(page, 55, 1, tax_id);
        place(page, 55, box, "X");
    }
    // The first repeat with a code fills the box, and gaps before it are skipped. Code and ID are
    // joined without a blank: "G2" and "123" print as "G2123".
    for (int n = 1; n <= kSecondaryIds; ++n) {
        std::string code = billing(claim, "SECONDARYIDCODE" + std::to_string(n));
        if (code.empty()) continue;
        place(page, 60, 63, code + billing(claim, "SECONDARYID" + std::to_string(n)));
        break;
    }
}

// Boxes 2 to 7: the patient and the insured. The patient's fields are the
// subscriber's for Medicare Part B and for a subscriber who is the patient.
void patient_boxes(FormPage& page, const FieldValue& claim) {
    // The patient's own relation comes first; the subscriber's is the fallback when the claim has
    // none.
    std::string relation = claim("PATREL");
    if (relation.empty()) relation = claim("SUBREL");
    const bool self = iequals(relation, "SELF");
    const bool medicare = claim("SUBCLMTYPECODE") == "MB";
    // A subscriber who is the patient still gets the PAT fields when the claim carries a patient
    // last name. An empty relation counts as not self, so it reads the PAT fields too, unless the
    // claim is Medicare Part B.
    const bool patient_fields = !medicare && (!self || !claim("PATLNAME").empty());
    auto patient = [&](std::string_view name) {
        return claim((patient_fields ? "PAT" : "SUB") + std::string(name));
    };
    // Unlike the name and address, the sex of a self patient is read from the subscriber even when
    // the PAT fields are in use.
    const std::string sex = patient_fields && !self ? claim("PATSEX") : claim("SUBSEX");

    place(page, 9, 0, person_name(patient("LNAME"), patient("FNAME"), patient("MI")));
    place(page, 9, 30, form_birth_date(patient("DOB")));
    if (sex == "M") place(page, 9, 41, "X");
    if (sex == "F") place(page, 9, 46, "X");
    place(page, 9, 50,
          medicare ? "SAME" : person_name(claim("SUBLNAME"), claim("SUBFNAME"), claim("SUBMI")));

    place(page, 11, 0, patient("ADDR1"));
    // At most one relation mark is written. Medicare is tested first, so the relation has no
    // influence there; a relation other than the three named ones falls to column 41, and an empty
    // one leaves the box unmarked.
    if (medicare) {
        place(page, 11, 30, "X");
    } else if (self) {
        place(page, 11, 32, "X");
    } else if (iequals(relation, "SPOUSE")) {
        place(page, 11, 35, "X");
    } else if (iequals(relation, "CHILD")) {
        place(page, 11, 38, "X");
    } else if (!relation.empty()) {
        place(page, 11, 41, "X");
    }
    place(page, 11, 50, claim("SUBADDR1"));

    place(page, 13, 0, patient("CITY"));
    place(page, 13, 25, patient("ST"));
    place(page, 13, 50, claim("SUBCITY"));
    place(page, 13, 75, claim("SUBST"));
    // The catalogue has no telephone numbers: columns 20 and 75 of line 15
    // stay blank.
    place(page, 15, 0, patient("ZIP"));
    place(page, 15, 50, claim("SUBZIP"));
}

// Box 24: service line `n` in row `row` (0 to 5) of the page. The type of
// service (column 22) has no catalogue name and stays blank.
void service_row(FormPage& page, const FieldValue& claim, int row, int n) {
    const std::string suffix = std::to_string(n);
    const std::string procedure = claim("PROC" + suffix);
    // A missing procedure leaves the whole row blank. form_page relies on this, as it asks for
    // every row of the last page whether or not the claim has that many lines.
    if (procedure.empty()) return;
    const int line = 43 + 2 * row;
    place(page, line, 0, claim("MM_DD_YY_DOSF" + suffix));
    place(page, line, 10, claim("MM_DD_YY_DOST" + suffix));
    // The place of service is looked up without the line number, so each row of the claim shows
    // the same code.
    place(page, line, 19, claim("POSCODE"));
    place(page, line, 25, procedure);
    place(page, line, 32, claim("MODA" + suffix));
    place(page, line, 35, claim("MODB" + suffix));
    place(page, line, 38, claim("MODC" + suffix));
    // The form wants a letter here where the claim holds a number: pointer "2" prints as "B",
    // referring to the second diagnosis of box 21.
    place(page, line, 45, CTL394PRTU(claim("DXLINK" + suffix)));
    place(page, line, 49, claim("AMT" + suffix));
    place(page, line, 59, claim("UNITS" + suffix));
}

// Boxes 32 and 33: the service facility (or service location) and the
// billing provider.
void provider_boxes(FormPage& page, const FieldValue& claim) {
    // The name alone decides the source, and all parts then come from it. A facility with a name
    // but no address prints a blank address instead of mixing in the service location's.
    const std::string facility = claim("FACILITYNAME").empty() ? "SERVICELOCATION" : "FACILITY";
    auto place_of_service = [&](std::string_view name) {
        return claim(facility + std::string(name));
    };
    // The widths keep the two boxes apart: 26 characters from column 23 end at column 48, before
    // the provider's column 50.
    place(page, 57, 23, cut(place_of_service("NAME"), 26));
    place(page, 57, 50, cut(trim(billing(claim, "NAME")), 29));
    place(page, 58, 23, place_of_service("ADDR1"));
    place(page, 58, 50, cut(billing(claim, "ADDR1"), 29));
    place(page, 59, 1, cut(trim(claim("RENFNAME") + " " + claim("RENLNAME")), 26));
    place(page, 59, 23,
          city_line(place_of_service("CITY"), place_of_service("ST"), place_of_service("ZIP")));
    // Cutting the city alone keeps state and ZIP whole. With a two-letter state and a nine-digit
    // ZIP the longest text is 21 + 1 + 2 + 1 + 9 = 34 characters, columns 50 to 83.
    place(
        page, 59, 50,
        cut(billing(claim, "CITY"), 21) + " " + billing(claim, "ST") + " " + billing(claim, "ZIP"));
    if (billing(claim, "IDTYPE") == "National Provider ID")
        place(page, 60, 50, billing(claim, "ID"));
}

// A grid number of a placement: digits only, from `low` to `high`.
std::optional<int> grid_number(std::string_view text, int low, int high) {
    text = trim(text);
    // The length limit comes before the conversion, so the number stays below 1000 and fits an
    // int. A sign or a decimal point is refused.
    if (text.size() > 3 || !all_digits(text)) return std::nullopt;
    const int n = static_cast<int>(to_number(text));
    if (n < low || n > high) return std::nullopt;
    return n;
}

// The "[X12837FORM]" placements (parts: name, line, column, width).
void configured_boxes(FormPage& page, const FieldValue& claim, const FieldLists& placements) {
    // The four lists run in parallel, and this binding needs parts to hold exactly four.
    const auto& [names, lines, columns, widths] = placements.parts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The lists may differ in length. A name without a line or column is skipped, as is one
        // the catalogue does not know; a missing width is allowed.
        if (i >= lines.size() || i >= columns.size() || !is_claim_field(names[i])) continue;
        const std::optional<int> line = grid_number(lines[i], 1, kFormLines);
        const std::optional<int> column = grid_number(columns[i], 0, kFormColumns - 1);
        // A placement off the page is dropped, not moved to the edge. This check also protects
        // place, which indexes the page by line unchecked.
        if (!line || !column) continue;
        std::string value = claim(names[i]);
        // A missing, zero or negative width means no cut, and place then stops at the page's right
        // edge.
        if (const long width = i < widths.size() ? to_number(widths[i]) : 0; width > 0)
            value = cut(value, static_cast<std::size_t>(width));
        place(page, *line, *column, value);
    }
}

FormPage form_page(const FieldValue& claim, const FormSettings& settings, int page_number) {
    // Every line has its full width from the start, because place overwrites cells and does not
    // extend a line.
    FormPage page(kFormLines, std::string(kFormColumns, ' '));
    // Box 1 area: the payer's name and address.
    place(page, 1, 35, claim("PAYERNAME"));
    place(page, 2, 35, claim("PAYERADDR1"));
    const std::string payer_addr2 = claim("PAYERADDR2");
    const std::string payer_city =
        city_line(claim("PAYERCITY"), claim("PAYERSTATE"), claim("PAYERZIP"));
    if (payer_addr2.empty()) {
        place(page, 3, 35, payer_city);
    } else {
        place(page, 3, 35, payer_addr2);
        place(page, 4, 35, payer_city);
    }
    // Box 1: type of coverage; box 1a: the insured's ID.
    const std::string filing = claim("SUBCLMTYPECODE");
    // Any other filing code, an empty one included, marks column 30, so some coverage box is
    // marked on each page.
    const int coverage = filing == "MB"   ? 0
                         : filing == "MC" ? 7
                         : filing == "CH" ? 14
                         : filing == "VA" ? 23
                                          : 30;
    place(page, 7, coverage, "X");
    place(page, 7, 50, claim("SUBID"));
    patient_boxes(page, claim);
    // Box 10a to 10c: employment, auto accident, other accident.
    const std::string cause = claim("RELATEDCAUSECODE");
    if (cause == "EM") place(page, 19, 35, "X");
    if (cause == "AA") place(page, 21, 35, "X");
    if (cause == "OA") place(page, 23, 35, "X");
    // Box 17: the referring provider.
    place(page, 33, 0, trim(claim("REFFNAME") + " " + claim("REFLNAME")));
    place(page, 33, 32, claim("REFID"));
    // Box 21: diagnoses.
    place(page, 37, 3, claim("DX1"));
    place(page, 37, 15, claim("DX2"));
    place(page, 37, 29, claim("DX3"));
    place(page, 37, 42, claim("DX4"));
    // Service lines are numbered across pages: with six rows, page 2 starts at 6 * (2 - 1) + 0 + 1
    // = 7. The other boxes, the claim amount included, repeat on every page.
    for (int row = 0; row < kServiceRows; ++row)
        service_row(page, claim, row, kServiceRows * (page_number - 1) + row + 1);
    // Boxes 25 to 28.
    tax_id_boxes(page, claim, settings);
    place(page, 55, 24, claim("CLAIMID"));
    const std::string assignment = claim("PROVACCEPTASSIGNMENTCODE");
    if (assignment == "Assigned") place(page, 55, 38, "X");
    if (assignment == "Not Assigned") place(page, 55, 45, "X");
    place(page, 55, 53, claim("CLAIMAMT"));
    provider_boxes(page, claim);
    // Comes last so that a configured placement overwrites the fixed boxes where they overlap.
    configured_boxes(page, claim, settings.placements);
    return page;
}

}  // namespace

// Takes an optional sign and up to three digits and ignores what follows: "-12 dots" is read as
// "-12" and "12345" as "123". The digit limit bounds the shift of the print.
int form_offset(std::string_view text) {
    text = trim(text);
    std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::size_t digits = 0;
    while (sign + digits < text.size() && digits < 3 && text[sign + digits] >= '0' &&
           text[sign + digits] <= '9')
        ++digits;
    return static_cast<int>(to_number(text.substr(0, sign + digits)));
}

std::string form_switch_status(const FormConfig& config) {
    return config.art_switch == "ON" ? "Currently set to print with form"
                                     : "Currently set to print on perprinted forms";
}

FormConfig parse_form_config(std::string_view text, std::string_view default_revision) {
    FormConfig config;
    config.form_revision = std::string(default_revision);
    // A value missing from the file keeps its default.
    auto value = [&](std::string_view name, std::string& into) {
        std::string found = tag_element(text, name);
        // An element that is present but empty is treated like a missing one.
        if (!found.empty()) into = found;
    };
    value("ARTSWITCH", config.art_switch);
    // The switch is compared with exactly "ON" elsewhere, so " on " from the file has to be
    // brought to that form here.
    config.art_switch = to_upper(trim(config.art_switch));
    value("FORMREVISION", config.form_revision);
    std::string vertical, horizontal;
    value("VERTICAL", vertical);
    value("HORIZONTAL", horizontal);
    config.vertical = form_offset(vertical);
    config.horizontal = form_offset(horizontal);
    return config;
}

// Writes the same four tags that parse_form_config reads; a tag renamed on one side alone would
// fall back to its default on the next read.
std::string form_config_text(const FormConfig& config) {
    return tagged("ARTSWITCH", config.art_switch) + tagged("FORMREVISION", config.form_revision) +
           tagged("VERTICAL", std::to_string(config.vertical)) +
           tagged("HORIZONTAL", std::to_string(config.horizontal));
}

FormConfig read_form_config(const std::string& folder, std::string_view default_revision) {
    return parse_form_config(CTL48400X(path_in(folder, kFormConfigFile)), default_revision);
}

// Writes to the file that read_form_config reads and passes on the result of the write.
bool CTL394PRTL(const std::string& folder, const FormConfig& config) {
    return CSC_0001E(form_config_text(config), path_in(folder, kFormConfigFile), kCreate);
}

FormFont form_font(std::string_view form_switch) {
    // The font letter is the 29th character of the switch. A shorter switch gives a blank, which
    // falls outside A to L and selects the default font.
    const char letter = form_switch.size() >= 29 ? form_switch[28] : ' ';
    static constexpr std::string_view kFamilies[] = {"Arial", "Courier New", "Times New Roman",
                                                     "Sans Serif"};
    if (letter < 'A' || letter > 'L') return {"Times New Roman", 10};
    // Twelve letters cover four families in three sizes, 8, 10 and 12. "F" has index 5: family 5 %
    // 4 = 1, Courier New, and size 8 + 2 * (5 / 4) = 10.
    const int index = letter - 'A';
    return {std::string(kFamilies[index % 4]), 8 + 2 * (index / 4)};
}

// Looks in the program folder, then beside the running executable. An empty result means no
// artwork, and print_claim_forms then prints the text alone.
std::string artwork_path(const std::string& program_folder) {
    std::string path = path_in(program_folder, kArtworkFile);
    if (file_exists(path)) return path;
    std::error_code error;
    // The error code overload keeps a system without this link from throwing; the artwork is then
    // treated as absent.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    path = (program.parent_path() / kArtworkFile).string();
    return file_exists(path) ? path : std::string();
}

// Both the form configuration and the viewer settings are read from `folder`; `program_folder`
// serves the artwork alone.
FormSettings read_form_settings(const std::string& folder, const std::string& program_folder,
                                std::string_view form_switch) {
    FormSettings settings;
    settings.config = read_form_config(folder, kPrintRevision);
    settings.artwork_path = artwork_path(program_folder);
    settings.font = form_font(form_switch);
    ViewerSettings viewer = read_viewer_settings(folder);
    settings.box25_ein = viewer.box25_ein;
    settings.box25_ssn = viewer.box25_ssn;
    settings.placements = viewer.form;
    return settings;
}

// Matches the whole text, "1" to "12", to "A" to "L". Anything else, such as "03" or "13", gives
// an empty text and leaves the cell blank.
std::string CTL394PRTU(std::string_view pointer) {
    static constexpr std::string_view kNumbers[] = {"1", "2", "3", "4",  "5",  "6",
                                                    "7", "8", "9", "10", "11", "12"};
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
        if (pointer == kNumbers[i]) return std::string(1, static_cast<char>('A' + i));
    return {};
}

// "19650412" becomes "04 12 65". A text of any other length gives an empty result; the characters
// themselves are not checked.
std::string form_birth_date(std::string_view ccyymmdd) {
    if (ccyymmdd.size() != 8) return {};
    return std::string(ccyymmdd.substr(4, 2)) + " " + std::string(ccyymmdd.substr(6, 2)) + " " +
           std::string(ccyymmdd.substr(2, 2));
}

// Counting stops at the first line without a procedure, so with PROC1, PROC2 and PROC4 filled the
// count is 2. kMaxServiceLines bounds the search.
int service_line_count(const FieldValue& claim) {
    int count = 0;
    while (count < kMaxServiceLines && !claim("PROC" + std::to_string(count + 1)).empty()) ++count;
    return count;
}

std::vector<FormPage> claim_form_pages(const FieldValue& claim, const FormSettings& settings) {
    // Rounds up to full pages: with six rows, 7 lines give (7 + 5) / 6 = 2. A claim without
    // service lines still gets one page for its other boxes.
    const int pages = std::max(1, (service_line_count(claim) + kServiceRows - 1) / kServiceRows);
    std::vector<FormPage> result;
    for (int k = 1; k <= pages; ++k) result.push_back(form_page(claim, settings, k));
    return result;
}

// Divides an 11 by 8.5 inch page into 66 lines and 85 columns. At 300 dots per inch a line is 50
// dots high and a column 30 wide, and the top edge is 0.3 * 50 = 15 plus the vertical offset, so
// the offsets count in dots.
FormGrid form_grid(double dots_per_inch_x, double dots_per_inch_y, const FormConfig& config) {
    FormGrid grid;
    grid.line_height = dots_per_inch_y * 11 / 66;
    grid.column_width = dots_per_inch_x * 8.5 / 85;
    grid.top = 0.3 * grid.line_height + config.vertical;
    grid.left = 0.01 * grid.column_width + config.horizontal;
    return grid;
}

// Each character is placed on its own, so columns stay aligned even in a proportional font. Blanks
// are not drawn but still take up their column.
void ZKPRNTLINE(FormCanvas& canvas, const FormGrid& grid, int line, std::string_view text) {
    const double y = grid.top + (line - 1) * grid.line_height;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ')
            canvas.character(grid.left + static_cast<double>(i) * grid.column_width, y, text[i]);
}

std::string print_claim_forms(FormCanvas& canvas, const std::vector<FieldValue>& claims,
                              const FormSettings& settings) {
    platform::Ui& ui = platform::ui();
    // A canvas without a page height is reported to the user as a printer error. It is still
    // finished, as on the normal path.
    if (canvas.page_height() <= 0) {
        ui.message(kPrinterErrorMessage);
        canvas.finish();
        return std::string(kPrintNoPage);
    }
    const FormGrid grid =
        form_grid(canvas.dots_per_inch_x(), canvas.dots_per_inch_y(), settings.config);
    // The artwork covers 80 columns by 62 lines from the page origin, whatever
    // the offsets.
    const double art_width = 80 * grid.column_width;
    const double art_height = 62 * grid.line_height;
    const bool artwork = settings.config.art_switch == "ON" && !settings.artwork_path.empty();
    ui.progress_open(" Printing/Preview...", "CMS-1500 Printing/Preview");
    // A new page is started before each page but the first, so the canvas must begin with a page
    // ready, and no blank page trails the last claim.
    bool first = true;
    std::string result(kPrintDone);
    for (std::size_t c = 0; c < claims.size(); ++c) {
        // Cancelling is checked between claims, so a claim's pages are not split. Pages already
        // drawn stay on the canvas and are still finished below.
        if (ui.progress_cancelled()) {
            result = kPrintCancelled;
            break;
        }
        for (const FormPage& page : claim_form_pages(claims[c], settings)) {
            if (!first) canvas.new_page();
            first = false;
            // The artwork is drawn before the text so that it does not cover the characters.
            if (artwork) canvas.image(settings.artwork_path, 0, 0, art_width, art_height);
            canvas.set_font(settings.font);
            for (int line = 1; line <= kFormLines; ++line)
                ZKPRNTLINE(canvas, grid, line, page[static_cast<std::size_t>(line - 1)]);
        }
        // Counts finished claims: after the third of four the bar shows 3 * 100 / 4 = 75, and the
        // last one brings it to 100.
        ui.progress_set(static_cast<int>((c + 1) * 100 / claims.size()));
    }
    ui.progress_close();
    // A failed finish replaces the result, even a cancelled one.
    if (!canvas.finish()) return "the form could not be written";
    return result;
}

// Has to run before the first PDF is written; passing null turns PDF output off again.
void set_form_pdf_factory(FormPdfFactory factory) {
    form_pdf_factory = factory;
}

std::string no_form_claims_message(std::string_view file) {
    return std::string(file) + " holds no professional claim";
}

// An empty return means success, unlike print_claim_forms, which returns kPrintDone. The no-page
// result is replaced by a message with the path; a cancelled or failed run keeps its text.
std::string write_claim_forms_pdf(const std::string& path, const std::vector<FieldValue>& claims,
                                  const FormSettings& settings) {
    // The factory may itself return null, which is answered like a missing factory. The canvas
    // belongs to this call and is destroyed when it returns.
    std::unique_ptr<FormCanvas> canvas = form_pdf_factory ? form_pdf_factory(path) : nullptr;
    if (!canvas) return "PDF output is not available in this program.";
    std::string result = print_claim_forms(*canvas, claims, settings);
    if (result == kPrintDone) return {};
    return result == kPrintNoPage ? "the form could not be written to " + path : result;
}

}  // namespace zk::viewer
