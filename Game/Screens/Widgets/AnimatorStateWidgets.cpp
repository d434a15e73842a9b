/*
 * Lets animator states act on the model of an owner handed over through Initialise. The shared
 * base keeps that owner and casts it to IStateOwner at each use. The layer swap collects renderers
 * once, saves their layers on entry and puts them back on exit. The curve move fixes a start and
 * an offset on entry, then places the model root from them at every update.
 */
#include "Game/Screens/Widgets/AnimatorStateWidgets.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/LayerMask.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// With a start of (1, 0, 2) and an Offset of (0, 0, 3) the target is (1, 0, 5). Derived providers
// can override this.
Vector3 MoveTargetProvider::GetTargetPosition(Vector3 start) { return Vector3(start.x + Offset.x, start.y + Offset.y, start.z + Offset.z); }

void OwnedStateBehaviour::Own(Ref<OrvanEngine::MonoBehaviour> owner, bool disabled)
{
    m_Owner = std::move(owner);
    m_Disabled = disabled;
}

// Null also when the behaviour does not implement IStateOwner, so callers have one case to check.
IStateOwner* OwnedStateBehaviour::Owner() const { return m_Owner ? dynamic_cast<IStateOwner*>(m_Owner.Get()) : nullptr; }

void StateLayerSwap::Initialise(Ref<OrvanEngine::MonoBehaviour> owner, bool disabled)
{
    Own(std::move(owner), disabled);
    m_Targets.clear();
    IStateOwner* o = Owner();
    const Ref<OrvanEngine::Transform> root = o ? o->get_ModelRoot() : nullptr;
    if (!root)
        return;
    // Collected once: renderers added under the root later are not swapped until Initialise runs
    // again.
    for (const Ref<OrvanEngine::Renderer>& r : root->GetComponentsInChildren<OrvanEngine::Renderer>())
        m_Targets.push_back(r);
}

// An entry whose normalized time is already past 1 swaps nothing; exactly 1 still does.
void StateLayerSwap::OnStateEnter(Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    // Inert until an owner initialised it.
    if (m_Disabled || !Owner() || state.get_normalizedTime() > 1.0f)
        return;
    const std::string name = LayerName ? LayerName->ToUTF8() : std::string();
    const int32_t layer = OrvanEngine::LayerMask::NameToLayer(name);
    // No such layer: the renderers stay where they are (layer -1 would hide them from every camera).
    if (layer < 0)
    {
        LogWarning("State layer swap: no layer '" + name + "'; the renderers keep theirs");
        return;
    }
    // Sized like the targets, so index i means the same renderer in both lists when the exit
    // restores them.
    m_Saved.assign(m_Targets.size(), 0);
    for (size_t i = 0; i < m_Targets.size(); ++i)
    {
        // A target destroyed since initialisation is skipped; its slot keeps the order.
        if (!m_Targets[i])
            continue;
        const Ref<OrvanEngine::GameObject> go = m_Targets[i]->get_gameObject();
        m_Saved[i] = go->get_layer();
        go->set_layer(layer);
    }
    m_Swapped = true;
}

void StateLayerSwap::OnStateExit(Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t)
{
    // An entry that swapped nothing, such as one with an unknown layer name, leaves nothing to
    // restore.
    if (m_Disabled || !m_Swapped)
        return;
    for (size_t i = 0; i < m_Targets.size() && i < m_Saved.size(); ++i)
        if (m_Targets[i])
            m_Targets[i]->get_gameObject()->set_layer(m_Saved[i]);
    m_Swapped = false;
}

void StateMoveAlongCurve::Initialise(Ref<OrvanEngine::MonoBehaviour> owner, bool disabled)
{
    Own(std::move(owner), disabled);
    IStateOwner* o = Owner();
    const Ref<OrvanEngine::Component> body = o ? o->get_Body() : nullptr;
    m_Provider = body ? body->GetComponent<MoveTargetProvider>() : nullptr;
    // Raised even when `disabled` is true, so the body needs a provider in either case.
    if (!m_Provider)
        ThrowArgument("No move target provider on the body " + (body ? body->get_gameObject()->get_name()->ToUTF8() : std::string("(none)")));
}

void StateMoveAlongCurve::OnStateEnter(Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo, int32_t)
{
    IStateOwner* o = Owner();
    const Ref<OrvanEngine::Transform> root = o ? o->get_ModelRoot() : nullptr;
    if (m_Disabled || !root || !m_Provider)
        return;
    m_Start = root->get_position();
    const Vector3 target = m_Provider->GetTargetPosition(m_Start);
    // Fixed for the whole state: a target that moves after the entry is not followed.
    m_Offset = Vector3(target.x - m_Start.x, target.y - m_Start.y, target.z - m_Start.z);
}

void StateMoveAlongCurve::OnStateUpdate(Ref<OrvanEngine::Animator>, OrvanEngine::AnimatorStateInfo state, int32_t)
{
    IStateOwner* o = Owner();
    const Ref<OrvanEngine::Transform> root = o ? o->get_ModelRoot() : nullptr;
    if (m_Disabled || !root)
        return;
    // Without a curve this is 0 and the root is held at its start. With a start x of 2, a target x
    // of 6 and a curve value of 0.5, x becomes 2 + 4 * 0.5 = 4.
    const float k = Curve ? Curve->Evaluate(state.get_normalizedTime()) : 0.0f;
    // From the start every update, so the motion never accumulates.
    root->set_position(Vector3(m_Start.x + m_Offset.x * k, m_Start.y + m_Offset.y * k, m_Start.z + m_Offset.z * k));
}
} // namespace Game
