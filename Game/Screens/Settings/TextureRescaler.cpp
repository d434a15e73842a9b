/*
 * Resamples a grid of colours to a new size, by nearest lower sample or by blending four
 * neighbours, with the rows shared out among threads. The texture functions read the pixels, run
 * Scale into a separate array and only then resize the texture and write the result back. Scale
 * works out the source step per target pixel, cuts the target rows into slices and runs one row
 * function over each. Slices write separate rows and only read the source, so no lock is needed,
 * provided source and target do not overlap.
 */
#include "Game/Screens/Settings/TextureRescaler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <thread>

#include "Game/Base/Errors.h"
#include "ScriptApi/SystemInfo.h"

namespace Game
{
namespace
{
// What every slice shares. Each thread gets its own copy, but the two pointers still lead to the
// caller's memory, which must stay valid until the threads are joined.
struct RescaleJob
{
    const OrvanEngine::Color* source;
    int32_t width, height;
    OrvanEngine::Color* target;
    int32_t newWidth;
    float xRatio, yRatio;
};

void RescalePointRows(const RescaleJob& job, TextureRescaler::RowSlice slice)
{
    for (int32_t y = slice.start; y < slice.end; ++y)
    {
        // The row is cut to a whole number before it is multiplied by the width; a fraction left
        // in would shift the columns. With y = 1, a ratio of 1.5 and width 4 the base is 4, the
        // start of row 1, not 6.
        const float rowBase = std::trunc(static_cast<float>(y) * job.yRatio) * static_cast<float>(job.width);
        OrvanEngine::Color* out = job.target + static_cast<size_t>(y) * static_cast<size_t>(job.newWidth);
        for (int32_t x = 0; x < job.newWidth; ++x)
        {
            // The sum in floating point, then truncated; kept inside the source whatever the rounding.
            const int64_t index = static_cast<int64_t>(rowBase + static_cast<float>(x) * job.xRatio);
            out[x] = job.source[std::clamp<int64_t>(index, 0, static_cast<int64_t>(job.width) * job.height - 1)];
        }
    }
}

void RescaleBilinearRows(const RescaleJob& job, TextureRescaler::RowSlice slice)
{
    for (int32_t y = slice.start; y < slice.end; ++y)
    {
        const float sy = static_cast<float>(y) * job.yRatio;
        // The limit guards against rounding that would carry the position past the last row; the
        // fraction below is then taken from the limited row.
        const int32_t yFloor = std::min(static_cast<int32_t>(std::floor(sy)), job.height - 1);
        // A source one row high has no row below: its own row stands in.
        const int32_t yNext = std::min(yFloor + 1, job.height - 1);
        const OrvanEngine::Color* r1 = job.source + static_cast<size_t>(yFloor) * static_cast<size_t>(job.width);
        const OrvanEngine::Color* r2 = job.source + static_cast<size_t>(yNext) * static_cast<size_t>(job.width);
        const float yFraction = sy - static_cast<float>(yFloor);
        OrvanEngine::Color* out = job.target + static_cast<size_t>(y) * static_cast<size_t>(job.newWidth);
        for (int32_t x = 0; x < job.newWidth; ++x)
        {
            const float sx = static_cast<float>(x) * job.xRatio;
            const int32_t xFloor = std::min(static_cast<int32_t>(std::floor(sx)), job.width - 1);
            const int32_t xNext = std::min(xFloor + 1, job.width - 1);
            const float xFraction = sx - static_cast<float>(xFloor);
            // Blends along x in the upper and the lower row, then between the two results along y.
            // At sx = 1.5 the columns 1 and 2 count half each.
            const OrvanEngine::Color top = TextureRescaler::LerpColorUnclamped(r1[xFloor], r1[xNext], xFraction);
            const OrvanEngine::Color bottom = TextureRescaler::LerpColorUnclamped(r2[xFloor], r2[xNext], xFraction);
            out[x] = TextureRescaler::LerpColorUnclamped(top, bottom, yFraction);
        }
    }
}
} // namespace

std::vector<TextureRescaler::RowSlice> TextureRescaler::Slices(int32_t rows, int32_t processors)
{
    std::vector<RowSlice> slices;
    if (rows <= 0)
        return slices;
    // At least one slice even for a processor count of 0 or less, and never more slices than rows,
    // so size is at least 1 and no slice is empty.
    const int32_t cores = std::max(1, std::min(processors, rows));
    const int32_t size = rows / cores;
    for (int32_t i = 0; i < cores - 1; ++i)
        slices.push_back(RowSlice{i * size, (i + 1) * size});
    // Ends at rows, not at a multiple of size, to pick up the remainder: 10 rows on 4 processors
    // give 0-2, 2-4, 4-6 and 6-10.
    slices.push_back(RowSlice{(cores - 1) * size, rows});
    return slices;
}

void TextureRescaler::Scale(const OrvanEngine::Color* source, int32_t width, int32_t height, OrvanEngine::Color* target, int32_t newWidth,
                            int32_t newHeight, bool bilinear, int32_t processors)
{
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0)
        ThrowArgument("Texture rescale: the sizes " + std::to_string(width) + " x " + std::to_string(height) + " to " + std::to_string(newWidth) +
                      " x " + std::to_string(newHeight) + " are not all above 0");
    RescaleJob job{source, width, height, target, newWidth, 0.0f, 0.0f};
    if (bilinear)
    {
        // Spreads width - 1 steps over the new width: 4 columns to 2 give 1.5, so columns 0 and
        // 1.5 are sampled. For a width of 1 the inner division by 0 gives infinity and the ratio
        // becomes 0, which keeps every sample in the one column.
        job.xRatio = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(width - 1));
        job.yRatio = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(height - 1));
    }
    else
    {
        // Here the full width counts: 4 columns to 2 give a ratio of 2, so columns 0 and 2 are
        // taken.
        job.xRatio = static_cast<float>(width) / static_cast<float>(newWidth);
        job.yRatio = static_cast<float>(height) / static_cast<float>(newHeight);
    }
    const std::vector<RowSlice> slices = Slices(newHeight, processors);
    auto rows = bilinear ? &RescaleBilinearRows : &RescalePointRows;
    std::vector<std::thread> workers;
    // newHeight is above 0 at this point, so there is at least one slice and the subtraction
    // cannot wrap around.
    workers.reserve(slices.size() - 1);
    for (size_t i = 0; i + 1 < slices.size(); ++i)
        workers.emplace_back(rows, job, slices[i]);
    // The caller works on the last slice itself, then waits for the others; returning before the
    // joins would leave threads writing to the target.
    rows(job, slices.back());
    for (std::thread& worker : workers)
        worker.join();
}

