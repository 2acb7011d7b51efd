// The CMS-1500 claim form: its settings file "form.cfg", the form lines of a
// claim on a character grid of 66 lines by 85 columns, and the print job that
// draws them character by character on a form canvas (printer or PDF).
// Claims come as field accessors answering the claim field names ("PROC1",
// "SUBLNAME" ...), so the form knows nothing of where the values are found.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/unit_lookup.h"

namespace zk::viewer {

// ---- form.cfg -------------------------------------------------------------

inline constexpr std::string_view kFormConfigFile = "form.cfg";

// The alignment and artwork settings of the form.
struct FormConfig {
    std::string art_switch = "ON";       // "ON": draw the artwork; "OFF": pre-printed forms
    std::string form_revision = "0212";  // "0805" or "0212"; kept, not used for placing
    int vertical = 0;                    // offsets in printer dots, up to 3 digits
    int horizontal = 0;
};

// The revision a missing file gives: printing assumes the current form, the
// Form Control dialog the older one.
inline constexpr std::string_view kPrintRevision = "0212";
inline constexpr std::string_view kControlRevision = "0805";

// Reads the four tagged values of a form.cfg text (tags in any letter case);
// a missing tag keeps its default, `default_revision` for FORMREVISION.
FormConfig parse_form_config(std::string_view text, std::string_view default_revision);
// The file's text: the four tagged values without separators.
std::string form_config_text(const FormConfig& config);
// form.cfg of `folder`; the defaults when there is none.
FormConfig read_form_config(const std::string& folder, std::string_view default_revision);
// CTL394PRTL: writes form.cfg into `folder`, replacing it. False (after the
// file error message) when it cannot be written.
bool CTL394PRTL(const std::string& folder, const FormConfig& config);

// An offset as typed or written: an optional sign and up to three digits;
// anything else reads as 0.
int form_offset(std::string_view text);

// The Form Control dialog's line on the artwork switch.
std::string form_switch_status(const FormConfig& config);

// The form variants of "Select Format", by the revision form.cfg keeps.
struct FormVariant {
    std::string_view revision;
    std::string_view caption;
};
inline constexpr FormVariant kFormVariants[] = {{"0212", "CMS-1500 (02/12)"},
                                                {"0805", "CMS-1500 (08/05)"}};

// ---- what a print job reads at its start -----------------------------------

// The printer's own form-switch text, handed to the initialization reader as
// the claim-form option string.
inline constexpr std::string_view kFormSwitchDefault =
    "AAAAAAABAABABABAAAAAAAAAAAAAGAAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAA";
inline constexpr std::string_view kArtworkFile = "A1585.ZKX";

// A form font: family and size in points.
struct FormFont {
    std::string family;
    int points = 10;
};
// The font of letter 29 of the form-switch text. The letters follow the
// initialization keys that set them ("FONT=ARIAL8" A, "FONT=COURRIERNEW8" B,
// ...): A/E/I Arial, B/F/J Courier New, C/G/K Times New Roman, D/H/L a
// sans-serif face, in 8, 10 and 12 points; any other letter Times New Roman 10.
FormFont form_font(std::string_view form_switch);

struct FormSettings {
    FormConfig config;
    std::string artwork_path;  // the artwork file, or empty when there is none
    FormFont font;
    std::string box25_ein;  // "[CMS1500]" BOX25EIN= and BOX25SSN=
    std::string box25_ssn;
    // "[X12837FORM]" FIELD=<name>,<line>,<column>,<width>: the value of a
    // claim field name printed on every page of a claim at form line <line>
    // (1 to 61) from grid column <column> (0 to 84, counted as the boxes
    // count them), cut to <width> characters (no width or 0: up to the
    // page's edge). A line whose line or column is not such a number, or
    // whose name the claim field catalogue does not know, places nothing.
    FieldLists placements;
};
// The artwork file: "A1585.ZKX" in `program_folder`, else the one installed
// beside the running program; empty when neither exists.
std::string artwork_path(const std::string& program_folder);
// Everything a print job reads at its start: form.cfg, the box 25 settings
// and the form placements of `folder` (the working folder), the artwork, and the font of
// `form_switch` (the claim-form option string the initialization file gives).
FormSettings read_form_settings(const std::string& folder, const std::string& program_folder,
                                std::string_view form_switch);

// ---- form lines -----------------------------------------------------------

inline constexpr int kFormLines = 61;    // printed lines of a page
inline constexpr int kFormColumns = 85;  // grid columns of a Letter page
inline constexpr int kServiceRows = 6;   // service lines on a page
inline constexpr int kMaxServiceLines = 50;

// CTL394PRTU: diagnosis pointer "1" to "12" as "A" to "L"; anything else empty.
std::string CTL394PRTU(std::string_view pointer);
// A CCYYMMDD date as "MM DD YY"; empty for any other value.
std::string form_birth_date(std::string_view ccyymmdd);

// One page of the form: lines 1 to 61 (index 0 is line 1), each holding its
// characters at their grid columns, blanks elsewhere.
using FormPage = std::vector<std::string>;

// The service lines of a claim: PROC1, PROC2 ... while not empty, at most 50.
int service_line_count(const FieldValue& claim);
// The pages of one claim: ceil(service lines / 6), at least one; page k holds
// service lines 6(k-1)+1 to 6k and repeats every other box. `settings`
// supplies the box 25 overrides and the configured placements, which are
// written last.
std::vector<FormPage> claim_form_pages(const FieldValue& claim, const FormSettings& settings);

// ---- drawing ----------------------------------------------------------------

// Where the print job draws: a paged device measured in its own dots.
class FormCanvas {
  public:
    virtual ~FormCanvas() = default;
    virtual double dots_per_inch_x() const = 0;
    virtual double dots_per_inch_y() const = 0;
    // The page height in dots; 0 when the device reports none.
    virtual double page_height() const = 0;
    virtual void set_font(const FormFont& font) = 0;
    // Starts the next page (the first page needs no call).
    virtual void new_page() = 0;
    // Draws the image file `path` into the rectangle; false when it cannot
    // be read (the page goes on without it).
    virtual bool image(const std::string& path, double x, double y, double width,
                       double height) = 0;
    // One character with the top of its cell at (x, y).
    virtual void character(double x, double y, char c) = 0;
    // Finishes the job; false when its output could not be written.
    virtual bool finish() = 0;
};

// The grid on a canvas: line height (dpi_y * 11 / 66), column width
// (dpi_x * 8.5 / 85), and the origin of line 1, column 0: 0.3 line heights
// below the page top plus the vertical offset, 0.01 column widths from the
// left edge plus the horizontal offset.
struct FormGrid {
    double line_height = 0;
    double column_width = 0;
    double top = 0;
    double left = 0;
};
FormGrid form_grid(double dots_per_inch_x, double dots_per_inch_y, const FormConfig& config);

// ZKPRNTLINE: form line `line` (1-based), each non-blank character at its own
// column, so proportional faces keep the grid.
void ZKPRNTLINE(FormCanvas& canvas, const FormGrid& grid, int line, std::string_view text);

// What a printer without a page size shows.
inline constexpr std::string_view kPrinterErrorMessage = "Windows Printer Device OS Error";
// The result texts of a print job.
inline constexpr std::string_view kPrintDone = "OK";
inline constexpr std::string_view kPrintNoPage = "ERROR PLEN=0";
inline constexpr std::string_view kPrintCancelled = "CANCELLED";

// Draws every page of `claims` in order on `canvas`, the artwork first on
// each page when the switch is on, under the wait window "CMS-1500
// Printing/Preview" (which can cancel between claims), then finishes the
// canvas. A canvas without a page height shows "Windows Printer Device OS
// Error" and gives kPrintNoPage.
std::string print_claim_forms(FormCanvas& canvas, const std::vector<FieldValue>& claims,
                              const FormSettings& settings);

// The PDF canvas the GUI library provides, installed at start-up (as the
// report frame's page stream is): a Letter page on file `path`.
using FormPdfFactory = std::unique_ptr<FormCanvas> (*)(const std::string& path);
void set_form_pdf_factory(FormPdfFactory factory);

// What a job without claims for the form says: "<file> holds no
// professional claim".
std::string no_form_claims_message(std::string_view file);

// Writes `claims` onto the form in the PDF file `path`, one page per six
// service lines of each claim. Empty when written, else what went wrong.
std::string write_claim_forms_pdf(const std::string& path, const std::vector<FieldValue>& claims,
                                  const FormSettings& settings);

}  // namespace zk::viewer
