#include "Runtime/Core/Math/ColorSpace.h"

#include <atomic>

namespace
{
std::atomic<DesiredColorSpaceProvider> g_Provider{nullptr};
std::atomic<int32_t> g_CachedColorSpace{kUninitializedColorSpace};
}

void SetDesiredColorSpaceProvider(DesiredColorSpaceProvider provider)
{
    g_Provider.store(provider);
}

int32_t GetActiveColorSpace()
{
    const DesiredColorSpaceProvider provider = g_Provider.load();
    int32_t colorSpace = kUninitializedColorSpace;
    if (provider == nullptr || !provider(colorSpace))
        return kUninitializedColorSpace;
    g_CachedColorSpace.store(colorSpace, std::memory_order_relaxed);
    return colorSpace;
}

int32_t GetCachedColorSpace()
{
    return g_CachedColorSpace.load(std::memory_order_relaxed);
}
