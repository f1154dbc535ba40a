// Heap memory of one ReverbEngine, set up as the plug-in sets it up, and a
// check that processing allocates nothing. A program of its own: it replaces
// the global allocation functions to count every byte and call.
#include "engine/FlowSelection.h"
#include "engine/ReverbEngine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
// The counters are atomic because the replaced allocation functions may be called from any thread.
struct Counts
{
    std::atomic<long long> allocations { 0 }, alignedAllocations { 0 }, frees { 0 };
    std::atomic<long long> bytesAllocated { 0 }, bytesFreed { 0 };
    std::atomic<long long> peakHeld { 0 }; // of bytesAllocated - bytesFreed
};
Counts counts;

// Each block carries its requested size just before the pointer handed out,
// so frees are counted in bytes too (unsized delete does not tell the size).
// The header is a whole alignment unit, so the pointer keeps its alignment.
constexpr std::size_t plainHeader = alignof (std::max_align_t);

// When the alignment exceeds plainHeader, aligned_alloc is used and the header grows to the
// alignment. The total is rounded up to a multiple of the alignment, because aligned_alloc takes
// sizes that are multiples of it. Example: size 100 at alignment 64 gives header 64 and total (64
// + 100 + 63) / 64 × 64 = 192. A size of 0 counts as 1.
void* allocate (std::size_t size, std::size_t alignment)
{
    const bool aligned = alignment > plainHeader;
    const std::size_t header = aligned ? alignment : plainHeader;
    const std::size_t total = (header + std::max<std::size_t> (size, 1) + alignment - 1) / alignment * alignment;
    auto* base = static_cast<char*> (aligned ? std::aligned_alloc (alignment, total) : std::malloc (total));
    if (base == nullptr)
        return nullptr;
    auto* user = base + header;
    // The requested size is stored, not the padded total, so the byte figures are what callers
    // asked for.
    reinterpret_cast<std::size_t*> (user)[-1] = size;
    ++counts.allocations;
    if (aligned)
        ++counts.alignedAllocations;
    // The peak is raised only when this allocation lifts the bytes held above the recorded peak.
    const long long held = (counts.bytesAllocated += (long long) size) - counts.bytesFreed;
    if (held > counts.peakHeld)
        counts.peakHeld = held;
    return user;
}

// The throwing forms of operator new must throw std::bad_alloc instead of returning null.
void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    if (auto* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

// `alignment` must match the one given at allocation: it decides how far back the malloc'd base
// lies. Null is ignored, as delete requires.
void release (void* p, std::size_t alignment) noexcept
{
    if (p == nullptr)
        return;
    auto* user = static_cast<char*> (p);
    ++counts.frees;
    counts.bytesFreed += (long long) reinterpret_cast<std::size_t*> (user)[-1];
    std::free (user - (alignment > plainHeader ? alignment : plainHeader));
}

constexpr std::size_t plain = plainHeader;
std::size_t al (std::align_val_t a) { return static_cast<std::size_t> (a); }
} // namespace

// clang-format off
void* operator new (std::size_t n) { return allocateOrThrow (n, plain); }
void* operator new[] (std::size_t n) { return allocateOrThrow (n, plain); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return allocate (n, plain); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return allocate (n, plain); }
// The aligned forms pass their alignment through, and the matching aligned deletes pass it back so
// release steps over the same header.
void* operator new (std::size_t n, std::align_val_t a) { return allocateOrThrow (n, al (a)); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateOrThrow (n, al (a)); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (n, al (a)); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (n, al (a)); }
void operator delete (void* p) noexcept { release (p, plain); }
void operator delete[] (void* p) noexcept { release (p, plain); }
// The size argument of sized delete is ignored; the header already holds the size.
void operator delete (void* p, std::size_t) noexcept { release (p, plain); }
void operator delete[] (void* p, std::size_t) noexcept { release (p, plain); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p, plain); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p, plain); }
void operator delete (void* p, std::align_val_t a) noexcept { release (p, al (a)); }
void operator delete[] (void* p, std::align_val_t a) noexcept { release (p, al (a)); }
void operator delete (void* p, std::size_t, std::align_val_t a) noexcept { release (p, al (a)); }
void operator delete[] (void* p, std::size_t, std::align_val_t a) noexcept { release (p, al (a)); }
void operator delete (void* p, std::align_val_t a, const std::nothrow_t&) noexcept { release (p, al (a)); }
void operator delete[] (void* p, std::align_val_t a, const std::nothrow_t&) noexcept { release (p, al (a)); }
// clang-format on

using namespace corvane;

namespace
{
constexpr int sampleRate = 48000;
constexpr int hostBuffer = 512;
constexpr int secondsPerFlow = 3;
// Compared in MiB (1048576 bytes), not decimal megabytes.
constexpr double targetMiB = 1.6;

// Holds plain copies of the counters, so subtracting two snapshots gives one phase's counts. The
// peak is tracked separately, because a peak cannot be subtracted.
struct Snapshot
{
    long long allocations, alignedAllocations, frees, bytesAllocated, bytesFreed;

