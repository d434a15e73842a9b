#pragma once
// A renderer's colour changed without touching its material asset: the renderer
// moves onto the menu side's shared copy of its material (one copy for every
// renderer of that source), the material's starting colour is kept, and it is put
// back when the tint ends. Awake captures and switches, OnDestroy releases the copy.
#include <string>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Hud
{
class SharedMaterialTint : public OrvanEngine::MonoBehaviour
{
public:
    // The renderer handled; the object's own renderer when the scene names none.
    OrvanEngine::Ref<OrvanEngine::Renderer> targetRenderer;
    bool isTinted = false;
    OrvanEngine::Color savedColor{};

    void Awake();
    void OnDestroy();
    void CaptureColor();
    void UseSharedCopy();
    void ReleaseSharedCopy();
    void RestoreColor();
    // The tint, through the shared copy: every renderer on it takes the colour.
    void SetColor(const OrvanEngine::Color& colour);

    // Console: "tint OBJECT R G B [A]" tints the named object's tint, "tint OBJECT off" ends it.
    static void RegisterConsoleWord();
    static constexpr const char* kLogPrefix = "Tint: ";

private:
    OrvanEngine::Renderer& Target();
};

void RegisterSharedMaterialTintClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
