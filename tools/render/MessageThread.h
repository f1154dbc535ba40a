#pragma once

// The message thread as a host keeps it while plug-ins run on other
// threads. The processor takes the thread it is made on for its message
// thread, and its notifier's timer fires there; a processor stopped and
// freed on another thread could be freed under a timer callback in flight.
// So every processor is made and destroyed on the message thread, and the
// renders on worker threads ask it to do that for them.

#include <functional>

namespace corvane::render
{

// Runs `work` on the message thread and waits for it; at once when called
// there (or when there is no message manager). An exception thrown by `work`
// is thrown again here. From another thread it only returns while the
// message thread serves messages (serveMessagesUntil).
void callOnMessageThread (const std::function<void()>& work);

// On the message thread: delivers its messages (the processors' timers, the
// workers' requests) until `finished` returns true, calling `meanwhile`
// a few times a second.
void serveMessagesUntil (const std::function<bool()>& finished, const std::function<void()>& meanwhile);

} // namespace corvane::render
