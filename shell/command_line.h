// The program's command line.
#pragma once

namespace zk::shell {

// Runs the program with its arguments and returns the exit status.
int run_command_line(int argc, char** argv);

}  // namespace zk::shell
