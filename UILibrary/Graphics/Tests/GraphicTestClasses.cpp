#include "UILibrary/Graphics/Tests/GraphicTestClasses.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

namespace OrvanEngine::UI::test
{
std::vector<std::string>& FilterLog()
{
    static std::vector<std::string> log;
    return log;
}

void LayoutProbe::CalculateLayoutInputHorizontal() { FilterLog().push_back(get_gameObject()->get_name()->ToUTF8() + " layout"); }

void SiblingBreaker::CalculateLayoutInputHorizontal()
{
    ++calculations;
    const Ref<Transform> parent = get_transform()->get_parent();
    if (!parent)
        return;
    for (int32_t i = parent->get_childCount() - 1; i > get_transform()->GetSiblingIndex(); --i)
        Object::DestroyImmediate(parent->GetChild(i)->get_gameObject());
}

void SiblingSwitch::CalculateLayoutInputHorizontal()
{
    if (disable)
        disable->set_enabled(false);
    if (deactivate)
        deactivate->SetActive(false);
}

void RegisterGraphicsTestClasses()
{
    ScriptImageBuilder img = RegisterScriptImage("OrvanUIGraphicsTests.dll");
    img.Class<FilterProbe>("UIGraphicsTest", "FilterProbe").Base<MonoBehaviour>();
    img.Class<DepthImage>("UIGraphicsTest", "DepthImage").Base<Image>();
    img.Class<LayoutProbe>("UIGraphicsTest", "LayoutProbe").Base<MonoBehaviour>();
    img.Class<SiblingBreaker>("UIGraphicsTest", "SiblingBreaker").Base<MonoBehaviour>();
    img.Class<SiblingSwitch>("UIGraphicsTest", "SiblingSwitch").Base<MonoBehaviour>();
    img.Class<LayoutMeddler>("UIGraphicsTest", "LayoutMeddler").Base<MonoBehaviour>();
    img.Class<WideLayoutElement>("UIGraphicsTest", "WideLayoutElement").Base<LayoutElement>();
}
} // namespace OrvanEngine::UI::test
