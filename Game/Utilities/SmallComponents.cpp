/*
 * Implements small behaviours and services that mostly stand alone. The event service makes its
 * relay in Initialize, adds and removes its handlers as a matching pair and drops its references
 * in Shutdown. Reward views take their text from one replaceable function shared by the program.
 * The badge and review calls look up native functions by name and do nothing where none is found.
 */
#include "Game/Utilities/SmallComponents.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Gizmos.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

OrvanEngine::Bounds BoxArea::GetWorldBounds() const
{
    Ref<OrvanEngine::Transform> t = get_transform();
    // Half the scale gives the half extents of a unit cube. TransformDirection only rotates, so
    // the scale has to be in the corners already.
    const Vector3 h = t->get_lossyScale() * 0.5f;
    Vector3 mn, mx;
    for (int i = 0; i < 8; ++i)
    {
        // The three bits of i pick the signs: 5 gives +x, -y, +z.
        const Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        const Vector3 w = t->TransformDirection(corner);
        mn = i == 0 ? w : Vector3::Min(mn, w);
        mx = i == 0 ? w : Vector3::Max(mx, w);
    }
    // The corners were offsets from the centre, so the position comes in only here. Scale (2, 1,
    // 2) turned 45 degrees about y gives a size of about (2.83, 1, 2.83).
    return OrvanEngine::Bounds(t->get_position(), mx - mn);
}

void BoxArea::DrawGizmo()
{
    OrvanEngine::Gizmos::set_matrix(get_transform()->get_localToWorldMatrix());
    OrvanEngine::Gizmos::DrawWireCube(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
}

std::optional<KindValueCatalog::Entry> KindValueCatalog::Find(int32_t kind) const
{
    // If a kind occurs twice, the first entry wins.
    for (const Entry& e : Deref(entries))
        if (e.kind == kind)
            return e;
    OrvanEngine::Debug::LogError(ReplaceAll(kMissingFormat, "{0}", ToText(kind)));
    return std::nullopt;
}

void SelfDestroyer::DestroySelf() { OrvanEngine::Object::Destroy(get_gameObject()); }

void ChildOffsetPlacer::Apply()
{
    if (applied)
        return;
    Ref<OrvanEngine::Transform> child = get_transform()->Find(get_gameObject()->get_name()->ToUTF8() + kChildSuffix);
    Ref<OrvanEngine::RectTransform> rect = Deref(child).get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    Deref(rect).set_anchoredPosition(rect->get_anchoredPosition() + offset);
    // Set last: a missing child or rectangle stops the method earlier, so a later call tries
    // again, while a call after success cannot add the offset twice.
    applied = true;
}

void MotionFacing::Start() { lastPosition = get_transform()->get_position(); }

void MotionFacing::Update()
{
    const Vector3 current = get_transform()->get_position();
    const Vector3 direction = (lastPosition - current).get_normalized();
    if (direction != Vector3::get_zero())
    {
        get_transform()->set_forward(direction);
        // Moves on only when there was a direction, so steps too small to give one add up until
        // they do.
        lastPosition = current;
    }
}

OrvanEngine::Enumerator EventSinkService::Initialize()
{
    m_Relay = GameObjectUtil::CreatePersistentChild<EventSinkRelay>(get_CachedTransform());
    co_return;
}

void EventSinkService::Shutdown()
{
    m_Source = nullptr;
    m_Relay = nullptr;
}

void EventSinkService::Subscribe()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const Ref<EventSinkService> self(this);
    events.add_DamageDealt(GameEvent016Handler::Bind<&EventSinkService::OnDamageDealt>(self));
    events.add_CharacterHealed(GameEvent023Handler::Bind<&EventSinkService::OnCharacterHealed>(self));
    events.add_AttackFinished(GameEvent021Handler::Bind<&EventSinkService::OnAttackFinished>(self));
}

// Each removal must name the same event, method and object as its addition in Subscribe.
void EventSinkService::Unsubscribe()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const Ref<EventSinkService> self(this);
    events.remove_DamageDealt(GameEvent016Handler::Bind<&EventSinkService::OnDamageDealt>(self));
    events.remove_CharacterHealed(GameEvent023Handler::Bind<&EventSinkService::OnCharacterHealed>(self));
    events.remove_AttackFinished(GameEvent021Handler::Bind<&EventSinkService::OnAttackFinished>(self));
}

std::function<std::string(const Item&)>& RewardPreview::ItemText()
{
    // Assigning through the returned reference changes the text for every user. An empty function
    // must not be stored, since calling it throws. The object is never freed, so it stays usable
    // while statics are destroyed.
    static auto* text = new std::function<std::string(const Item&)>([](const Item& item) { return item.Name; });
    return *text;
}

std::string RewardPreview::GetItemText(const Item* item) { return ItemText()(Deref(item)); }

void RewardItemView::Show(const Item* item)
{
    const SpriteRef ref{SpriteRef::kMainSheet, Deref(item).get_SpriteName()};
    Deref(icon).set_sprite(Deref(PresentationSeams::Sprites()).GetLoadedSpriteByRef(ref));
    Deref(label).set_text(TextUtils::ToUpper(RewardPreview::GetItemText(item)));
}

namespace
{
template <class F>
F* GameNativeCall(const char* name)
{
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall(name);
    // Calling a function through the wrong type is undefined behaviour, so a signature mismatch
    // counts as not found.
    if (!entry || entry->type != OrvanEngine::GetInternalCallTypeTag<F>())
        return nullptr;
    return reinterpret_cast<F*>(entry->function);
}
} // namespace

void AppIconBadge::SetNumber(int32_t number)
{
    if (auto* set = GameNativeCall<void(int32_t)>(kSetNumberCall))
        set(number);
}

void StoreReview::Request()
{
    if (auto* request = GameNativeCall<void()>(kRequestCall))
        request();
}

bool StoreReview::IsSupported()
{
    // The answer is false both when no such function is found and when it reports false.
    auto* available = GameNativeCall<bool()>(kAvailableCall);
    return available && available();
}

double CountScaledValue::Get() const
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // Base 10, step 5 and count 3 give 25. The step is cast before the multiplication, so the
    // product is computed in double.
    return static_cast<double>(balance.CountBaseValue) + static_cast<double>(balance.CountStepValue) * count;
}
} // namespace Game
