// Runs a command with its standard input and output on the given files
// and prints its wall time in seconds and its peak resident memory in KiB.
// Usage: runstat INPUT OUTPUT COMMAND [ARG...]   ("-" leaves a stream as it is)

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: runstat INPUT OUTPUT COMMAND [ARG...]\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (argv[1][0] != '-' || argv[1][1] != '\0') {
            int in = open(argv[1], O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0)
                _exit(126);
        }
        if (argv[2][0] != '-' || argv[2][1] != '\0') {
            int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0)
                _exit(126);
        }
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) {
        std::perror("runstat");
        return 2;
    }
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::printf("%.4f %ld\n", wall.count(), usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
