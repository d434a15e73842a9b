#pragma once
// A text that follows the chosen language: its key's text at enable (once a
// language table is loaded) and again at every change of language.
#include "ScriptApi/Application.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class LocalizedLabel : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<OrvanEngine::String> Key;

    // Nothing for an empty key.
    void Apply();
    void OnEnable();
    void OnDisable();
    void OnLanguageChanged(OrvanEngine::SystemLanguage) { Apply(); }
};
} // namespace Game
