#include "Runtime/Analytics/CloudWebServicesManager.h"

#include <algorithm>

#include "Runtime/Analytics/CloudServiceHandler.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Serialize/TransferFunctions.h"

using OrvanEngine::CloudWebService::CloudServiceHandler;

CloudWebServicesManager::CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

CloudWebServicesManager::~CloudWebServicesManager()
{
    ShutdownHandlers();
}

template <class TransferFunction>
void CloudWebServicesManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(CloudWebServicesManager)

CloudWebServicesManager* GetCloudWebServicesManagerIfExists()
{
    return static_cast<CloudWebServicesManager*>(GetManagerIfExists(kCloudWebServicesManager));
}

CloudWebServicesManager& GetCloudWebServicesManager()
{
    return *static_cast<CloudWebServicesManager*>(GetManager(kCloudWebServicesManager));
}

CloudServiceHandler* CloudWebServicesManager::GetOrCreateHandler(int32_t type)
{
    auto it = m_Handlers.find(type);
    if (it != m_Handlers.end())
        return it->second;
    if (type != OrvanEngine::CloudWebService::kCloudServiceAnalytics && type != OrvanEngine::CloudWebService::kCloudServiceEditorAnalytics)
        return nullptr;
    CloudServiceHandler* h = ORVAN_NEW(CloudServiceHandler, kMemCloudService)(type);
    m_Handlers[type] = h;
    return h;
}

void CloudWebServicesManager::UpdateHandlers()
{
    // By index: an update may take a handler off the list.
    for (size_t i = 0; i < m_UpdateList.size();)
    {
        CloudServiceHandler* h = m_UpdateList[i];
        if (h->Update())
        {
            auto it = std::find(m_UpdateList.begin(), m_UpdateList.end(), h);
            if (it != m_UpdateList.end())
                m_UpdateList.erase(it);
            continue;
        }
        ++i;
    }
}

void CloudWebServicesManager::ShutdownHandlers()
{
    std::map<int32_t, CloudServiceHandler*> handlers;
    handlers.swap(m_Handlers);
    for (auto& [type, h] : handlers)
    {
        h->Shutdown();
        h->Release();
    }
    m_UpdateList.clear();
}

void CloudWebServicesManager::AddToUpdateList(CloudServiceHandler* h)
{
    if (std::find(m_UpdateList.begin(), m_UpdateList.end(), h) == m_UpdateList.end())
        m_UpdateList.push_back(h);
}

void CloudWebServicesManager::RemoveFromUpdateList(CloudServiceHandler* h)
{
    auto it = std::find(m_UpdateList.begin(), m_UpdateList.end(), h);
    if (it != m_UpdateList.end())
        m_UpdateList.erase(it);
}

void CloudWebServicesManager::ForgetHandler(CloudServiceHandler* h)
{
    for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
    {
        if (it->second == h)
        {
            m_Handlers.erase(it);
            return;
        }
    }
}

void CloudWebServicesManager::FrameHook()
{
    if (CloudWebServicesManager* m = GetCloudWebServicesManagerIfExists())
        m->UpdateHandlers();
}
