#include "Game/Utilities/Testing/CheckComponent.h"

#include <climits>

#include "Game/Base/Errors.h"
#include "Game/Utilities/Testing/TestClock.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::Ref;

void CheckComponent::SetCheck(const Ref<MemberCheck>& value)
{
    check = value;
    Deref(value).target = get_gameObject();
}

std::string CheckComponent::GetCreationSiteText() const
{
    if (creationFile.empty())
        return std::string();
    const size_t slash = creationFile.rfind(kDirectorySeparator);
    const std::string name = slash == std::string::npos ? creationFile : creationFile.substr(slash + 1);
    return name + ":" + std::to_string(creationLine) + " (" + creationFile + ")";
}

void CheckComponent::RunIfEvents(int32_t mask)
{
    if (HasEvents(mask))
        CheckRunner::Run(OrvanEngine::RefTo(this));
}

bool CheckComponent::IsFrameDue()
{
    if (TestClock::frameCount() <= nextFrame)
        return false;
    // Counted from the previous due frame, not from this one.
    nextFrame = repeatFramed ? nextFrame + repeatIntervalFrames : INT32_MAX;
    return true;
}

void CheckComponent::FixSharedCheck()
{
    if (!check)
        return;
    std::vector<Ref<CheckComponent>> sharers;
    const OrvanEngine::ObjectArray<OrvanEngine::Object> all = OrvanEngine::Resources::FindObjectsOfTypeAll(OrvanEngine::TypeOf<CheckComponent>());
    for (int32_t i = 0; i < all.Length(); ++i)
    {
        Ref<CheckComponent> other(static_cast<CheckComponent*>(all[i].Get()));
        if (other.Get() != this && OrvanEngine::Object::CompareObjects(other->check.Get(), check.Get()))
            sharers.push_back(other);
    }
    if (sharers.empty())
        return;
    if (sharers.size() > 1)
        OrvanEngine::Debug::LogWarning(kSharedWarning);
    const Ref<CheckComponent>& first = sharers.front();
    check = MemberCheck::CreateCopyFor(first->check, first->get_gameObject(), get_gameObject());
}

void CheckComponent::Awake()
{
    if (!TestClock::IsDebugBuild())
        OrvanEngine::Object::Destroy(OrvanEngine::RefTo<OrvanEngine::Object>(this));
    FixSharedCheck();
    // A check kept as a data asset cannot name a scene object: without a target
    // it reads this component's object, through a copy of its own so the asset
    // stays unaimed for its other users. A comparison with another member reads
    // that one on this object too.
    if (check && !check->target)
    {
        check = MemberCheck::CreateCopyFor(check, get_gameObject(), get_gameObject());
        check->target = get_gameObject();
        if (auto* comparison = dynamic_cast<MemberComparison*>(check.Get());
            comparison && comparison->operandMode == ComparisonOperand::OtherMember && !comparison->otherTarget)
            comparison->otherTarget = get_gameObject();
    }
}

void CheckComponent::OnValidate()
{
    if (TestClock::isEditor())
        FixSharedCheck();
}

void CheckComponent::Start()
{
    if (HasEvents(CheckEvents::OnStart))
        CheckRunner::Run(OrvanEngine::RefTo(this));
    if (HasEvents(CheckEvents::AfterDelay))
        StartCoroutine("DelayedRun");
    if (HasEvents(CheckEvents::AfterFrames))
        nextFrame = TestClock::frameCount() + delayFrames;
}

void CheckComponent::ReleaseBoundPath()
{
    if (!check.IsNullReference())
        check->memberPath.reset();
}

OrvanEngine::Enumerator CheckComponent::DelayedRun()
{
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(delaySeconds);
    for (;;)
    {
        if (HasEvents(CheckEvents::AfterDelay))
            CheckRunner::Run(OrvanEngine::RefTo(this));
        if (!repeatTimed)
            co_return;
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(repeatIntervalSeconds);
    }
}

void CheckComponent::Update()
{
    if (HasEvents(CheckEvents::AfterFrames) && IsFrameDue())
        CheckRunner::Run(OrvanEngine::RefTo(this));
}

Ref<CheckFailedException> CheckFailedException::Create(const Ref<CheckComponent>& component, const MemberCheck& check)
{
    Ref<OrvanEngine::ExceptionObject> o = OrvanEngine::NewExceptionObject(OrvanEngine::ScriptClassOf<CheckFailedException>(), check.GetFailureText());
    Ref<CheckFailedException> e(static_cast<CheckFailedException*>(o.Get()));
    e->component = component;
    e->capturedFrames = {std::string(kStackTracePrefix) + Deref(component).GetCreationSiteText()};
    return e;
}

void CheckRunner::RunChecks(const std::vector<Ref<CheckComponent>>& components)
{
    if (!TestClock::IsDebugBuild())
        return;
    for (const Ref<CheckComponent>& c : components)
    {
        CheckComponent& component = Deref(c);
        ++component.runCount;
        if (Deref(component.check).Run())
            continue;
        component.failed = true;
        component.check->ReportFailure(Ref<OrvanEngine::MonoBehaviour>(c.Get()));
    }
}

void CheckRunner::RunOn(const Ref<OrvanEngine::GameObject>& gameObject)
{
    const OrvanEngine::ObjectArray<CheckComponent> found = Deref(gameObject).GetComponents<CheckComponent>();
    std::vector<Ref<CheckComponent>> list;
    for (int32_t i = 0; i < found.Length(); ++i)
        list.push_back(found[i]);
    RunChecks(list);
}

void CheckRunner::RunAll()
{
    const OrvanEngine::ObjectArray<CheckComponent> found = OrvanEngine::Object::FindObjectsOfType<CheckComponent>();
    std::vector<Ref<CheckComponent>> list;
    for (int32_t i = 0; i < found.Length(); ++i)
        list.push_back(found[i]);
    RunChecks(list);
}

void RegisterCheckComponentClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    auto b = img.Class<CheckComponent>("Game", "CheckComponent").Base<MonoBehaviour>();
    b.Field("delaySeconds", &CheckComponent::delaySeconds)
        .Field("repeatTimed", &CheckComponent::repeatTimed)
        .Field("repeatIntervalSeconds", &CheckComponent::repeatIntervalSeconds)
        .Field("delayFrames", &CheckComponent::delayFrames)
        .Field("repeatFramed", &CheckComponent::repeatFramed)
        .Field("repeatIntervalFrames", &CheckComponent::repeatIntervalFrames)
        .Field("failed", &CheckComponent::failed)
        .Field("events", &CheckComponent::events)
        .Field("check", &CheckComponent::check)
        .Field("runCount", &CheckComponent::runCount)
        .Field("nextFrame", &CheckComponent::nextFrame)
        .Method("Awake", &CheckComponent::Awake)
        .Method("OnValidate", &CheckComponent::OnValidate)
        .Method("Start", &CheckComponent::Start)
        .Method("Update", &CheckComponent::Update)
        .Method("DelayedRun", &CheckComponent::DelayedRun);
#define GAME_CHECK_MESSAGE_REGISTRATION(n, name) b.Method(#name, &CheckComponent::name);
    GAME_TEST_ENGINE_MESSAGES(GAME_CHECK_MESSAGE_REGISTRATION)
#undef GAME_CHECK_MESSAGE_REGISTRATION
    img.Class<CheckFailedException>("Game", "CheckFailedException").Base<ExceptionObject>().Get().throwNative =
        [](const Ref<ExceptionObject>& o) { throw CheckFailedError(o); };
}
} // namespace Game
