#pragma once
// A camera's post-processing chain: script components' image methods, each
// given a source and a destination render texture. The chain ping-pongs
// between temporaries so that the last filter writes the camera's real target.
#include <cstdint>
#include <vector>

class Object;
class RenderTexture;

typedef void (*ImageFilterFunction)(Object* behaviour, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* behaviour = nullptr;
    ImageFilterFunction function = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
    // The behaviour's place among its game object's components (-1 without one).
    int componentIndex = -1;
};

// Where the chain's temporaries come from; the temporary pool by default.
struct ImageFilterTemporaries
{
    RenderTexture* (*get)(bool hdr, bool depth) = nullptr;
    void (*release)(RenderTexture* texture) = nullptr;
};

class ImageFilters
{
public:
    // Replaces a record of the same behaviour and function; keeps component order.
    void Add(const ImageFilter& filter);
    void Remove(Object* behaviour, ImageFilterFunction function);
    bool Empty() const { return m_AfterOpaque.empty() && m_Filters.empty(); }
    const std::vector<ImageFilter>& GetFilters(bool afterOpaque) const { return afterOpaque ? m_AfterOpaque : m_Filters; }

    // Runs one chain from source (the camera's first temporary) into the final destination
    // (null: the screen). Temporaries taken in between are released before it returns.
    void Run(RenderTexture* source, RenderTexture* finalDestination, bool afterOpaque, bool hdr, const ImageFilterTemporaries& temporaries);
    RenderTexture* GetFinalTarget() const { return m_FinalTarget; }

private:
    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Filters;
    RenderTexture* m_FinalTarget = nullptr;
};
