#pragma once
// Small records of the screen layer: a wrapper giving a sequence's steps start
// and end hooks, a sortable entry, a three-way usage counter, a mesh's one-colour
// tint and an integer record.
#include <cstdint>
#include <memory>
#include <string>

#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Mesh.h"

namespace Game
{
class ISequenceStep
{
public:
    virtual ~ISequenceStep() = default;
    virtual bool IsReady() = 0;
    // True once the step has finished.
    virtual bool Advance() = 0;
    virtual void Notify(int32_t value) = 0;
};

class IStepLifecycle
{
public:
    virtual ~IStepLifecycle() = default;
    virtual void OnStart() = 0;
    virtual void OnEnd() = 0;
};

// One per step of a sequence: the start hook runs with the first tick, the end
// hook once when the step finishes or the wrapper is reset, never twice per start.
class StepWrapper
{
public:
    explicit StepWrapper(std::shared_ptr<ISequenceStep> inner);

    bool Tick();
    void End();
    void Reset();
    bool IsReady() { return m_Inner ? m_Inner->IsReady() : false; }
    void Notify(int32_t value)
    {
        if (m_Inner)
            m_Inner->Notify(value);
    }

    bool get_IsBegun() const { return m_Begun; }
    void set_IsBegun(bool begun) { m_Begun = begun; }
    const std::shared_ptr<ISequenceStep>& get_Inner() const { return m_Inner; }
    // A new inner step keeps the lifecycle of the one given at construction.
    void set_Inner(std::shared_ptr<ISequenceStep> inner) { m_Inner = std::move(inner); }
    bool get_Started() const { return m_Started; }

private:
    IStepLifecycle* m_Lifecycle = nullptr;
    bool m_Started = false;
    bool m_Begun = false;
    std::shared_ptr<ISequenceStep> m_Inner;
};

// An entry sorted by order, then by name when both have one, then by identity.
class OrderedEntry
{
public:
    static constexpr int32_t kNoOrder = 2147483647;

    OrderedEntry();
    void Reset();
    // Negative, 0 or positive, as a sort's comparison.
    static int32_t Compare(const OrderedEntry& a, const OrderedEntry& b);
    static bool Less(const OrderedEntry& a, const OrderedEntry& b) { return Compare(a, b) < 0; }
    // A number fixed at construction, distinct for every entry: the last tie-break.
    uint64_t GetHashCode() const { return m_Hash; }

    int32_t order = kNoOrder;
    std::string name;
    std::shared_ptr<void> first;
    std::shared_ptr<void> second;

private:
    uint64_t m_Hash;
};

class UsageCounter
{
public:
    void Init(std::shared_ptr<void> key);
    void IncrementAll();
    void IncrementFirst() { ++m_First; }
    void IncrementSecond() { ++m_Second; }
    void IncrementThird() { ++m_Third; }
    // A wait of so many seconds on the scaled clock.
    static OrvanEngine::Enumerator Delay(float seconds);

    const std::shared_ptr<void>& get_Key() const { return m_Key; }
    void set_Key(std::shared_ptr<void> key) { m_Key = std::move(key); }
    int32_t get_First() const { return m_First; }
    void set_First(int32_t v) { m_First = v; }
    int32_t get_Second() const { return m_Second; }
    void set_Second(int32_t v) { m_Second = v; }
    int32_t get_Third() const { return m_Third; }
    void set_Third(int32_t v) { m_Third = v; }

private:
    std::shared_ptr<void> m_Key;
    int32_t m_First = 0;
    int32_t m_Second = 0;
    int32_t m_Third = 0;
};

// Paints every vertex of a mesh one colour (for a material that draws vertex colours).
// The colour array is kept between calls and sized again only when the mesh's vertex
// count has changed, so a mesh rebuilt with more vertices is never written short.
class MeshTint
{
public:
    explicit MeshTint(OrvanEngine::Ref<OrvanEngine::Mesh> mesh);
    // Without a mesh it does nothing.
    void SetColor(float r, float g, float b, float a);
    const OrvanEngine::Ref<OrvanEngine::Mesh>& get_Mesh() const { return m_Mesh; }
    int32_t get_ColorCount() const { return m_Colors ? m_Colors->Length() : 0; }

private:
    OrvanEngine::Ref<OrvanEngine::Mesh> m_Mesh;
    OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Color>> m_Colors;
};

struct IntRecord
{
    int32_t get_Value() const { return value; }
    void set_Value(int32_t v) { value = v; }
    int32_t value = 0;
};
} // namespace Game