std::vector<OrvanEngine::Color> TextureRescaler::Scale(const std::vector<OrvanEngine::Color>& source, int32_t width, int32_t height, int32_t newWidth,
                                                       int32_t newHeight, bool bilinear, int32_t processors)
{
    if (width > 0 && height > 0 && source.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        ThrowArgument("Texture rescale: the source holds fewer pixels than its size");
    // A size not above 0 gives an empty target instead of a negative number turned into a huge
    // one; Scale then refuses the size.
    std::vector<OrvanEngine::Color> target(newWidth > 0 && newHeight > 0 ? static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) : 0);
    Scale(source.data(), width, height, target.data(), newWidth, newHeight, bilinear, processors);
    return target;
}

void TextureRescaler::Point(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, int32_t newWidth, int32_t newHeight)
{
    ThreadedScale(texture, newWidth, newHeight, false);
}

void TextureRescaler::Bilinear(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, int32_t newWidth, int32_t newHeight)
{
    ThreadedScale(texture, newWidth, newHeight, true);
}

void TextureRescaler::ThreadedScale(const OrvanEngine::Ref<OrvanEngine::Texture2D>& texture, int32_t newWidth, int32_t newHeight, bool bilinear)
{
    Deref(texture.Get());
    const int32_t width = texture->get_width(), height = texture->get_height();
    const OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Color>> pixels = texture->GetPixels(0);
    if (!pixels || static_cast<int64_t>(pixels->Length()) < static_cast<int64_t>(width) * height)
        ThrowArgument("Texture rescale: the texture's pixels do not cover its size");
    // Uses Scale's own size check for the error. The null pointers are not read, because the check
    // comes first there.
    if (newWidth <= 0 || newHeight <= 0)
        Scale(nullptr, width, height, nullptr, newWidth, newHeight, bilinear, 1);   // the refusal
    // Multiplied in 64 bits, since 50000 x 50000 is 2500000000 and does not fit the array's 32-bit
    // length.
    const int64_t count = static_cast<int64_t>(newWidth) * newHeight;
    if (count > INT32_MAX)
        ThrowArgument("Texture rescale: " + std::to_string(newWidth) + " x " + std::to_string(newHeight) + " is too large");
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Color>> result = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(static_cast<int32_t>(count));
    Scale(pixels->begin(), width, height, result->begin(), newWidth, newHeight, bilinear, OrvanEngine::SystemInfo::get_processorCount());
    // The result is complete before the texture changes, so a refused size leaves it as it was.
    // Resizing comes before SetPixels so that the texture's size matches the new array.
    texture->Resize(newWidth, newHeight);
    texture->SetPixels(result, 0);
    texture->Apply();
}
} // namespace Game
