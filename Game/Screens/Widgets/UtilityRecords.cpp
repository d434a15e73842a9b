/*
 * Runs a step between start and end hooks, orders entries, counts uses and tints meshes. The types
 * do not depend on each other. The step wrapper is the one with a call order: the first Tick runs
 * the start hook, and finishing, End or Reset runs the end hook.
 */
#include "Game/Screens/Widgets/UtilityRecords.h"

#include <atomic>

namespace Game
{
StepWrapper::StepWrapper(std::shared_ptr<ISequenceStep> inner) : m_Inner(std::move(inner))
{
    // A step that does not implement the lifecycle leaves this null, and then no hook runs.
    m_Lifecycle = dynamic_cast<IStepLifecycle*>(m_Inner.get());
}

bool StepWrapper::Tick()
{
    if (!m_Begun)
    {
        // Stays set after the step finishes, so a further tick advances the step without a second
        // start. Reset clears it.
        m_Begun = true;
        if (m_Lifecycle)
        {
            m_Started = true;
            m_Lifecycle->OnStart();
        }
    }
    if (!m_Inner || !m_Inner->Advance())
        return false;
    End();
    return true;
}

void StepWrapper::End()
{
    if (!m_Lifecycle || !m_Started)
        return;
    // Cleared before the hook runs, so a call to End from inside OnEnd does nothing.
    m_Started = false;
    m_Lifecycle->OnEnd();
}

void StepWrapper::Reset()
{
    m_Begun = false;
    End();
}

namespace
{
uint64_t NextEntryHash()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

OrderedEntry::OrderedEntry() : m_Hash(NextEntryHash()) {}

void OrderedEntry::Reset()
{
    // The largest order value, so a reset entry sorts behind those with a smaller one. Its
    // identity number is kept.
    order = kNoOrder;
    name.clear();
    first.reset();
    second.reset();
}

int32_t OrderedEntry::Compare(const OrderedEntry& a, const OrderedEntry& b)
{
    if (a.order != b.order)
        return a.order < b.order ? -1 : 1;
    // The game's culture is the invariant one: names compare unit by unit.
    if (!a.name.empty() && !b.name.empty())
    {
        // Digits compare as characters, so "Item10" comes before "Item2".
        const int c = a.name.compare(b.name);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    if (a.m_Hash != b.m_Hash)
        return a.m_Hash < b.m_Hash ? -1 : 1;
    return 0;
}

void UsageCounter::Init(std::shared_ptr<void> key)
{
    m_Key = std::move(key);
    m_First = m_Second = m_Third = 0;
}

void UsageCounter::IncrementAll()
{
    ++m_First;
    ++m_Second;
    ++m_Third;
}

OrvanEngine::Enumerator UsageCounter::Delay(float seconds)
{
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(seconds);
}
MeshTint::MeshTint(OrvanEngine::Ref<OrvanEngine::Mesh> mesh) : m_Mesh(std::move(mesh))
{
    if (m_Mesh)
        m_Colors = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(m_Mesh->get_vertexCount());
}

void MeshTint::SetColor(float r, float g, float b, float a)
{
    if (!m_Mesh)
        return;
    const int32_t count = m_Mesh->get_vertexCount();
    if (!m_Colors || m_Colors->Length() != count)
        m_Colors = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Color>>(count);
    const OrvanEngine::Color colour(r, g, b, a);
    for (int32_t i = 0; i < count; ++i)
        (*m_Colors)[i] = colour;
    m_Mesh->set_colors(m_Colors);
}
} // namespace Game
