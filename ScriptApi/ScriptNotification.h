#pragma once
// A notification of the engine to script code (scene loaded, unloaded, made
// active): handlers added and removed by the token Add gave; a raise walks a
// snapshot, so a handler may add or remove handlers.
#include <functional>
#include <utility>
#include <vector>

namespace OrvanEngine
{
template <class... A>
class ScriptNotification
{
public:
    using Handler = std::function<void(A...)>;
    int Add(Handler handler)
    {
        m_Handlers.emplace_back(++m_Last, std::move(handler));
        return m_Last;
    }
    void Remove(int token)
    {
        for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
            if (it->first == token)
            {
                m_Handlers.erase(it);
                return;
            }
    }
    void Clear() { m_Handlers.clear(); }
    bool Empty() const { return m_Handlers.empty(); }
    void Raise(A... args) const
    {
        const auto snapshot = m_Handlers;
        for (const auto& h : snapshot)
            h.second(args...);
    }

private:
    std::vector<std::pair<int, Handler>> m_Handlers;
    int m_Last = 0;
};
} // namespace OrvanEngine
