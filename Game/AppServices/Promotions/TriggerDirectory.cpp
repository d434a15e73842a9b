/*
 * Collects the names that can trigger promotions into two lists, one from the contents and one
 * from the value keys of triggered promotions, and counts how often each name occurs. Start turns
 * it on and refreshes; Refresh rebuilds only when the service's list holds other promotion objects
 * than last time. Stop drops everything, and Refresh then does nothing until the next Start.
 */
#include "Game/AppServices/Promotions/TriggerDirectory.h"

#include <algorithm>
#include <cstring>

#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/Promotion.h"
#include "Game/AppServices/Promotions/PromotionContent.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/Base/GameLog.h"

namespace Game::App
{
namespace
{
void AddTriggerName(std::vector<std::string>& list, std::map<std::string, int>& named, const std::string& name)
{
    if (name.empty())
        return;
    if (std::find(list.begin(), list.end(), name) == list.end())
        list.push_back(name);
    // The list holds a name once, in the order found, but the count rises each time and is shared
    // by both lists: one content and two value keys named sale give 3.
    ++named[name];
}

std::string JoinTriggerNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return "[" + text + "]";
}
} // namespace

bool TriggerDirectory::IsSettingKey(const std::string& key)
{
    using Loader = RemoteImageLoader;
    for (const char* setting : {Promotion::kKindKey, Loader::kPriorityKey, Loader::kDurationKey, Loader::kNoCountdownKey, Loader::kClosableKey,
                                Loader::kAutoShowKey, Loader::kTriggerKey, Loader::kIconKey, Loader::kConditionsKey})
        if (key == setting)
            return true;
    for (const char* image : Loader::kImageKeys)
        if (key == image)
            return true;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    return key.rfind(Loader::kRequirementPrefix, 0) == 0;
}

std::shared_ptr<PromotionService> TriggerDirectory::CurrentService() const { return Service ? Service() : OnlineContent::Promotions(); }

void TriggerDirectory::Start()
{
    if (m_Started)
        return;
    // Set before Refresh, which returns at once while the directory is not started.
    m_Started = true;
    m_Built = false;
    Log("Trigger directory: started");
    Refresh();
}

void TriggerDirectory::Refresh()
{
    if (!m_Started)
        return;
    const std::shared_ptr<PromotionService> service = CurrentService();
    std::vector<PromotionRef>* list = service && service->List ? service->List() : nullptr;
    // Copied: a content's look-ups never run script code, but the feed may be replaced while we read.
    const std::vector<PromotionRef> promotions = list ? *list : std::vector<PromotionRef>();
    // Objects are compared by identity and order, so a change inside the same promotion is not
    // noticed. The weak references keep no promotion alive, and an expired one equals nothing. The
    // built flag lets a first refresh with an empty list still count as a build.
    if (m_Built && m_BuiltFrom.size() == promotions.size() &&
        std::equal(promotions.begin(), promotions.end(), m_BuiltFrom.begin(),
                   [](const PromotionRef& now, const std::weak_ptr<Promotion>& then) { return now && then.lock() == now; }))
        return;
    m_BuiltFrom.assign(promotions.begin(), promotions.end());
    m_Built = true;
    Rebuild(promotions);
    Log("Trigger directory: " + std::to_string(m_ContentNames.size()) + " content names and " + std::to_string(m_ValueNames.size()) +
        " value names from " + std::to_string(promotions.size()) + " promotions");
}

void TriggerDirectory::Rebuild(const std::vector<PromotionRef>& list)
{
    m_ContentNames.clear();
    m_ValueNames.clear();
    m_Named.clear();
    for (const PromotionRef& p : list)
    {
        if (!p)
            continue;
        if (p->Content && p->Content->TriggerName)
            AddTriggerName(m_ContentNames, m_Named, *p->Content->TriggerName);
        if (p->Kind != PromotionKind::Triggered || !p->Data)
            continue;
        // Settings are filtered by the raw key, before normalizing, since that is the form their
        // constants are compared in.
        for (const auto& entry : *p->Data)
            if (!IsSettingKey(entry.first))
                AddTriggerName(m_ValueNames, m_Named, Promotion::NormalizeKey(entry.first));
    }
}

void TriggerDirectory::Stop()
{
    if (!m_Started)
        return;
    m_Started = false;
    m_Built = false;
    m_BuiltFrom.clear();
    m_ContentNames.clear();
    m_ValueNames.clear();
    m_Named.clear();
}

int TriggerDirectory::NamedBy(const std::string& name) const
{
    const auto found = m_Named.find(name);
    // Uses find, so asking for an unknown name gives 0 and adds no entry.
    return found == m_Named.end() ? 0 : found->second;
}

std::string TriggerDirectory::StateLine() const
{
    return std::string("Triggers: started ") + (m_Started ? "true" : "false") + " contents " + JoinTriggerNames(m_ContentNames) + " values " +
           JoinTriggerNames(m_ValueNames);
}
} // namespace Game::App
