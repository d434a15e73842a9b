#pragma once
// Process-wide values a fixture replaces for its cases: each kept as it was when this was
// made, and put back, the last kept first, when it goes.
#include <functional>
#include <vector>

namespace Game::test
{
class KeptGlobals
{
public:
    template <typename... T>
    explicit KeptGlobals(T&... globals)
    {
        (Keep(globals), ...);
    }
    KeptGlobals(const KeptGlobals&) = delete;
    KeptGlobals& operator=(const KeptGlobals&) = delete;
    ~KeptGlobals()
    {
        for (auto it = m_Restore.rbegin(); it != m_Restore.rend(); ++it)
            (*it)();
    }

private:
    template <typename T>
    void Keep(T& global)
    {
        m_Restore.push_back([&global, saved = global]() mutable { global = std::move(saved); });
    }
    std::vector<std::function<void()>> m_Restore;
};
} // namespace Game::test
