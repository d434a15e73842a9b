#pragma once
// The device's advertising identifier for the analytics service. Where the
// platform has none the identifier is empty and tracking is off.
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Threads/Mutex.h"

class AdvertisingIdentifierProvider
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnAdvertisingIdentifier(AdvertisingIdentifierProvider& provider, bool trackingEnabled, const core::string& errorText) = 0;
    };

    // Refreshes the identifier and calls every pending listener, oldest first, with
    // the lock released: a listener may request again, from this or another thread.
    bool Request(Listener* listener);

    core::string GetIdentifier() const;
    bool IsTrackingEnabled() const;
    core::string GetErrorText() const;

private:
    core::string m_Identifier;
    bool m_TrackingEnabled = false;
    core::string m_ErrorText;
    std::vector<Listener*> m_Registered;
    std::vector<Listener*> m_Pending;
    mutable Mutex m_Mutex;
};

// Made by the engine's static initialisers (label Manager), freed by its clean-ups.
AdvertisingIdentifierProvider* GetAdvertisingIdentifierProvider();
