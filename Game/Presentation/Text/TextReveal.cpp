#include "Game/Presentation/Text/TextReveal.h"

#include <cmath>

#include "ScriptApi/EngineString.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace Game
{
void LimitVisibleCharacters::set_visibleCharacterCount(int32_t count)
{
    if (!m_Limit.SetVisibleCount(count))
        return;
    if (const OrvanEngine::Ref<OrvanEngine::UI::Graphic> g = get_graphic(); g != nullptr)
        g->SetVerticesDirty();
}

void LimitVisibleCharacters::ModifyMesh(OrvanEngine::UI::VertexHelper& vh)
{
    if (!IsActive())
        return;
    OrvanEngine::UI::PooledList<OrvanEngine::UIVertex> stream;
    vh.GetUIVertexStream(stream.get());
    // A triangle stream: six vertices a character quad.
    const auto kept = static_cast<int32_t>(m_Limit.KeptVertexCount(static_cast<size_t>(stream->Count()), 6));
    if (kept == stream->Count())
        return;
    while (stream->Count() > kept)
        stream->RemoveAt(stream->Count() - 1);
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream.get());
}

void LoopingTextReveal::Awake()
{
    m_Text = get_gameObject()->GetComponent<OrvanEngine::UI::Text>();
    m_Limit = get_gameObject()->GetComponent<LimitVisibleCharacters>();
}

void LoopingTextReveal::Update() { Advance(OrvanEngine::Time::get_deltaTime()); }

void LoopingTextReveal::Advance(float frameTime)
{
    // A non-finite frame time would stall the count for good: it restarts the reveal.
    elapsed = std::isfinite(frameTime) ? elapsed + frameTime : 0.0f;
    if (m_Text == nullptr)
        m_Text = get_gameObject()->GetComponent<OrvanEngine::UI::Text>();
    const OrvanEngine::Ref<OrvanEngine::String> s = m_Text != nullptr ? m_Text->get_text() : nullptr;
    const int32_t length = s != nullptr ? s->Length() : 0;
    const double count = std::trunc(static_cast<double>(elapsed) * kCharactersPerSecond);
    if (count > length)
    {
        elapsed = 0.0f;
        return;
    }
    if (m_Limit == nullptr)
        m_Limit = get_gameObject()->GetComponent<LimitVisibleCharacters>();
    if (m_Limit != nullptr)
        m_Limit->set_visibleCharacterCount(static_cast<int32_t>(count));
}
} // namespace Game
