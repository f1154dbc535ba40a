#pragma once

// What every fuzz target shares: the toolkit's message thread, processors
// set up as a host sets them up, the saved state as bytes, and a check that
// stops the run with a message (libFuzzer then keeps the input).

#include "processor/TarnwickCorvane.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::fuzz
{

// Aborts with `what` on stderr unless `condition` holds.
void check (bool condition, const char* what);

// A processor as a host makes one: stereo at 48 kHz, prepared, with a clock
// that stands still (the program-change guard after a restore then depends
// only on the input, never on how fast the run is).
std::unique_ptr<TarnwickCorvane> makeProcessor();

std::vector<std::uint8_t> savedState (TarnwickCorvane& processor);
void restore (TarnwickCorvane& processor, const std::vector<std::uint8_t>& state);

// Delivers the messages the processor has posted (change messages, timer
// callbacks), so none pile up over millions of inputs.
void deliverPendingMessages();

// True when all twelve parameters read finite values in 0..1.
bool parametersInRange (TarnwickCorvane& processor);

} // namespace corvane::fuzz
