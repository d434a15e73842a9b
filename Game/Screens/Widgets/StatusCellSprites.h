#pragma once
// The status cell's sprites, shared with the data builder, which refuses a
// common interface sheet without them.
#include <array>

namespace Game
{
struct StatusCellSprites
{
    // The common interface sheet and the seven sprites of it the cell uses.
    static constexpr const char* kSheet = "MainSheet";
    static constexpr const char* kGreen = "status_back_green";
    static constexpr const char* kGrey = "status_back_grey";
    static constexpr const char* kOrange = "status_back_orange";
    static constexpr const char* kFrameA = "status_frame_a";
    static constexpr const char* kFrameB = "status_frame_b";
    static constexpr const char* kFrameC = "status_frame_c";
    static constexpr const char* kFrameD = "status_frame_d";
    static constexpr std::array<const char*, 7> kAll = {kGreen, kGrey, kOrange, kFrameA, kFrameB, kFrameC, kFrameD};
};
} // namespace Game
