#include "support/SystemCallWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#ifndef CORVANE_THREAD_SANITIZER
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace corvane::test
{
namespace
{
#ifndef CORVANE_THREAD_SANITIZER
// Letting a reported call proceed (SECCOMP_USER_NOTIF_FLAG_CONTINUE) needs
// Linux 5.5; an older kernel would leave the watched thread waiting forever.
bool kernelCanLetCallsProceed()
{
    utsname name {};
    int major = 0, minor = 0;
    if (uname (&name) != 0 || std::sscanf (name.release, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 5 || (major == 5 && minor >= 5);
}

// From here on every system call of the calling thread (and of threads it
// starts) waits for the listener's answer. Returns the listener, or -1.
int installListeningFilter()
{
    sock_filter notifyEverything = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF);
    sock_fprog program { 1, &notifyEverything };
    if (! kernelCanLetCallsProceed() || prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    const long fd = syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    return fd > 0 ? static_cast<int> (fd) : -1;
}
#endif
} // namespace

SystemCallWatch::SystemCallWatch()
{
#ifndef CORVANE_THREAD_SANITIZER
    supervisor = std::thread ([this] { supervise(); });
#endif
    audioThread = std::thread ([this] {
#ifdef CORVANE_THREAD_SANITIZER
        listener.store (-1);
#else
        audioThreadId.store (static_cast<long> (syscall (SYS_gettid)));
        listener.store (installListeningFilter());
#endif
        runTasks();
    });
    while (listener.load() == 0)
        std::this_thread::yield();
}

SystemCallWatch::~SystemCallWatch()
{
    quitting.store (true);
    audioThread.join();
    audioThreadGone.store (true);
    if (supervisor.joinable())
        supervisor.join();
}

SystemCallWatch::Calls SystemCallWatch::call (const std::function<void()>& function)
{
    const auto before = counted.load();
    task.store (&function);
    const auto ticket = requested.fetch_add (1) + 1;
    while (done.load() != ticket)
        std::this_thread::yield();

    Calls calls;
    calls.count = counted.load() - before;
    for (std::size_t i = 0; i < std::min (calls.count, keptNumbers); ++i)
        calls.numbers += (i == 0 ? "" : ", ") + std::to_string (numbers[(before + i) % keptNumbers].load());
    return calls;
}

// Waiting for work makes system calls (yield); only the task itself is counted.
void SystemCallWatch::runTasks()
{
    unsigned finished = 0;
    while (! quitting.load())
    {
        if (requested.load() == finished)
        {
            std::this_thread::yield();
            continue;
        }
        counting.store (true);
        (*task.load())();
        counting.store (false);
        done.store (++finished);
    }
}

#ifdef CORVANE_THREAD_SANITIZER
void SystemCallWatch::supervise() {}
#else
// Lets every call proceed, counting the audio thread's calls made while a task
// runs. The audio thread is stopped inside the call while we look, so the flag
// read here is the one it set before making the call.
void SystemCallWatch::supervise()
{
    int fd;
    while ((fd = listener.load()) == 0)
        std::this_thread::yield();
    if (fd < 0)
        return;

    for (;;)
    {
        pollfd ready { fd, POLLIN, 0 };
        const int polled = poll (&ready, 1, 20);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0 || (ready.revents & (POLLHUP | POLLERR)) != 0)
            break; // no filtered thread is left
        if (polled == 0)
        {
            if (audioThreadGone.load())
                break;
            continue;
        }

        seccomp_notif call {};
        if (ioctl (fd, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            continue; // the caller was gone before we looked
        if (counting.load() && static_cast<long> (call.pid) == audioThreadId.load())
            numbers[counted.fetch_add (1) % keptNumbers].store (call.data.nr);

        seccomp_notif_resp answer {};
        answer.id = call.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ioctl (fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    close (fd);
}
#endif

} // namespace corvane::test
