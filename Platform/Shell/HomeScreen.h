#pragma once
// What the operating system's home screen and store offer an app: the number on
// its icon and the in-app rating prompt (from system version 10.3). The stand-in
// keeps the number and counts the prompts it would have shown.
#include <cstdint>

namespace pal
{
    struct HomeScreen
    {
        static void SetIconBadgeNumber(int32_t number);
        static int32_t IconBadgeNumber();
        static bool IsStoreReviewAvailable();
        // Shows the prompt when it is available; nothing otherwise.
        static void RequestStoreReview();
        static int32_t StoreReviewPromptCount();
        static void Reset();
    };
}
