#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Components in the order they joined; one list a loop hook.
std::vector<Animation*> s_FrameList;
std::vector<Animation*> s_FixedList;
AnimationEventSender s_EventSender = nullptr;

std::vector<Animation*>& ListFor(bool fixedStep) { return fixedStep ? s_FixedList : s_FrameList; }

double CurrentTime()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time ? time->GetCurTime() : 0.0;
}
} // namespace

void SetAnimationEventSender(AnimationEventSender sender) { s_EventSender = sender; }
AnimationEventSender GetAnimationEventSender() { return s_EventSender; }

float WrapAnimationTime(double time, float length, int32_t wrapMode)
{
    if (!std::isfinite(time) || !(length > 0))
        return 0.0f;
    switch (wrapMode)
    {
    case 2:
        return static_cast<float>(time - std::floor(time / length) * length);
    case 4:
    {
        const double period = 2.0 * length;
        const double t = time - std::floor(time / period) * period;
        return static_cast<float>(t <= length ? t : period - t);
    }
    default:
        return static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
    }
}

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animation::~Animation() { RemoveFromManager(); }

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kDebugOnlyFieldFlag);
    transfer.Transfer(m_Animations, "m_Animations", kDebugOnlyFieldFlag);
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kDebugOnlyFieldFlag);
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        transfer.Transfer(m_CullingType, "m_CullingType");
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Animation)

void Animation::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_CullingType == 2 || m_CullingType == 3)
        m_CullingType = 1;
    // The default clip is one of the clips.
    if (!m_Animation.IsNull() && std::find(m_Animations.begin(), m_Animations.end(), m_Animation) == m_Animations.end())
        m_Animations.push_back(m_Animation);
}

void Animation::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CheckConsistency();
}

bool Animation::Play()
{
    AnimationClip* clip = m_Animation;
    if (!clip)
        return false;
    m_Playing = true;
    m_Time = 0;
    m_StartTime = CurrentTime();
    m_BoundTransforms.clear();
    m_BoundClip = clip->GetInstanceID();
    if (Transform* root = GetGameObjectPtr() ? GetGameObjectPtr()->GetTransform() : nullptr)
    {
        clip->BindTransforms(*root, m_BoundTransforms);
        clip->SampleTransforms(m_BoundTransforms, 0.0f);
    }
    return true;
}

void Animation::Stop()
{
    m_Playing = false;
    m_Time = 0;
}

void Animation::AddToManager()
{
    if (m_InManager)
        return;
    ListFor(m_AnimatePhysics).push_back(this);
    m_InManager = true;
    if (m_PlayAutomatically && !m_Playing)
        Play();
}

void Animation::RemoveFromManager()
{
    if (!m_InManager)
        return;
    for (bool fixed : {false, true})
    {
        std::vector<Animation*>& list = ListFor(fixed);
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_InManager = false;
    m_Playing = false;
}

void Animation::UpdateAnimation(double time)
{
    AnimationClip* clip = m_Animation;
    GameObject* go = GetGameObjectPtr();
    if (!m_Playing || !clip || !go || !go->GetTransform() || !std::isfinite(time))
        return;
    const int32_t wrap = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
    const float length = clip->GetLength();
    const double from = m_Time;
    const double to = std::max(m_Time, time - m_StartTime);
    m_Time = to;
    // A clip changed since Play (or its curves edited) is bound again.
    if (m_BoundClip != clip->GetInstanceID() || m_BoundTransforms.size() != clip->GetTransformCurveCount())
    {
        clip->BindTransforms(*go->GetTransform(), m_BoundTransforms);
        m_BoundClip = clip->GetInstanceID();
    }
    clip->SampleTransforms(m_BoundTransforms, WrapAnimationTime(to, length, wrap));

    // Events in (from, to], loops unwrapped; a clip of length 0 fires each due event once.
    if (clip->GetEvents().empty() || !s_EventSender || !(to > from))
    {
        if (wrap != 2 && wrap != 4 && wrap != 8 && to >= length)
            m_Playing = false;
        return;
    }
    // A copy: a handler may change or destroy the clip.
    const std::vector<AnimationEvent> events = clip->GetEvents();
    const InstanceID self = GetInstanceID();
    const bool loops = wrap == 2 && length > 0;
    const double firstCycle = loops ? std::floor(from / length) : 0.0;
    const double lastCycle = loops ? std::floor(to / length) : 0.0;
    for (double cycle = firstCycle; cycle <= lastCycle; cycle += 1.0)
        for (const AnimationEvent& e : events)
        {
            const double at = cycle * (loops ? length : 0.0f) + e.time;
            if (at > from && at <= to)
            {
                s_EventSender(*go, e);
                // A handler may stop, disable or destroy this component.
                Object* still = FindObjectByInstanceID(self);
                if (still != this || !m_Playing)
                    return;
            }
        }
    if (wrap != 2 && wrap != 4 && wrap != 8 && to >= length)
        m_Playing = false;
}

void UpdateLegacyAnimations(bool fixedStep, double time)
{
    // A copy: a component that leaves during another's update is not updated.
    const std::vector<Animation*> list = ListFor(fixedStep);
    std::vector<InstanceID> ids;
    ids.reserve(list.size());
    for (Animation* a : list)
        ids.push_back(a->GetInstanceID());
    for (InstanceID id : ids)
    {
        Animation* a = dynamic_cast<Animation*>(FindObjectByInstanceID(id));
        std::vector<Animation*>& live = ListFor(fixedStep);
        if (a && std::find(live.begin(), live.end(), a) != live.end())
            a->UpdateAnimation(time);
    }
}

size_t GetLegacyAnimationCount() { return s_FrameList.size() + s_FixedList.size(); }
