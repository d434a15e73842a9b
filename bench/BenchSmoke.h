// CI's brief run of a benchmark (ORVAN_BENCH_SMOKE set) checks that it works, not its figures,
// and the sanitized build is slow: a benchmark may take a smaller problem there.
#pragma once

#include <cstdlib>

namespace benchsmoke
{
inline bool IsSmokeRun()
{
    const char* v = std::getenv("ORVAN_BENCH_SMOKE");
    return v && *v && *v != '0';
}

template <typename T>
T SmokeOr(T measured, T smoke)
{
    return IsSmokeRun() ? smoke : measured;
}
} // namespace benchsmoke