    static Snapshot now()
    {
        return { counts.allocations, counts.alignedAllocations, counts.frees, counts.bytesAllocated, counts.bytesFreed };
    }
    Snapshot operator- (const Snapshot& o) const
    {
        return { allocations - o.allocations, alignedAllocations - o.alignedAllocations, frees - o.frees,
                 bytesAllocated - o.bytesAllocated, bytesFreed - o.bytesFreed };
    }
    long long held() const { return bytesAllocated - bytesFreed; }
};

// As the plug-in does it: construct and start up (at the host's rate here).
std::unique_ptr<ReverbEngine> setUpEngine()
{
    auto engine = std::make_unique<ReverbEngine>();
    engine->startUp (sampleRate);
    return engine;
}

void printBytes (const char* what, long long bytes)
{
    // Example: 1677722 bytes prints as 1.678 MB and 1.600 MiB.
    std::printf ("  %-34s %10lld bytes = %.3f MB = %.3f MiB\n", what, bytes, bytes / 1e6, bytes / 1048576.0);
}
} // namespace

int main()
{
    // The first engine of a process may also set up process-wide statics;
    // only what every further instance costs is the figure per instance.
    const auto beforeFirst = Snapshot::now();
    auto first = setUpEngine();
    const auto firstSetUp = Snapshot::now() - beforeFirst;

    // The first engine is destroyed before the second window opens, so its frees are not counted
    // against the second engine.
    first.reset();
    const auto beforeSecond = Snapshot::now();
    // The peak is reset to the bytes held now, so after set-up, subtracting this baseline gives
    // the highest rise above it during set-up.
    counts.peakHeld = beforeSecond.held();
    auto engine = setUpEngine();
    const auto setUp = Snapshot::now() - beforeSecond;
    const long long peakDuringSetUp = counts.peakHeld - beforeSecond.held();

    std::printf ("One ReverbEngine, built as the plug-in builds it (construct, startUp (%d)):\n", sampleRate);
    std::printf ("  %-34s %10lld (%lld of them aligned new), %lld frees\n", "allocations during set-up:", setUp.allocations,
                 setUp.alignedAllocations, setUp.frees);
    printBytes ("bytes allocated during set-up:", setUp.bytesAllocated);
    printBytes ("held per engine after set-up:", setUp.held());
    printBytes ("  of which the engine object:", (long long) sizeof (ReverbEngine));
    printBytes ("peak held during set-up:", peakDuringSetUp);
    // The first engine is reported only when it held a different amount from the second.
    if (firstSetUp.held() != setUp.held())
        printBytes ("held by the first engine:", firstSetUp.held());
    const double heldMiB = setUp.held() / 1048576.0;
    std::printf ("  target at most %.1f MiB per instance: %s (%.3f MiB)\n", targetMiB, heldMiB <= targetMiB ? "met" : "NOT MET",
                 heldMiB);

    // Noise through every flow, switched as a host would switch it.
    std::vector<float> left (hostBuffer), right (hostBuffer), outLeft (hostBuffer), outRight (hostBuffer);
    RandomSource noise (3);
    const auto beforeProcessing = Snapshot::now();
    // selectFlow and setParameter run inside the counted window, so switching flows must not touch
    // the heap either.
    for (int index = 0; index < FlowDescription::count; ++index)
    {
        selectFlow (*engine, index);
        engine->setParameter (feedbackIndex, 0.7f);
        // 3 × 48000 = 144000 samples per flow. Stepping by 512 runs 282 buffers: the last starts
        // at 143872 and ends at 144384.
        for (int done = 0; done < secondsPerFlow * sampleRate; done += hostBuffer)
        {
            for (int i = 0; i < hostBuffer; ++i)
            {
                left[(size_t) i] = static_cast<float> (noise.nextUnit() - 0.5) * 0.5f;
                right[(size_t) i] = static_cast<float> (noise.nextUnit() - 0.5) * 0.5f;
            }
            engine->processSamples (left.data(), right.data(), outLeft.data(), outRight.data(), hostBuffer);
        }
    }
    const auto processing = Snapshot::now() - beforeProcessing;

    std::printf ("Processing %d s of noise through each of the %d flows (%d-sample buffers, flows switched by setParameter):\n",
                 secondsPerFlow, FlowDescription::count, hostBuffer);
    std::printf ("  %-34s %10lld (%lld bytes), %lld frees\n", "allocations during processing:", processing.allocations,
                 processing.bytesAllocated, processing.frees);

    // Any allocation, and also any free with no allocation, counts as touching the heap and ends
    // the program with status 1.
    if (processing.allocations != 0 || processing.frees != 0)
    {
        std::printf ("FAILED: processing touched the heap\n");
        return 1;
    }
    return 0;
}
