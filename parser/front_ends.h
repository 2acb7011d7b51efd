// The two parser front-ends: the database parser (X12 into the tables of a
// schema) and the conversion front-end (X12 to CSV or XML, CSV or XML to X12).
// They turn a request into engine runs, one per source file, and write the
// parse log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/text_spool.h"
#include "parser/engine.h"

namespace zk {

// The parameters of both front-ends, in their order.
struct FrontEndCall {
    std::string product_id = "ZKX12P08";
    std::string pass_through_1;  // handed to the dialogs unchanged
    std::string pass_through_2;
    std::string type;  // parse type
    std::string source;
    std::string destination;
    std::string options;
    std::string program_location;
    std::string current_folder;  // where "parse.log" goes; empty = the process's current folder
    std::string separator = "/";
    int mode = 0;  // 0 never a dialog, 3 always, other: unless type and source are given
    std::string schema_path;
    int table_wait_seconds = 300;  // "TABLEWAIT=" of zk.ini
    // How many files of a folder source are parsed at the same time; 0: one
    // per processor core. Logs and tables come out as with one at a time.
    int jobs = 0;
};

// What a front-end call did.
struct FrontEndResult {
    TextSpool log;                      // the parse log's text
    std::vector<std::string> problems;  // the failure lines of the log
    std::vector<std::string> warnings;  // lines that report a doubt, not a failure
    int engine_runs = 0;

    bool ok() const { return problems.empty(); }
};

// What a window tells the user after a parse or conversion: "Parse
// Complete. The log is in parse.log." or the first problems of the log.
std::string outcome_message(const FrontEndResult& result);

// The dialogs a GUI installs. Without them (no display) a dialog step behaves
// as in mode 0: nothing is shown.
struct FrontEndDialogs {
    // "X12 Tessaline Database Parser": may change source and options and the
    // schema path, and completes the request with begin_database_parse();
    // returns false when the user left with "Exit".
    std::function<bool(ParseRequest& request, std::string& schema_path)> database_parser;
    // "X12 Tessaline Parser": may change type, source, destination and options.
    std::function<bool(ParseRequest& request)> conversion_parser;
};
void set_front_end_dialogs(FrontEndDialogs dialogs);

// The database parser front-end.
FrontEndResult CTLD48503(const FrontEndCall& call);
// The conversion front-end.
FrontEndResult CTLD48403(const FrontEndCall& call);

// The "X12 Tessaline Database Parser" dialog routine. In mode 0 it shows
// nothing: the type becomes "X12,ODBC" and the options "SCHEMA=" + schema
// (followed by "," and the options when they are not blank).
void CTLD48501(ParseRequest& request, std::string& schema_path, int mode);
// What mode 0 and the dialog's "Begin" do to the request: the type becomes
// "X12,ODBC" and the options "SCHEMA=" + schema path, followed by "," and the
// options when these are not blank.
void begin_database_parse(ParseRequest& request, const std::string& schema_path);
// The "X12 Tessaline Parser" dialog routine; in mode 0 it changes nothing.
void CTLD48401(ParseRequest& request, int mode);
// "Source Format": the type becomes "X12", "CSV" or "XML" (as chosen).
void CTLD48404(ParseRequest& request, const std::string& chosen_format);
// "Parser Output Type": an X12 source gets ",CSV" or ",XML" as chosen; any
// other source gets ",X12" without a question.
void CTLD48402(ParseRequest& request, const std::string& chosen_output);

}  // namespace zk
