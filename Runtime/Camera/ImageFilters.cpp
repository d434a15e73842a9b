#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

namespace
{
void EraseMatching(std::vector<ImageFilter>& list, Object* behaviour, ImageFilterFunction function)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ImageFilter& f) { return f.behaviour == behaviour && f.function == function; }),
               list.end());
}
} // namespace

void ImageFilters::Add(const ImageFilter& filter)
{
    Remove(filter.behaviour, filter.function);
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_Filters;
    // After the last record whose component comes at or before this one.
    auto at = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->componentIndex <= filter.componentIndex)
            at = it + 1;
    list.insert(at, filter);
}

void ImageFilters::Remove(Object* behaviour, ImageFilterFunction function)
{
    EraseMatching(m_AfterOpaque, behaviour, function);
    EraseMatching(m_Filters, behaviour, function);
}

void ImageFilters::Run(RenderTexture* source, RenderTexture* finalDestination, bool afterOpaque, bool hdr, const ImageFilterTemporaries& temporaries)
{
    // A filter may add or remove filters: the chain runs the records there were.
    const std::vector<ImageFilter> chain = afterOpaque ? m_AfterOpaque : m_Filters;
    if (chain.empty())
        return;
    RenderTexture* inHand = nullptr;
    std::vector<RenderTexture*> taken;
    bool chainHDR = hdr;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& f = chain[i];
        const bool last = i + 1 == chain.size();
        RenderTexture* destination = finalDestination;
        if (!last)
        {
            if (f.transformsToLDR && chainHDR)
            {
                if (inHand && temporaries.release && std::find(taken.begin(), taken.end(), inHand) != taken.end())
                {
                    temporaries.release(inHand);
                    taken.erase(std::find(taken.begin(), taken.end(), inHand));
                }
                inHand = nullptr;
                chainHDR = false;
            }
            if (!inHand && temporaries.get)
            {
                inHand = temporaries.get(chainHDR, false);
                taken.push_back(inHand);
            }
            destination = inHand;
        }
        f.function(f.behaviour, source, destination);
        // Ping-pong: this destination is the next source, the old source the temporary in hand.
        // The camera's own temporary is reused here but stays the camera's to release.
        inHand = source;
        source = destination;
    }
    for (RenderTexture* t : taken)
        if (temporaries.release)
            temporaries.release(t);
    m_FinalTarget = finalDestination;
}
