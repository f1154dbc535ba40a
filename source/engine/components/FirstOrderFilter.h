#pragma once

namespace corvane
{

// Coefficients of H(z) = (b0 + b1 z^-1) / (1 + a1 z^-1).
struct FirstOrderDesign
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float a1 = 0.0f;
};

// First-order IIR section in transposed direct form II. Starts as the identity.
class FirstOrderSection
{
public:
    void reset() noexcept { a1 = 0.0f; b0 = 1.0f; b1 = 0.0f; state = 0.0f; }

    void setCoefficients (float newA1, float newB0, float newB1) noexcept
    {
        a1 = newA1;
        b0 = newB0;
        b1 = newB1;
    }

    // Coefficients only: the state is kept so a change never clicks.
    void loadDesign (const FirstOrderDesign& design) noexcept { setCoefficients (design.a1, design.b0, design.b1); }

    void clearState() noexcept { state = 0.0f; }

    void processBlock (float* v, int n) noexcept
    {
        for (int k = 0; k < n; ++k)
        {
            const float x = v[k];
            const float y = b0 * x + state;
            v[k] = y;
            state = b1 * x - a1 * y;
        }
    }

    // The section's recursion on copies of its coefficients and state, so
    // that a loop can interleave it with other recursions while everything
    // stays in registers (see FilterChain.h). It computes exactly what
    // processBlock computes; save() hands the state back to the section.
    class Stepper
    {
    public:
        explicit Stepper (FirstOrderSection& s) noexcept
            : section (s), a1 (s.a1), b0 (s.b0), b1 (s.b1), state (s.state)
        {
        }

        float operator() (float x) noexcept
        {
            const float y = b0 * x + state;
            state = b1 * x - a1 * y;
            return y;
        }

        void save() const noexcept { section.state = state; }

    private:
        FirstOrderSection& section;
        float a1, b0, b1, state;
    };

    Stepper stepper() noexcept { return Stepper (*this); }

    // Two sections, one per channel, stepped as the two low lanes of a
    // vector V (the other two stay 0): per lane exactly the Stepper's
    // arithmetic, one instruction for both channels (see runAsPair).
    template <typename V>
    class PairStepper
    {
    public:
        PairStepper (FirstOrderSection& l, FirstOrderSection& r) noexcept
            : left (l), right (r), a1 (V::pair (l.a1, r.a1)), b0 (V::pair (l.b0, r.b0)), b1 (V::pair (l.b1, r.b1)),
              state (V::pair (l.state, r.state))
        {
        }

        V operator() (V x) noexcept
        {
            const V y = b0 * x + state;
            state = b1 * x - a1 * y;
            return y;
        }

        void save() const noexcept
        {
            left.state = state[0];
            right.state = state[1];
        }

    private:
        FirstOrderSection& left;
        FirstOrderSection& right;
        V a1, b0, b1, state;
    };

    float getA1() const noexcept { return a1; }
    float getB0() const noexcept { return b0; }
    float getB1() const noexcept { return b1; }
    float getState() const noexcept { return state; }

private:
    float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f, state = 0.0f;
};

// Bilinear-transform pole without prewarping, (1 - 2 fs T) / (1 + 2 fs T)
// with T = 1 / (6.28318 f).
float firstOrderPole (float cornerHz, float sampleRate);

// (1 - z^-1) / (1 + a z^-1): zero gain at DC, just above 1 at Nyquist.
FirstOrderDesign designHighpass (float cornerHz, float sampleRate);

// (a + z^-1) / (1 + a z^-1): unit magnitude, phase turning around the corner.
FirstOrderDesign designAllpass (float cornerHz, float sampleRate);

} // namespace corvane
