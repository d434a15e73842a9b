#pragma once
// Atomic helpers for the lock-free containers: a 16-byte {pointer, counter} word
// changed with one 128-bit compare-and-swap (cmpxchg16b, built with -mcx16), and
// relaxed atomic access to plain words that other threads may read concurrently.
#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

struct alignas(16) AtomicWord2
{
    void* lo;      // pointer part
    uint64_t hi;   // change counter or version
};
static_assert(sizeof(AtomicWord2) == 16);

inline unsigned __int128 AtomicWord2ToBits(const AtomicWord2& v)
{
    return static_cast<unsigned __int128>(reinterpret_cast<uintptr_t>(v.lo)) |
           (static_cast<unsigned __int128>(v.hi) << 64);
}

inline AtomicWord2 AtomicWord2FromBits(unsigned __int128 bits)
{
    AtomicWord2 v;
    v.lo = reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
    v.hi = static_cast<uint64_t>(bits >> 64);
    return v;
}

// Reads the two halves one after the other. The pair may be torn; every user
// validates it with a compare-and-swap, which fails on a torn value.
inline AtomicWord2 AtomicLoad2Relaxed(const AtomicWord2* p)
{
    AtomicWord2 v;
    v.hi = __atomic_load_n(&p->hi, __ATOMIC_ACQUIRE);
    v.lo = __atomic_load_n(&p->lo, __ATOMIC_ACQUIRE);
    return v;
}

// A consistent 128-bit read (a compare-and-swap that writes back what it found).
inline AtomicWord2 AtomicLoad2(AtomicWord2* p)
{
    unsigned __int128* bits = reinterpret_cast<unsigned __int128*>(p);
    return AtomicWord2FromBits(__sync_val_compare_and_swap(bits, static_cast<unsigned __int128>(0), static_cast<unsigned __int128>(0)));
}

// Full-barrier 128-bit compare-and-swap. On failure, expected receives the value found.
inline bool AtomicCompareExchange2(AtomicWord2* p, AtomicWord2& expected, AtomicWord2 desired)
{
    unsigned __int128* bits = reinterpret_cast<unsigned __int128*>(p);
    unsigned __int128 want = AtomicWord2ToBits(expected);
    unsigned __int128 found = __sync_val_compare_and_swap(bits, want, AtomicWord2ToBits(desired));
    if (found == want)
        return true;
    expected = AtomicWord2FromBits(found);
    return false;
}

inline void AtomicStore2(AtomicWord2* p, AtomicWord2 value)
{
    AtomicWord2 seen = AtomicLoad2Relaxed(p);
    while (!AtomicCompareExchange2(p, seen, value))
    {
    }
}

template <class T>
inline T LoadRelaxed(const T* p) { return __atomic_load_n(p, __ATOMIC_RELAXED); }

template <class T>
inline void StoreRelaxed(T* p, T value) { __atomic_store_n(p, value, __ATOMIC_RELAXED); }

// One processor hint inside a spin loop.
inline void SpinWait()
{
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}
