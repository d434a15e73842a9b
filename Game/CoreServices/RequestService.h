#pragma once
// The app services' request service: it takes the requests the game sends and
// keeps them, in order, for the online side to serve. None is served here, as
// no online side exists yet; each one taken is logged.
#include <cstddef>
#include <memory>
#include <vector>

#include "ScriptApi/Object.h"

namespace Game::App
{
// One request: the object it is about (held, so it outlives its sender's frame).
struct RequestRecord
{
    OrvanEngine::Ref<OrvanEngine::ScriptObject> argument;
};

class RequestService
{
public:
    void Take(std::shared_ptr<RequestRecord> request);
    const std::vector<std::shared_ptr<RequestRecord>>& get_Taken() const { return m_Taken; }

    // The app-services registry's request service; none until the services bootstrap makes it.
    static std::shared_ptr<RequestService>& Current();

private:
    std::vector<std::shared_ptr<RequestRecord>> m_Taken;
};
} // namespace Game::App
