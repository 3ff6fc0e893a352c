#include "run_program.h"
#include "support/argv.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::vector<std::string> Words(const char* s)
{
    std::vector<std::string> words;
    std::istringstream in(s == nullptr ? "" : s);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Between fork and exec only plain system calls are safe.
[[noreturn]] void ChildFail(const char* what)
{
    char message[256] = "run_program: ";
    std::strncat(message, what, 100);
    std::strcat(message, ": ");
    std::strncat(message, std::strerror(errno), 100);
    std::strcat(message, "\n");
    ssize_t written = write(2, message, std::strlen(message));
    _exit(written < 0 ? 126 : 127);
}

// Points the child's stream fd at the file path, opened for that stream,
// or, with no path, at the pipe end.
void RedirectStream(int fd, const std::string& path, int pipeEnd, const char* what)
{
    int from = pipeEnd;
    if (!path.empty()) {
        from = open(path.c_str(), fd == 0 ? O_RDONLY : O_WRONLY);
        if (from < 0)
            ChildFail(what);
    }
    if (from != fd) {
        dup2(from, fd);
        if (!path.empty())
            close(from);
    }
}

} // namespace

std::vector<std::string> ProgramCommand()
{
    std::vector<std::string> command = Words(std::getenv("QN2AREAS_LAUNCHER"));
    const char* program = std::getenv("QN2AREAS_PROGRAM");
    command.push_back(program == nullptr ? QN2AREAS_BUILT_PROGRAM : program);
    return command;
}

bool RunsUnderLauncher()
{
    return !Words(std::getenv("QN2AREAS_LAUNCHER")).empty();
}

namespace {

// Whether a word of the launcher's command holds Name ("dosbox", "wine").
bool LauncherIs(const char* Name)
{
    for (const std::string& word : Words(std::getenv("QN2AREAS_LAUNCHER"))) {
        if (word.find(Name) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

bool RunsUnderDos()
{
    return LauncherIs("dosbox");
}

namespace {

RunResult RunOnce(const std::vector<std::string>& Args, const RunOptions& Options)
{
    std::vector<std::string> command = ProgramCommand();
    if (!Options.Program.empty())
        command.back() = Options.Program;
    command.insert(command.end(), Args.begin(), Args.end());
    std::vector<char*> argv = ArgvOf(command);

    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        if (!Options.Directory.empty() && chdir(Options.Directory.c_str()) != 0)
            ChildFail("chdir");
        RedirectStream(1, Options.StdoutPath, out[1], "open stdout");
        RedirectStream(2, Options.StderrPath, err[1], "open stderr");
        close(out[0]);
        close(err[0]);
        RedirectStream(0, Options.StdinPath.empty() ? "/dev/null" : Options.StdinPath, -1, "open stdin");
        if (Options.CloseStdinAndStderr) {
            close(0);
            close(2);
        }
        if (Options.CloseStdin)
            close(0);
        if (Options.CloseStdout)
            close(1);
        if (Options.StdoutToClosedPipe) {
            int closed[2];
            if (pipe(closed) != 0 || dup2(closed[1], 1) < 0)
                ChildFail("closed pipe");
            close(closed[0]);
            close(closed[1]);
        }
        if (Options.IgnoreBrokenPipe)
            signal(SIGPIPE, SIG_IGN);
        umask(static_cast<mode_t>(Options.Umask));
        // No core files in the test's directory from the signals that make them.
        struct rlimit none = { 0, 0 };
        setrlimit(RLIMIT_CORE, &none);
        if (Options.FileSizeLimit != 0) {
            struct rlimit size = { static_cast<rlim_t>(Options.FileSizeLimit), static_cast<rlim_t>(Options.FileSizeLimit) };
            setrlimit(RLIMIT_FSIZE, &size);
        }
        if (!Options.TemporaryFolder.empty())
            setenv("TMPDIR", Options.TemporaryFolder.c_str(), 1);
        // Wine passes names to Windows through the locale's character set.
        if (RunsUnderLauncher())
            setenv("LC_ALL", "C.UTF-8", 1);
        if (Options.AsUnprivilegedUser) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                ChildFail("drop privileges");
        }
        execvp(argv[0], argv.data());
        ChildFail("exec");
    }
    close(out[1]);
    close(err[1]);
    if (Options.WhileRunning)
        Options.WhileRunning(pid);

    // Read both streams until the program has exited and they hold no
    // more. Waiting for them to close is not enough: under Wine, helper
    // processes started by the first run may keep them open.
    RunResult result;
    pollfd fds[2] = { { out[0], POLLIN, 0 }, { err[0], POLLIN, 0 } };
    std::string* sinks[2] = { &result.Stdout, &result.Stderr };
    int status = 0;
    bool exited = false;
    for (;;) {
        int ready = poll(fds, 2, exited ? 0 : 50);
        if (ready < 0 && errno != EINTR)
            break;
        bool read = false;
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
                read = true;
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (exited && !read)
            break;
        if (fds[0].fd < 0 && fds[1].fd < 0) {
            // Both streams closed: all that is left is the exit status.
            while (!exited && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        if (!exited && waitpid(pid, &status, WNOHANG) == pid)
            exited = true;
    }
    for (pollfd& f : fds) {
        if (f.fd >= 0)
            close(f.fd);
    }
    for (std::string* text : sinks) {
        if (Options.RawConsole || RunsUnderLauncher())
            break;
        std::string ended;
        for (std::size_t i = 0; i < text->size(); ++i) {
            if ((*text)[i] == '\n' && (i == 0 || (*text)[i - 1] != '\r'))
                ended += '\r';
            ended += (*text)[i];
        }
        *text = ended;
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// Whether Wine ended a run before the program wrote a byte: status 1 and
// nothing on standard output or error, both of them pipes. The program
// never ends so: a run writes its title, its summary or its failure.
bool WineLostTheRun(const RunResult& Result, const RunOptions& Options)
{
    return LauncherIs("wine") && Result.Status == 1 && Result.Stdout.empty() && Result.Stderr.empty() && Options.StdoutPath.empty()
        && Options.StderrPath.empty() && !Options.CloseStdinAndStderr && !Options.CloseStdout
        && !Options.StdoutToClosedPipe && !Options.WhileRunning;
}

} // namespace

RunResult RunProgram(const std::vector<std::string>& Args, const RunOptions& Options)
{
    RunResult result = RunOnce(Args, Options);
    // Started many times at once, Wine now and then ends a run that way
    // (about once in a few thousand starts): it is run again, and said so,
    // so that the logs count it (scripts/test.sh).
    for (int again = 0; again < 2 && WineLostTheRun(result, Options); ++again) {
        std::fprintf(stderr, "run_program: wine ended a run with status 1 before the program wrote a byte; run again\n");
        result = RunOnce(Args, Options);
    }
    return result;
}
