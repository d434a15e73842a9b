#pragma once
// The global manager of the cloud web services: one handler per service type, each
// initialized handler updated once per frame from the player loop's frame start.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Objects/GameManager.h"

namespace OrvanEngine::CloudWebService
{
class CloudServiceHandler;
}

class CloudWebServicesManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(CloudWebServicesManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(CloudWebServicesManager)
public:
    CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode);

    // The handler of type 1 or 2, made on first use (not yet initialized); null for others.
    OrvanEngine::CloudWebService::CloudServiceHandler* GetOrCreateHandler(int32_t type);
    // Updates the handlers in the order they were initialized, dropping those that are done.
    void UpdateHandlers();
    // Shuts every handler down and releases it, in ascending type order.
    void ShutdownHandlers();

    void AddToUpdateList(OrvanEngine::CloudWebService::CloudServiceHandler* handler);
    void RemoveFromUpdateList(OrvanEngine::CloudWebService::CloudServiceHandler* handler);
    void ForgetHandler(OrvanEngine::CloudWebService::CloudServiceHandler* handler);
    size_t GetUpdateListSize() const { return m_UpdateList.size(); }

    // The player loop's frame-start hook (the player installs it with the module).
    static void FrameHook();
    static constexpr int kFrameStartHookSlot = 4;

protected:
    ~CloudWebServicesManager() override;

private:
    std::map<int32_t, OrvanEngine::CloudWebService::CloudServiceHandler*> m_Handlers;
    std::vector<OrvanEngine::CloudWebService::CloudServiceHandler*> m_UpdateList;
};

CloudWebServicesManager* GetCloudWebServicesManagerIfExists();
CloudWebServicesManager& GetCloudWebServicesManager();

namespace OrvanEngine::CloudWebService
{
using ::CloudWebServicesManager;
using ::GetCloudWebServicesManager;
using ::GetCloudWebServicesManagerIfExists;
}
