/*
 * Starts helper programs with posix_spawnp in two ways. runForOutput blocks: it reads the child's
 * output through a pipe and waits for the child itself. startDetached returns at once and leaves
 * the pid in a shared list, which reapFinishedChildren must go through from time to time or
 * finished children stay as zombies. Both give the child an empty standard input, so it cannot
 * wait for typed text.
 */
#include "desktop/spawn.h"

#include "engine/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace desktop {

namespace {
std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}

// The pointers lead into argv's own strings, so argv must outlive the result. posix_spawnp needs
// the null at the end.
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}
} // namespace

std::optional<std::string> runForOutput(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::nullopt;
    int fds[2];
    // Close-on-exec keeps these descriptors out of the started program; the dup2 below gives it a
    // standard output without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args = argvPointers(argv);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        engine::logDebug("spawn: cannot start %s: %s", argv[0].c_str(), std::strerror(err));
        return std::nullopt;
    }
    // The output is read to its end before waitpid: a child writing more than the pipe holds would
    // otherwise block while the parent waits for it. The end can only come because the parent
    // closed its own write end above.
    std::string output;
    char buffer[512];
    for (;;) {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

bool startDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args = argvPointers(argv);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        engine::logWarning("spawn: cannot start %s: %s", argv[0].c_str(), std::strerror(err));
        return false;
    }
    children().push_back(pid);
    return true;
}

void reapFinishedChildren() {
    auto& pids = children();
    std::erase_if(pids, [](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 for a child still running, which keeps it listed; ECHILD means there is
        // nothing left to collect.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

} // namespace desktop
