#include "Game/Presentation/Tweens/TransformExtensions.h"

#include <algorithm>
#include <regex>

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game
{
using TransformRef = TransformExtensions::TransformRef;

namespace
{
std::string NameOfTransform(const TransformRef& t)
{
    const OrvanEngine::Ref<OrvanEngine::String> name = Deref(t).get_name();
    return name ? name->ToUTF8() : std::string();
}

char TransformLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::vector<TransformRef> HierarchyOf(const TransformRef& t, bool includeInactive)
{
    std::vector<TransformRef> out;
    for (const TransformRef& each : Deref(t).GetComponentsInChildren<OrvanEngine::Transform>(includeInactive))
        out.push_back(each);
    return out;
}

std::regex PatternOf(const std::string& pattern)
{
    try
    {
        return std::regex(pattern);
    }
    catch (const std::regex_error&)
    {
        ThrowArgument("Invalid pattern '" + pattern + "'");
    }
}
} // namespace

std::vector<TransformRef> TransformExtensions::GetChildren(const TransformRef& transform, bool recursive)
{
    std::vector<TransformRef> out;
    if (recursive)
    {
        AddDescendants(out, transform);
        return out;
    }
    const int32_t n = Deref(transform).get_childCount();
    for (int32_t i = 0; i < n; ++i)
        out.push_back(transform->GetChild(i));
    return out;
}

void TransformExtensions::AddDescendants(std::vector<TransformRef>& list, const TransformRef& transform)
{
    const int32_t n = Deref(transform).get_childCount();
    for (int32_t i = 0; i < n; ++i)
    {
        TransformRef child = transform->GetChild(i);
        list.push_back(child);
        AddDescendants(list, child);
    }
}

TransformRef TransformExtensions::FindDescendant(const TransformRef& transform, std::string_view name)
{
    for (int32_t i = 0, n = Deref(transform).get_childCount(); i < n; ++i)
    {
        TransformRef c = transform->GetChild(i);
        if (!c->get_gameObject()->get_activeSelf())
            continue;
        if (NameOfTransform(c) == name)
            return c;
        if (TransformRef d = FindDescendant(c, name))
            return d;
    }
    return nullptr;
}

std::vector<TransformRef> TransformExtensions::GetChildrenSorted(const TransformRef& transform, const Comparer& comparer)
{
    std::vector<TransformRef> children = GetChildren(transform, false);
    const Comparer& compare = comparer ? comparer : Comparer(&CompareByName);
    std::stable_sort(children.begin(), children.end(), [&](const TransformRef& a, const TransformRef& b) { return compare(a, b) < 0; });
    return children;
}

int32_t TransformExtensions::CompareByName(const TransformRef& a, const TransformRef& b)
{
    if (!Deref(b).get_name())
        return 1;
    const std::string x = NameOfTransform(a), y = NameOfTransform(b);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i)
    {
        const char p = TransformLowerAscii(x[i]), q = TransformLowerAscii(y[i]);
        if (p != q)
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q) ? -1 : 1;
    }
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // Same letters: lower case sorts first.
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return x[i] > y[i] ? -1 : 1;
    return 0;
}

TransformRef TransformExtensions::GetChildByIndex(const TransformRef& transform, int32_t index)
{
    const std::vector<TransformRef> sorted = GetChildrenSorted(transform);
    if (index < 0 || index >= static_cast<int32_t>(sorted.size()))
        return nullptr;
    return sorted[static_cast<size_t>(index)];
}

int32_t TransformExtensions::GetDescendantCount(const TransformRef& transform) { return static_cast<int32_t>(HierarchyOf(transform, false).size()) - 1; }

std::vector<TransformRef> TransformExtensions::GetSiblings(const TransformRef& transform)
{
    std::vector<TransformRef> out;
    const TransformRef parent = Deref(transform).get_parent();
    if (!parent)
        return out;
    for (const TransformRef& child : GetChildren(parent, false))
        if (child != transform)
            out.push_back(child);
    return out;
}

bool TransformExtensions::IsSiblingOf(const TransformRef& a, const TransformRef& b) { return Deref(a).get_parent() == Deref(b).get_parent(); }

