/*
 * Hands work to the message thread and back through the toolkit's message manager.
 * callOnMessageThread blocks its caller until the message thread has run the work, which that
 * thread does inside serveMessagesUntil's dispatch loop. An exception thrown by the work travels
 * back in a Call.
 */
#include "MessageThread.h"

#include "CommandFailure.h"

#include <juce_events/juce_events.h>

#include <exception>

namespace corvane::render
{
namespace
{
struct Call
{
    // A reference: the Call lives on the waiting caller's stack, and the function it names
    // outlives the call.
    const std::function<void()>& work;
    // Stays false when the message manager never ran the function, which is how that is told apart
    // from success.
    bool ran = false;
    std::exception_ptr failure;
};

// Thrown through the toolkit's message loop, an exception would end it; it
// travels back to the waiting thread instead.
void* runCall (void* data)
{
    auto& call = *static_cast<Call*> (data);
    call.ran = true;
    try
    {
        call.work();
    }
    catch (...)
    {
        call.failure = std::current_exception();
    }
    return nullptr;
}
} // namespace

void callOnMessageThread (const std::function<void()>& work)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
    {
        // With no message manager there is no loop to ask, so the caller's thread does the work.
        work();
        return;
    }
    Call call { work, false, nullptr };
    messageManager->callFunctionOnMessageThread (runCall, &call);
    if (! call.ran)
        failPartWay ("the message thread did not take the plug-in's set-up");
    if (call.failure)
        std::rethrow_exception (call.failure);
}

void serveMessagesUntil (const std::function<bool()>& finished, const std::function<void()>& meanwhile)
{
    auto* messageManager = juce::MessageManager::getInstance();
    jassert (messageManager->isThisTheMessageThread());
    while (! finished())
    {
        // Waits 50 ms at a time, so `meanwhile` runs about twenty times a second when no messages
        // arrive.
        messageManager->runDispatchLoopUntil (50);
        meanwhile();
    }
}

} // namespace corvane::render
