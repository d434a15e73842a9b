/*
 * Holds the badge number and the prompt count in process-wide atomics, so threads can read and
 * write either one without a lock.
 */
#include "Platform/Shell/HomeScreen.h"

#include <atomic>
#include <cstdio>

#include "Platform/Foundation/Device.h"

namespace pal
{
    namespace
    {
        std::atomic<int32_t> g_Badge{0};
        std::atomic<int32_t> g_Prompts{0};
    }

    void HomeScreen::SetIconBadgeNumber(int32_t number) { g_Badge = number; }
    int32_t HomeScreen::IconBadgeNumber() { return g_Badge; }
    bool HomeScreen::IsStoreReviewAvailable() { return SystemVersionAtLeast(10, 3); }

    void HomeScreen::RequestStoreReview()
    {
        // Below system version 10.3 a request neither counts nor prints anything.
        if (!IsStoreReviewAvailable())
            return;
        ++g_Prompts;
        std::fprintf(stderr, "Store review prompt shown\n");
    }

    int32_t HomeScreen::StoreReviewPromptCount() { return g_Prompts; }

    // Two separate stores, so a concurrent reader may see one value cleared before the other.
    void HomeScreen::Reset()
    {
        g_Badge = 0;
        g_Prompts = 0;
    }
}
