#pragma once
// Small label pieces that screens' prefabs carry: a label with an icon, a pair of
// labels with a marker, a cache of the texts of two objects, and two log hooks a
// screen hangs on its controls' events while it is looked into.
#include <string>

#include "Game/Config/SpriteRef.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LabelIconCell : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> label;
    OrvanEngine::Ref<OrvanEngine::UI::Image> icon;

    void SetText(const std::string& text);
    // The sprite cache's loaded sprite: none (the icon cleared) for no reference, a sheet not
    // loaded or a name the sheet lacks.
    void SetIcon(const SpriteRef* sprite);
    void SetIcon(const std::string& sheet, const std::string& name);
};

class LabelPairView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Behaviour> marker;
    OrvanEngine::Ref<OrvanEngine::UI::Text> firstLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> secondLabel;

    void Set(const std::string& first, const std::string& second, bool markerEnabled);
};

// The texts of two objects, found as it is set up.
class ComponentPairCache : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::Component> first;
    OrvanEngine::Ref<OrvanEngine::Component> second;

    void Awake();
    const OrvanEngine::Ref<OrvanEngine::UI::Text>& get_FirstPart() const { return m_FirstPart; }
    void set_FirstPart(const OrvanEngine::Ref<OrvanEngine::UI::Text>& part) { m_FirstPart = part; }
    const OrvanEngine::Ref<OrvanEngine::UI::Text>& get_SecondPart() const { return m_SecondPart; }
    void set_SecondPart(const OrvanEngine::Ref<OrvanEngine::UI::Text>& part) { m_SecondPart = part; }

private:
    OrvanEngine::Ref<OrvanEngine::UI::Text> m_FirstPart;
    OrvanEngine::Ref<OrvanEngine::UI::Text> m_SecondPart;
};

class LogHooks : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefixA = "Log hook A: ";
    static constexpr const char* kPrefixB = "Log hook B: ";
    void LogA();
    void LogB();
};

void RegisterLabelCellClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
