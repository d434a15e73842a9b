#pragma once
// The trigger names the running promotions answer to, kept for the promotion
// service's reverse look-up (which trigger opens this promotion). Two lists:
// the names the contents carry under their trigger key, then the value keys
// of the triggered promotions. Started by the services' set-up, refreshed by
// the backend session while synced, stopped at the teardown.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Game::App
{
class PromotionService;
class Promotion;

class TriggerDirectory
{
public:
    // The online content's promotion service unless a test sets it.
    std::function<std::shared_ptr<PromotionService>()> Service;

    void Start();
    // Rebuilds the lists when the feed's list changed since the last refresh.
    void Refresh();
    void Stop();
    bool IsStarted() const { return m_Started; }

    const std::vector<std::string>& ContentTriggers() const { return m_ContentNames; }
    const std::vector<std::string>& ValueTriggers() const { return m_ValueNames; }
    // How many promotions of the feed name the trigger (either list).
    int NamedBy(const std::string& name) const;

    // "Triggers: started S contents [a, b] values [c]" for the console.
    std::string StateLine() const;
    // A data key of a triggered promotion that is one of the common settings, not a trigger.
    static bool IsSettingKey(const std::string& key);

private:
    std::shared_ptr<PromotionService> CurrentService() const;
    void Rebuild(const std::vector<std::shared_ptr<Promotion>>& list);

    bool m_Started = false;
    std::vector<std::string> m_ContentNames, m_ValueNames;
    std::map<std::string, int> m_Named;
    // The feed's promotions the lists were built from, to skip unchanged refreshes (weak: a
    // new promotion at a freed one's address is a change).
    std::vector<std::weak_ptr<Promotion>> m_BuiltFrom;
    bool m_Built = false;
};
} // namespace Game::App
