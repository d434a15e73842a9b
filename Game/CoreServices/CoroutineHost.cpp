#include "Game/CoreServices/CoroutineHost.h"

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"

namespace Game::Core
{
void CoroutineHost::Awake()
{
    m_CachedTransform = get_transform();
    // Only an object at the scene root can outlive a scene load by itself; a host
    // made under another persistent object goes with it.
    if (!m_CachedTransform || !m_CachedTransform->get_parent())
        OrvanEngine::Object::DontDestroyOnLoad(get_gameObject());
    OnAwake();
}

OrvanEngine::Enumerator CoroutineHost::SetupRoutine(bool) { return nullptr; }

OrvanEngine::Enumerator CoroutineHost::Initialize(bool firstStart)
{
    // Stepped here rather than yielded whole, so that each wait the set-up asks
    // for takes effect in whichever coroutine steps this one.
    OrvanEngine::Enumerator routine = SetupRoutine(firstStart);
    Deref(routine);
    while (routine->MoveNext())
        co_yield routine->get_Current();
    OnSetupComplete();
}

void CoroutineHost::DisposeRegistrations()
{
    // By index: a dispose may add registrations, which then wait for the next restart.
    const size_t count = Registrations.size();
    for (size_t i = 0; i < count && i < Registrations.size(); ++i)
    {
        std::shared_ptr<IRegistration> registration = Registrations[i];
        Deref(registration.get()).Dispose();
    }
}
} // namespace Game::Core
