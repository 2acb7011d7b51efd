// zkx12p08: the command line of the system.
#include "shell/command_line.h"

int main(int argc, char** argv) { return zk::shell::run_command_line(argc, argv); }
