#pragma once
// Test components of the graphics tests: a raycast filter that logs and answers as
// told, and an image whose drawing depth the test sets (the engine assigns depths
// only when it batches canvases, which a headless test never does).
#include <string>
#include <vector>

#include "UILibrary/Graphics/GraphicInterfaces.h"
#include "UILibrary/Graphics/Image.h"

namespace OrvanEngine::UI::test
{
std::vector<std::string>& FilterLog();

class FilterProbe : public MonoBehaviour, public ICanvasRaycastFilter
{
public:
    bool answer = true;
    bool IsRaycastLocationValid(Vector2, const Ref<Camera>&) override
    {
        FilterLog().push_back(get_gameObject()->get_name()->ToUTF8() + (answer ? " yes" : " no"));
        return answer;
    }
};

class DepthImage : public Image
{
public:
    int32_t fixedDepth = 0;
    int32_t get_depth() const override { return fixedDepth; }
};
} // namespace OrvanEngine::UI::test
