#pragma once
// Right-to-left texts arrive in drawing order for one line (the localiser's
// fix reverses them). When such a text wraps, the generator would break it in
// drawing order and put its last words on top; the wrapper breaks it in
// reading order instead and reverses each line on its own, so the first words
// are on top and every line reads right to left.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/UIVertex.h"

namespace OrvanEngine::UI
{
class Text;
}

namespace Game::App
{
// A step before and after a reflow; false before one keeps the text as the step left it.
class IRtlTextProcessor
{
public:
    virtual ~IRtlTextProcessor() = default;
    virtual bool PreProcess(std::string& text) = 0;
    virtual bool PostProcess(std::string& text) = 0;
};
using RtlTextProcessors = std::vector<std::shared_ptr<IRtlTextProcessor>>;

class RtlTextWrapper : public OrvanEngine::MonoBehaviour
{
public:
    // The share of the rectangle's width a reflowed line may take.
    static constexpr float kWidthShare = 0.95f;

    void Setup(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, std::shared_ptr<const RtlTextProcessors> processors);
    void OnVerticesDirty();
    void OnDestroy();

    static void MirrorAlignment(OrvanEngine::UI::Text& text);
    static OrvanEngine::UI::TextAnchor Mirrored(OrvanEngine::UI::TextAnchor anchor);
    // Reversed by UTF-16 units; a surrogate pair stays a pair in its order. Null raises.
    static OrvanEngine::Ref<OrvanEngine::String> ReverseString(const OrvanEngine::Ref<OrvanEngine::String>& text);
    static std::u16string Reversed(std::u16string_view units);
    // Length units from start on; a read outside the units raises.
    static std::u16string CopyRange(int32_t start, int32_t length, const std::u16string& units);

    const std::u16string& get_LastText() const { return m_LastText; }
    bool get_Busy() const { return m_Busy; }
    int32_t get_Reflows() const { return m_Reflows; }

    // The reflow and the release, run by the app services' routine host (directly without one).
    void Reflow(const OrvanEngine::Ref<OrvanEngine::String>& current);
    void Release();

private:
    void Finish(std::string text);

    OrvanEngine::Ref<OrvanEngine::UI::Text> m_Text;
    std::u16string m_LastText;
    // The text the last reflow started from, and the canvas scale its lines were cut for.
    std::u16string m_SourceText;
    float m_ReflowScale = 0.0f;
    std::vector<OrvanEngine::UILineInfo> m_Lines;
    std::shared_ptr<const RtlTextProcessors> m_Processors = std::make_shared<RtlTextProcessors>();
    bool m_Busy = false;
    // A text set while a reflow was pending: looked at again once it is released.
    bool m_Missed = false;
    int32_t m_Reflows = 0;
};
} // namespace Game::App
