#pragma once

namespace corvane
{

// One-pole low-pass y[t] = (1 - c) y[t-1] + c x[t], unity gain at DC. The
// coefficient is not stored here: the engine keeps one for both channels.
class OnePoleLowpass
{
public:
    // In place over n <= 128 samples. The input is scaled by c for the whole
    // block first, then the recursion runs: the same rounding as a vector
    // multiply followed by the recursive pass.
    void processBlock (float* v, int n, float c) noexcept
    {
        const float d = 1.0f - c;
        float y = state;
        for (int k = 0; k < n; ++k)
        {
            const float scaled = c * v[k];
            y = y * d + scaled;
            v[k] = y;
        }
        state = y;
    }

    // The recursion with coefficient c on a copy of the state, for loops
    // that interleave it with other recursions (see FilterChain.h). It
    // computes exactly what processBlock computes; save() hands the state
    // back to the filter.
    class Stepper
    {
    public:
        Stepper (OnePoleLowpass& f, float coefficient) noexcept
            : filter (f), c (coefficient), d (1.0f - coefficient), y (f.state)
        {
        }

        float operator() (float x) noexcept
        {
            const float scaled = c * x;
            y = y * d + scaled;
            return y;
        }

        void save() const noexcept { filter.state = y; }

    private:
        OnePoleLowpass& filter;
        float c, d, y;
    };

    Stepper stepper (float c) noexcept { return Stepper (*this, c); }

    // Two filters with coefficient c, one per channel, stepped as the two
    // low lanes of a vector V (the other two stay 0): per lane exactly the
    // Stepper's arithmetic (see runAsPair).
    template <typename V>
    class PairStepper
    {
    public:
        PairStepper (OnePoleLowpass& l, OnePoleLowpass& r, float coefficient) noexcept
            : left (l), right (r), c (V::pair (coefficient, coefficient)),
              d (V::pair (1.0f - coefficient, 1.0f - coefficient)), y (V::pair (l.state, r.state))
        {
        }

        V operator() (V x) noexcept
        {
            const V scaled = c * x;
            y = y * d + scaled;
            return y;
        }

        void save() const noexcept
        {
            left.state = y[0];
            right.state = y[1];
        }

    private:
        OnePoleLowpass& left;
        OnePoleLowpass& right;
        V c, d, y;
    };

    void clearState() noexcept { state = 0.0f; }
    float getState() const noexcept { return state; }

private:
    float state = 0.0f; // last output
};

} // namespace corvane
