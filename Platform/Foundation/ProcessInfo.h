#pragma once
// Process and machine facts the engine asks the platform for.
namespace pal
{
    // Number of logical processors that are online; at least 1.
    int GetProcessorCount();
}
