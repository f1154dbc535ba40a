#pragma once

// Recursive filters in series, run sample by sample instead of block by
// block. A first-order recursion waits on its previous output for every
// sample, so running six of them one after another leaves the processor
// idle most of the time; interleaved, their independent recursions overlap.
//
// A stepper is any filter's Stepper (FirstOrderSection::Stepper,
// OnePoleLowpass::Stepper) or a FilterChain of them: it computes one output
// from one input and hands its state back on save(). A pair stepper does the
// same for the left and right filters at once, a sample of each channel in
// the two low lanes of a vector. Every filter sees the same inputs and does
// the same arithmetic as its own processBlock, so the result is the same to
// the bit.
//
// The runners below take the steppers by reference and work on local
// copies: no store to a block can alias a local, so the compiler keeps every
// coefficient and state in a register instead of storing and reloading the
// states in every step.

#include <tuple>

namespace corvane
{

template <typename... Steppers>
class FilterChain
{
public:
    explicit FilterChain (Steppers... s) noexcept : stages (s...) {}

    template <typename Sample>
    Sample operator() (Sample x) noexcept
    {
        std::apply ([&x] (auto&... stage) { ((x = stage (x)), ...); }, stages);
        return x;
    }

    void save() const noexcept
    {
        std::apply ([] (const auto&... stage) { (stage.save(), ...); }, stages);
    }

private:
    std::tuple<Steppers...> stages;
};

// Runs `steppers` over v[0..n) in place and saves their state.
template <typename Chain>
void runInPlace (float* v, int n, const Chain& steppers) noexcept
{
    Chain chain = steppers;
    for (int k = 0; k < n; ++k)
        v[k] = chain (v[k]);
    chain.save();
}

// Runs `first` over v[0..n) in place and `second` over first's output into
// branch[0..n), a sample of each in turn, and saves both: the same as
// copying v to branch after `first` and running `second` over the copy.
// branch must not overlap v.
template <typename First, typename Second>
void runAndBranch (float* v, float* branch, int n, const First& firstSteppers, const Second& secondSteppers) noexcept
{
    First first = firstSteppers;
    Second second = secondSteppers;
    for (int k = 0; k < n; ++k)
    {
        const float y = first (v[k]);
        v[k] = y;
        branch[k] = second (y);
    }
    first.save();
    second.save();
}

// Runs a chain of pair steppers (FirstOrderSection::PairStepper,
// OnePoleLowpass::PairStepper) over left[0..n) and right[0..n) in place,
// both channels as the two low lanes of a vector V, and saves it: one
// instruction does each step for both channels, with each channel's own
// arithmetic, so the result is that of running each channel's filters over
// its block. left and right are different blocks.
template <typename V, typename PairChain>
void runAsPair (float* left, float* right, int n, const PairChain& steppers) noexcept
{
    PairChain chain = steppers;
    for (int k = 0; k < n; ++k)
        chain (V::pair (left + k, right + k)).storePair (left + k, right + k);
    chain.save();
}

} // namespace corvane
