/*
 * Tints a renderer through a shared copy of its material and lets the console do the same to an
 * object found by name. Awake keeps the starting colour and then moves the renderer onto the copy
 * from MaterialCopyCache; SetColor and RestoreColor work from that state. The console command
 * checks its words when it is built and touches the scene only when it runs.
 */
#include "Game/Hud/CharacterViews/SharedMaterialTint.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Hud/CharacterViews/ParallaxBackground.h"
#include "ScriptApi/GameObject.h"

namespace Game::Hud
{
// Looks the renderer up on first need and keeps it in targetRenderer, so the other methods can go
// through here without caring whether the scene named one.
OrvanEngine::Renderer& SharedMaterialTint::Target()
{
    if (targetRenderer == nullptr)
        targetRenderer = get_gameObject()->GetComponent<OrvanEngine::Renderer>();
    return Deref(targetRenderer.Get());
}

void SharedMaterialTint::Awake()
{
    // The colour must be read before the switch: afterwards the renderer holds the shared copy,
    // which another renderer's tint may already have coloured.
    CaptureColor();
    UseSharedCopy();
}

void SharedMaterialTint::OnDestroy()
{
    // Target() dereferences what it finds, so the release is tried only when there is a renderer,
    // named or on the object itself.
    if (targetRenderer != nullptr || get_gameObject()->GetComponent<OrvanEngine::Renderer>() != nullptr)
        ReleaseSharedCopy();
}

void SharedMaterialTint::CaptureColor() { savedColor = Deref(Target().get_sharedMaterial().Get()).get_color(); }

void SharedMaterialTint::UseSharedCopy()
{
    OrvanEngine::Renderer& renderer = Target();
    renderer.set_sharedMaterial(MaterialCopyCache::Shared().GetCopy(renderer.get_sharedMaterial()));
}

void SharedMaterialTint::ReleaseSharedCopy() { MaterialCopyCache::Shared().Release(Target().get_sharedMaterial()); }

void SharedMaterialTint::RestoreColor()
{
    if (isTinted)
        Deref(Target().get_material().Get()).set_color(savedColor);
    isTinted = false;
}

void SharedMaterialTint::SetColor(const OrvanEngine::Color& colour)
{
    Deref(Target().get_sharedMaterial().Get()).set_color(colour);
    isTinted = true;
}

namespace
{
constexpr const char* kTintUsage = "Tint: the words are OBJECT R G B [A] (each 0 to 1) or OBJECT off, not ";

std::string TintColourText(const OrvanEngine::Color& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
                  static_cast<double>(c.a));
    return text;
}

std::string TintWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// A channel of the console's colour: a plain number from 0 to 1 (no NaN, no infinity).
float TintChannel(const std::string& word, const std::vector<std::string>& words)
{
    float value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "0.5x" fails although 0.5 was read from it. from_chars
    // also accepts "nan" and "inf", and a NaN would pass both range comparisons, hence the finite
    // test.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0 || value > 1)
        ThrowArgument(kTintUsage + TintWords(words));
    return value;
}

// Bad words throw from the constructor, so an operation that exists holds either a full colour or,
// with m_Tint false, the request to end the tint.
class TintCommand final : public IGameOperation
{
public:
    explicit TintCommand(const std::vector<std::string>& words) : m_Object(ConsoleWords::At(words, 0))
    {
        if (words.size() == 2 && words[1] == "off")
            return;
        if (words.size() != 4 && words.size() != 5)
            ThrowArgument(kTintUsage + TintWords(words));
        // Four words leave alpha at 1: "Lamp 1 0.5 0" becomes (1, 0.5, 0, 1).
        m_Colour = OrvanEngine::Color(TintChannel(words[1], words), TintChannel(words[2], words), TintChannel(words[3], words),
                                      words.size() == 5 ? TintChannel(words[4], words) : 1.0f);
        m_Tint = true;
    }
    OrvanEngine::Enumerator Run() override
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::GameObject::Find(m_Object);
        const OrvanEngine::Ref<SharedMaterialTint> tint = object != nullptr ? object->GetComponent<SharedMaterialTint>() : nullptr;
        if (tint == nullptr)
        {
            LogWarning(std::string(SharedMaterialTint::kLogPrefix) + "no object " + m_Object + " with a tint");
            co_return;
        }
        if (m_Tint)
        {
            // SetColor comes before the log line because it goes through Target(), which fills the
            // targetRenderer that the log line reads.
            tint->SetColor(m_Colour);
            Log(std::string(SharedMaterialTint::kLogPrefix) + m_Object + " is tinted " + TintColourText(m_Colour) + " on " +
                OrvanEngine::ToUTF8(tint->targetRenderer->get_sharedMaterial()->get_name()));
        }
        else
        {
            // Read before RestoreColor clears the flag, or the log could not tell a tint that
            // ended from one that never was.
            const bool was = tint->isTinted;
            tint->RestoreColor();
            Log(std::string(SharedMaterialTint::kLogPrefix) + m_Object + (was ? " is back to " + TintColourText(tint->savedColor) : std::string(" was not tinted")));
        }
    }

private:
    std::string m_Object;
    OrvanEngine::Color m_Colour{};
    bool m_Tint = false;
};
} // namespace

void SharedMaterialTint::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("tint"), "TintCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<TintCommand>(words); });
}

void RegisterSharedMaterialTintClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<SharedMaterialTint>("Game", "SharedMaterialTint")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &SharedMaterialTint::Awake)
        .Method("OnDestroy", &SharedMaterialTint::OnDestroy);
}
} // namespace Game::Hud
