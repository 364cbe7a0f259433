#pragma once

// The engine's uniform random generator. Every draw is an integer in 0..kMax (2^31 - 1), the
// range the C library's rand() has on glibc, so the noise, chaos, unison spread, desync and
// random-binding formulas that mask a draw (& 0x7FFF, & 1023) or take its remainder (% 100)
// keep their ranges and statistics. Unlike rand() it takes no lock and owns its state: the
// engine holds one, shared by everything that draws on the engine's thread.
//
// A 64-bit permuted congruential generator (multiplier 6364136223846793005, output by
// xorshift and a data-dependent rotation): period 2^64, all 32 output bits usable, low bits
// included. A seed is spread by a splitmix64 step first, so that nearby seeds (note starts
// seeded from the note, offset and time) start unrelated sequences.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

class RandomSource
{
public:
    static constexpr int32_t kMax = 0x7FFFFFFF;

    // Unseeded, it behaves as seeded with 1 (as rand() does before any srand()).
    RandomSource() { seed(1u); }
    explicit RandomSource(uint32_t value) { seed(value); }

    void seed(uint32_t value)
    {
        uint64_t z = static_cast<uint64_t>(value) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        state = z ^ (z >> 31);
    }

    // The next draw, 0..kMax.
    int32_t next()
    {
        const uint64_t old = state;
        state = old * 6364136223846793005ull + kIncrement;
        const uint32_t shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
        const uint32_t rotation = static_cast<uint32_t>(old >> 59);
        const uint32_t out = (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
        return static_cast<int32_t>(out >> 1);
    }

private:
    static constexpr uint64_t kIncrement = 1442695040888963407ull; // odd: full period
    uint64_t state = 0;
};

// The wall-clock seconds that time-seeded draws start from (note starts, the random LFO shape,
// random bindings). Tests that compare renders bit for bit pin it with `pin_seed_clock`.
namespace seed_clock_detail
{
inline std::atomic<int64_t>& pinned()
{
    static std::atomic<int64_t> value{-1};
    return value;
}
} // namespace seed_clock_detail

inline int64_t seed_clock()
{
    const int64_t pinned = seed_clock_detail::pinned().load(std::memory_order_relaxed);
    return pinned >= 0 ? pinned : static_cast<int64_t>(std::time(nullptr));
}

// A value >= 0 makes seed_clock() answer it; -1 returns to the wall clock.
inline void pin_seed_clock(int64_t seconds)
{
    seed_clock_detail::pinned().store(seconds, std::memory_order_relaxed);
}

// The wall-clock milliseconds that per-press generators start from (the randomizer); tests pin it.
namespace seed_clock_detail
{
inline std::atomic<int64_t>& pinned_ms()
{
    static std::atomic<int64_t> value{-1};
    return value;
}
} // namespace seed_clock_detail

inline int64_t seed_clock_ms()
{
    const int64_t pinned = seed_clock_detail::pinned_ms().load(std::memory_order_relaxed);
    if (pinned >= 0) return pinned;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A value >= 0 makes seed_clock_ms() answer it; -1 returns to the wall clock.
inline void pin_seed_clock_ms(int64_t milliseconds)
{
    seed_clock_detail::pinned_ms().store(milliseconds, std::memory_order_relaxed);
}

// A 48-bit linear congruential generator: state = state x 25214903917 + 11 (mod 2^48), each output
// the top 32 bits of the new state. The randomizer seeds one from the milliseconds of the clock.
class ClockGenerator
{
public:
    explicit ClockGenerator(int64_t seed) : state(static_cast<uint64_t>(seed) & kMask) {}

    uint32_t next()
    {
        state = (state * 25214903917ull + 11ull) & kMask;
        return static_cast<uint32_t>(state >> 16);
    }
    // 0..n-1 for n >= 1: the output scaled by n / 2^32.
    int32_t nextInt(int32_t n)
    {
        const uint64_t out = next();
        return n <= 0 ? 0 : static_cast<int32_t>((out * static_cast<uint64_t>(n)) >> 32);
    }

private:
    static constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
    uint64_t state;
};
