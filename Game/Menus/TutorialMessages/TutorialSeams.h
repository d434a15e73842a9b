#pragma once
// What the tutorial messages and the auto player need of a routine and of the
// screen-element finder: two small interfaces, served by the minimal stand-ins
// of this folder (MinimalRoutine, MinimalFinder) until the tutorial runner's
// classes replace them through the two hooks below.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Player;
class IRequirementMessage;
class TypedMessage;
enum class HudElement : int32_t;

// A routine of requirements and tasks, decoded from its payloads once.
class ITutorialRoutine
{
public:
    virtual ~ITutorialRoutine() = default;
    virtual const std::string& get_Name() const = 0;
    // Entry i: the decoded requirement i, or null where that payload is no requirement.
    virtual const std::vector<IRequirementMessage*>& GetRequirements() = 0;
    virtual const std::vector<OrvanEngine::Ref<TypedMessage>>& GetTasks() = 0;
    virtual bool HasFailedRequirement() = 0;
    virtual bool AreRequirementsMet() = 0;
    virtual void FulfilRequirements(Player& player) = 0;
    // Its tasks in order, each to its end (a new coroutine per call; the run state is reset).
    virtual OrvanEngine::Enumerator Play() = 0;
    // The task being played (1-based; 0 before the first and after the last).
    virtual int32_t get_TaskNumber() const = 0;
    // Ends handlers and waits of a run stopped from outside.
    virtual void StopRun() {}
};

// The routines of one TutorialRoutinesData text (the file's path for its errors).
using TutorialRoutineList = std::vector<std::shared_ptr<ITutorialRoutine>>;
struct TutorialRoutineReader
{
    using Reader = std::function<TutorialRoutineList(const std::string& text, const std::string& path)>;
    // The minimal routine's reader by default.
    static Reader& Read();
    static TutorialRoutineList ReadMinimal(const std::string& text, const std::string& path);
};

// Where a tutorial finds the player and screen elements, and how it marks them.
class ITutorialFinder
{
public:
    virtual ~ITutorialFinder() = default;
    virtual Player* GetPlayer() = 0;
    // The element's transform; an element it does not serve is the argument error naming it.
    virtual OrvanEngine::Ref<OrvanEngine::Transform> FindElement(HudElement element, bool optional) = 0;
    virtual void Highlight(const OrvanEngine::Ref<OrvanEngine::Transform>& target) = 0;
    virtual void PointAt(bool show, OrvanEngine::Vector3 position) = 0;
    virtual void ClearHighlight() {}
};

struct TutorialFinder
{
    // The minimal finder by default.
    static std::shared_ptr<ITutorialFinder>& Current();
};
} // namespace Game
