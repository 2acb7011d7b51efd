/*
 * Hands a URL or a file path to another program through a double fork. The public calls only build
 * an argument list whose first entry is the program, looked up in PATH; start_detached runs it and
 * turns a failure into a text, an empty string meaning success. The caller waits for the
 * short-lived middle child and for the outcome of exec, but not for the program itself.
 */
#include "platform/desktop.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace zk::platform {

namespace {

// Starts `args` detached: a child forks the program and ends at once, so the
// program is adopted by init and never left as a zombie of ours.
std::string start_detached(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return "no program to start";
    std::vector<char*> argv;
    // The pointers borrow from `args`, which must stay unchanged until exec; the null added below
    // ends the array as execvp requires.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through a close-on-exec pipe.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::strerror(errno);
    pid_t child = ::fork();
    if (child < 0) {
        // Saved first, since the closes may overwrite errno.
        int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::strerror(error);
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
            }
            ::execvp(argv[0], argv.data());
            int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int exec_error = 0;
    ssize_t got;
    do {
        // Blocks until every write end is closed. A successful exec closes the last one and the
        // read yields 0 bytes; a failed exec yields one whole int, the errno of execvp.
        got = ::read(report[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof exec_error))
        return args[0] + ": " + std::strerror(exec_error);
    // The middle child exits with 1 when the second fork failed, a case that sends nothing through
    // the pipe.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "could not start " + args[0];
    return {};
}

std::vector<std::string> split_at_blanks(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

std::string open_url(const std::string& url) {
    return start_detached({"xdg-open", url});
}

std::string open_document(const std::string& path) {
    return start_detached({"xdg-open", path});
}

std::string open_in_editor(const std::string& path) {
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(variable);
        if (!value) continue;
        std::vector<std::string> command = split_at_blanks(value);
        if (command.empty()) continue;
        // Added after the split, so blanks in the path survive: EDITOR "vim -n" and path "a b.txt"
        // give three arguments.
        command.push_back(path);
        return start_detached(command);
    }
    return open_document(path);
}

}  // namespace zk::platform
