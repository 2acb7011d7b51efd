// zkx12p08: the command line of the system, and its window.
#include "shell/command_line.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
    return zk::shell::run_command_line(argc, argv, zk::shell::run_window);
}
