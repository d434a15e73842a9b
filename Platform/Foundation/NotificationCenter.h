#pragma once
// In-process notification centre. Observers are called on the posting thread,
// in the order they were added; the centre owns no observer.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pal
{
    class InfoValue;
    struct LocalNotification;

    struct Notification
    {
        std::string name;
        const void* object = nullptr;                 // the sender, compared by identity
        const std::map<std::string, std::string>* userInfo = nullptr;
        // The item of the shell's notification posts: a payload, a token, an
        // error text, an opened URL's dictionary; or a local notification.
        const InfoValue* info = nullptr;
        const LocalNotification* localNotification = nullptr;
    };

    class NotificationCenter
    {
    public:
        using Token = uint64_t;
        using Callback = std::function<void(const Notification&)>;

        static NotificationCenter& Default();

        // object: only notifications from this sender (null: any sender).
        // owner: lets RemoveObserver(owner) drop every registration of one listener.
        Token AddObserver(const std::string& name, const void* object, Callback callback, const void* owner = nullptr);
        void RemoveObserver(Token token);
        void RemoveObserver(const void* owner, const std::string& name = std::string());
        void Post(const std::string& name, const void* object = nullptr,
                  const std::map<std::string, std::string>* userInfo = nullptr);
        void Post(const std::string& name, const void* object, const InfoValue& info);
        void Post(const std::string& name, const void* object, const LocalNotification& notification);
        void Post(const Notification& notification);
        size_t ObserverCount(const std::string& name) const;

    private:
        struct Entry
        {
            Token token;
            std::string name;
            const void* object;
            const void* owner;
            std::shared_ptr<Callback> callback;
        };
        std::map<Token, Entry> m_Entries;
        Token m_Next = 1;
    };
}
