// The program's command line.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace zk::shell {

// What an interactive start hands to the main window.
struct InteractiveStart {
    std::string start_folder;      // the current folder at start
    std::string program_location;  // a folder given alone, else the start folder
    // Parameters 1 to 4 as given (absent ones empty); the "Database Parser"
    // menu entry hands them to the parser front-end.
    std::array<std::string, 4> parameters;
};

// Opens the main window and runs it; returns the exit status.
using WindowStarter = std::function<int(const InteractiveStart&)>;

// Runs the program with its arguments and returns the exit status. An
// unattended run never calls `start_window`, so it needs no display.
int run_command_line(int argc, char** argv, const WindowStarter& start_window);

}  // namespace zk::shell