void TransformExtensions::SetParentKeepLocal(const TransformRef& transform, const TransformRef& parent)
{
    OrvanEngine::Transform& t = Deref(transform);
    const OrvanEngine::Vector3 position = t.get_localPosition();
    const OrvanEngine::Quaternion rotation = t.get_localRotation();
    const OrvanEngine::Vector3 scale = t.get_localScale();
    t.SetParent(parent);
    t.set_localPosition(position);
    t.set_localRotation(rotation);
    t.set_localScale(scale);
}

TransformRef TransformExtensions::FindByName(const TransformRef& transform, std::string_view name)
{
    for (const TransformRef& t : HierarchyOf(transform, false))
        if (NameOfTransform(t) == name)
            return t;
    return nullptr;
}

TransformRef TransformExtensions::FindChildWithTag(const TransformRef& transform, std::string_view tag)
{
    for (const TransformRef& child : GetChildren(transform, false))
        if (child->get_gameObject()->CompareTag(tag))
            return child;
    return nullptr;
}

TransformRef TransformExtensions::FindWithTag(const TransformRef& transform, std::string_view tag)
{
    for (const TransformRef& t : HierarchyOf(transform, false))
        if (t->get_gameObject()->CompareTag(tag))
            return t;
    return nullptr;
}

TransformRef TransformExtensions::FindChildMatching(const TransformRef& transform, const std::string& pattern, bool recursive)
{
    return FindChildMatchingAny(transform, {pattern}, recursive);
}

TransformRef TransformExtensions::FindChildMatchingAny(const TransformRef& transform, const std::vector<std::string>& patterns, bool recursive)
{
    const std::vector<TransformRef> children = GetChildren(transform, recursive);
    for (const std::string& pattern : patterns)
    {
        const std::regex re = PatternOf(pattern);
        for (const TransformRef& child : children)
            if (std::regex_search(NameOfTransform(child), re))
                return child;
    }
    return nullptr;
}

void TransformExtensions::CopyFrom(const TransformRef& transform, const TransformRef& source, bool local)
{
    OrvanEngine::Transform& t = Deref(transform);
    const OrvanEngine::Transform& s = Deref(source);
    if (local)
    {
        t.set_localPosition(s.get_localPosition());
        t.set_localRotation(s.get_localRotation());
        t.set_localScale(s.get_localScale());
        return;
    }
    t.set_position(s.get_position());
    t.set_rotation(s.get_rotation());
    const OrvanEngine::Vector3 lossy = s.get_lossyScale();
    SetLossyScale(transform, lossy.x, lossy.y, lossy.z);
}

void TransformExtensions::SetLossyScale(const TransformRef& transform, float x, float y, float z)
{
    OrvanEngine::Transform& t = Deref(transform);
    t.set_localScale(OrvanEngine::Vector3(1, 1, 1));
    const OrvanEngine::Vector3 l = t.get_lossyScale();
    t.set_localScale(OrvanEngine::Vector3(l.x == 0.0f ? x : x / l.x, l.y == 0.0f ? y : y / l.y, l.z == 0.0f ? z : z / l.z));
}

void TransformExtensions::ScaleBy(const TransformRef& transform, float x, float y, float z)
{
    OrvanEngine::Transform& t = Deref(transform);
    const OrvanEngine::Vector3 s = t.get_localScale();
    t.set_localScale(OrvanEngine::Vector3(s.x * x, s.y * y, s.z * z));
}

void TransformExtensions::ScaleByFactor(const TransformRef& transform, float factor)
{
    OrvanEngine::Transform& t = Deref(transform);
    t.set_localScale(t.get_localScale() * factor);
}

void TransformExtensions::DestroyChildren(const TransformRef& transform)
{
    for (const TransformRef& t : HierarchyOf(transform, true))
        if (t != transform)
            OrvanEngine::Object::Destroy(t->get_gameObject());
}

void TransformExtensions::DestroyChildrenImmediate(const TransformRef& transform)
{
    const std::vector<TransformRef> all = HierarchyOf(transform, true);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it != transform)
            OrvanEngine::Object::DestroyImmediate((*it)->get_gameObject());
}
} // namespace Game
