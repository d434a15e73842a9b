#pragma once
// The asynchronous load of the assets stored under one resource path: read on
// the loading thread, registered and awoken on the main thread.
#include <string>
#include <vector>

#include "Runtime/Loading/Preload/AsyncOperation.h"
#include "Runtime/Objects/BaseObject.h"

class ResourceLoadOperation : public PreloadManagerOperation
{
public:
    // The path as script code gives it ('\' and letters in any case).
    explicit ResourceLoadOperation(const std::string& path);

    void Perform() override;
    void IntegrateMainThread() override;
    const std::vector<InstanceID>& GetAssets() const { return m_Assets; }

private:
    std::vector<InstanceID> m_Assets;
    std::vector<InstanceID> m_Loaded; // written by the thread before its status is published
};

// Made and queued; the caller holds the creator's reference.
ResourceLoadOperation* CreateResourceLoadOperation(const std::string& path);
