/*
 * Delivers named notifications to registered callbacks inside the Post call itself. Registrations
 * sit in a map keyed by a rising token, which gives removal by token as well as calls in order of
 * adding. The convenience overloads fill a Notification on the stack and pass it to the last Post,
 * which does the matching. Payloads are passed as pointers, so an observer must copy what it wants
 * to keep.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <vector>

namespace pal
{
    NotificationCenter& NotificationCenter::Default()
    {
        static NotificationCenter s_Center;
        return s_Center;
    }

    NotificationCenter::Token NotificationCenter::AddObserver(const std::string& name, const void* object, Callback callback, const void* owner)
    {
        // Tokens are not reused after a removal, so a stale one can't remove a later observer.
        Token t = m_Next++;
        m_Entries[t] = Entry{t, name, object, owner, std::make_shared<Callback>(std::move(callback))};
        return t;
    }

    void NotificationCenter::RemoveObserver(Token token) { m_Entries.erase(token); }

    void NotificationCenter::RemoveObserver(const void* owner, const std::string& name)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
        {
            // An empty name matches every name; a null owner matches the registrations made
            // without one.
            if (it->second.owner == owner && (name.empty() || it->second.name == name))
                it = m_Entries.erase(it);
            else
                ++it;
        }
    }

    void NotificationCenter::Post(const std::string& name, const void* object, const std::map<std::string, std::string>* userInfo)
    {
        Notification n;
        n.name = name;
        n.object = object;
        n.userInfo = userInfo;
        Post(n);
    }

    void NotificationCenter::Post(const std::string& name, const void* object, const InfoValue& info)
    {
        Notification n;
        n.name = name;
        n.object = object;
        n.info = &info;
        Post(n);
    }

    void NotificationCenter::Post(const std::string& name, const void* object, const LocalNotification& notification)
    {
        Notification n;
        n.name = name;
        n.object = object;
        n.localNotification = &notification;
        Post(n);
    }

    void NotificationCenter::Post(const Notification& n)
    {
        // Observers may add or remove observers while being called: walk a snapshot
        // and skip entries removed meanwhile.
        std::vector<std::pair<Token, std::shared_ptr<Callback>>> targets;
        // The shared pointer keeps a callback alive while it runs, even if it removes its own
        // entry. Observers added during the calls are not in the snapshot and first hear the next
        // post.
        for (auto& e : m_Entries)
            if (e.second.name == n.name && (!e.second.object || e.second.object == n.object))
                targets.emplace_back(e.first, e.second.callback);
        for (auto& t : targets)
            if (m_Entries.count(t.first))
                (*t.second)(n);
    }

    size_t NotificationCenter::ObserverCount(const std::string& name) const
    {
        size_t n = 0;
        for (auto& e : m_Entries)
            n += e.second.name == name;
        return n;
    }
}
