#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace corvane::test
{

// A thread standing in for a host's audio thread, whose every system call the
// kernel hands to a supervising thread before letting it proceed (a seccomp
// filter with a user-space listener). `call` runs a function on it and
// returns the system calls that function made, so a test can show the audio
// callback never enters the kernel while the rest of the host's work goes on
// elsewhere as usual.
//
// Calls answered in user space (clock_gettime through the vDSO) never reach
// the kernel and are rightly not seen. Under ThreadSanitizer, or where the
// kernel refuses the filter, watching() is false; call() still runs the
// function on the thread and reports no calls.
class SystemCallWatch
{
public:
    struct Calls
    {
        std::size_t count = 0;
        std::string numbers; // some of their numbers (asm/unistd_64.h), for a failure message
    };

    SystemCallWatch();
    ~SystemCallWatch();

    SystemCallWatch (const SystemCallWatch&) = delete;
    SystemCallWatch& operator= (const SystemCallWatch&) = delete;

    bool watching() const noexcept { return listener.load() > 0; }
    Calls call (const std::function<void()>& function);

private:
    void runTasks();
    void supervise();

    std::atomic<int> listener { 0 }; // 0 until the thread knows, then the fd or -1
    std::atomic<long> audioThreadId { 0 };
    std::atomic<bool> counting { false }, quitting { false }, audioThreadGone { false };
    std::atomic<std::size_t> counted { 0 };
    static constexpr std::size_t keptNumbers = 8;
    std::atomic<long> numbers[keptNumbers] {};

    std::atomic<const std::function<void()>*> task { nullptr };
    std::atomic<unsigned> requested { 0 }, done { 0 };

    std::thread supervisor, audioThread;
};

} // namespace corvane::test
