#pragma once
// Figures measured in a child process of its own, for what is process-wide once made (a graphics
// device with its driver and threads): each measurement starts from a fresh process, and the parent
// holds no device and no thread of its own when it forks.

#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace benchchild
{
// The calling thread's CPU seconds.
inline double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The calling thread's CPU seconds a call of FRAME takes over FRAMES calls, after WARM untimed ones.
template <class Frame>
double ThreadSecondsPerFrame(int warm, int frames, Frame frame)
{
    for (int i = 0; i < warm; ++i)
        frame();
    const double start = ThreadSeconds();
    for (int i = 0; i < frames; ++i)
        frame();
    return (ThreadSeconds() - start) / frames;
}

// What MEASURE returns in a forked child, or -1 where the child cannot be made, sends nothing back
// or does not exit with status 0. The child ends at once after sending: its device's threads and
// the driver stay as they are (no exit handlers, no flush).
template <class Measure>
double InChild(Measure measure)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        const double figure = measure();
        const ssize_t written = write(pipeEnds[1], &figure, sizeof(figure));
        _exit(written == sizeof(figure) ? 0 : 1);
    }
    close(pipeEnds[1]);
    double figure = -1;
    if (child < 0 || read(pipeEnds[0], &figure, sizeof(figure)) != sizeof(figure))
        figure = -1;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        figure = -1;
    return figure;
}
} // namespace benchchild
