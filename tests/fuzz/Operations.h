#pragma once

// The byte encoding of a host call sequence for fuzz_operations, shared with
// the seed writer. Each operation is one code byte (taken modulo the number
// of codes) followed by its arguments, read front to back; bytes missing at
// the end read as zero. Numbers are little-endian; a float or double is its
// raw bit pattern, so every NaN, infinity and subnormal can appear.

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace corvane::fuzz
{

enum class Op : std::uint8_t
{
    setParameter,       // i8 index (any, out-of-range ones included), f32 value
    setParameterObject, // u8 index (mod 12), u8 how (0 setValue, 1 setValueNotifyingHost), f32 value
    setProgram,         // i8 index
    renameProgram,      // i8 index, u8 length, bytes
    reset,              //
    prepare,            // u8 rate (below rateTable.size(): that entry, else f64 follows), u16 block estimate, u8 inputs (odd: mono)
    unannouncedRate,    // u8 rate as for prepare: the host changes rate without calling prepareToPlay
    saveState,          // u8 slot (mod 4)
    restoreSaved,       // u8 slot (mod 4)
    restoreBytes,       // u16 length (mod 2049), bytes
    process,            // u16 samples (mod 8193), u8 fill, fill arguments (see Fill)
    processBypassed,    // as process
    reseed,             // u32 seed
    advanceClock,       // u16 milliseconds
    readTexts,          // i8 index, f32 value, i16 maximum length, u8 length, bytes
    tailLength,         //
    deliverMessages,    //
    releaseResources,   //
    count
};

// How a process operation fills its input.
enum class Fill : std::uint8_t
{
    silence,    //
    noise,      // u8 level (levelTable), u32 seed
    specials,   // u32 seed, u8 count, then per special: u16 position, u8 channel, u8 value (specialTable)
    pattern,    // u8 length (1..64), then that many f32, repeated over the block
    constant,   // f32
    count
};

// Rates a host might announce, sensible or not; 8000 to 384000 Hz is the range taken.
inline const std::vector<double>& rateTable()
{
    static const std::vector<double> rates {
        44100.0, 48000.0, 8000.0, 11025.0, 22050.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0,
        0.0, -1.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 7999.0, 7999.999, 384000.5, 384001.0, 1.0e9, 1.0e300,
        std::numeric_limits<double>::denorm_min(), 44100.5, 8000.0001, 383999.9
    };
    return rates;
}

inline const std::vector<float>& levelTable()
{
    static const std::vector<float> levels { 1.0e-6f, 0.01f, 0.5f, 1.0f, 4.0f, 1000.0f, 1.0e20f, 3.0e38f };
    return levels;
}

inline const std::vector<float>& specialTable()
{
    static const std::vector<float> specials {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 1.0e30f, -0.0f
    };
    return specials;
}

class ByteReader
{
public:
    ByteReader (const std::uint8_t* d, std::size_t n) : data (d), size (n) {}

    bool atEnd() const { return position >= size; }

    std::uint8_t u8() { return position < size ? data[position++] : 0; }
    std::int8_t i8() { return static_cast<std::int8_t> (u8()); }
    std::uint16_t u16() { return static_cast<std::uint16_t> (u8() | u8() << 8); }
    std::int16_t i16() { return static_cast<std::int16_t> (u16()); }
    std::uint32_t u32() { return u16() | static_cast<std::uint32_t> (u16()) << 16; }
    std::uint64_t u64() { return u32() | static_cast<std::uint64_t> (u32()) << 32; }
    float f32() { return bitCast<float> (u32()); }
    double f64() { return bitCast<double> (u64()); }

    std::vector<std::uint8_t> bytes (std::size_t count)
    {
        std::vector<std::uint8_t> result;
        for (std::size_t i = 0; i < count && ! atEnd(); ++i)
            result.push_back (u8());
        return result;
    }

private:
    template <typename To, typename From>
    static To bitCast (From from)
    {
        static_assert (sizeof (To) == sizeof (From));
        To to;
        std::memcpy (&to, &from, sizeof (to));
        return to;
    }

    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

class ByteWriter
{
public:
    ByteWriter& op (Op o) { return u8 (static_cast<std::uint8_t> (o)); }
    ByteWriter& fill (Fill f) { return u8 (static_cast<std::uint8_t> (f)); }
    ByteWriter& u8 (std::uint8_t v) { bytes.push_back (v); return *this; }
    ByteWriter& i8 (std::int8_t v) { return u8 (static_cast<std::uint8_t> (v)); }
    ByteWriter& u16 (std::uint16_t v) { return u8 (v & 0xff).u8 (v >> 8); }
    ByteWriter& i16 (std::int16_t v) { return u16 (static_cast<std::uint16_t> (v)); }
    ByteWriter& u32 (std::uint32_t v) { return u16 (v & 0xffff).u16 (v >> 16); }
    ByteWriter& u64 (std::uint64_t v) { return u32 (v & 0xffffffffu).u32 (v >> 32); }
    ByteWriter& f32 (float v) { std::uint32_t b; std::memcpy (&b, &v, 4); return u32 (b); }
    ByteWriter& f64 (double v) { std::uint64_t b; std::memcpy (&b, &v, 8); return u64 (b); }
    ByteWriter& raw (const void* data, std::size_t n)
    {
        const auto* p = static_cast<const std::uint8_t*> (data);
        bytes.insert (bytes.end(), p, p + n);
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace corvane::fuzz
