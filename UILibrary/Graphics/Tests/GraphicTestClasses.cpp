#include "UILibrary/Graphics/Tests/GraphicTestClasses.h"

#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

namespace OrvanEngine::UI::test
{
std::vector<std::string>& FilterLog()
{
    static std::vector<std::string> log;
    return log;
}

void RegisterGraphicsTestClasses()
{
    ScriptImageBuilder img = RegisterScriptImage("OrvanUIGraphicsTests.dll");
    img.Class<FilterProbe>("UIGraphicsTest", "FilterProbe").Base<MonoBehaviour>();
    img.Class<DepthImage>("UIGraphicsTest", "DepthImage").Base<Image>();
}
} // namespace OrvanEngine::UI::test
