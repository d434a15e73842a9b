/*
 * Plays short reward bursts and keeps finished ones for reuse. PlayAt takes a waiting burst of the
 * wanted effect or loads its prefab, and Play moves it into the root canvas over the target,
 * switches it on and starts it through Begin. Update then turns elapsed time into a share of the
 * lifetime and hands that to Pose, until Finish restores the resting look and stores or destroys
 * the object. The waiting list and the playing count are shared by all instances, so Begin, Finish
 * and OnDisable must keep the count in step with m_Playing.
 */
#include "Game/Rewards/RewardBurst.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Kept for the run; the engine objects in it are looked at before each use.
std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>& Waiting()
{
    // Allocated once and not deleted, so no engine reference in it is released during static
    // destruction at exit.
    static auto* waiting = new std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>();
    return *waiting;
}

// Raised in Begin and lowered in Finish or OnDisable. Each of these goes by m_Playing, so one run
// counts once.
int32_t& Playing()
{
    static int32_t playing = 0;
    return playing;
}

// Walks from the back, so erasing an entry leaves the indexes still to visit valid, and the burst
// that finished last is taken first. Entries whose object or component is gone are dropped on the
// way. A returned burst is off the list and can't be handed out twice.
OrvanEngine::Ref<RewardBurst> TakeWaiting(int32_t effect)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>& waiting = Waiting();
    for (size_t i = waiting.size(); i-- > 0;)
    {
        // A copy, not a reference into the vector: the erase below would pull the entry away.
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = waiting[i];
        const OrvanEngine::Ref<RewardBurst> burst = go ? go->GetComponent<RewardBurst>() : OrvanEngine::Ref<RewardBurst>();
        if (!burst)
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        else if (burst->Effect == effect)
        {
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
            return burst;
        }
    }
    return nullptr;
}

// Out of the middle; a spark placed on it goes up.
Vector2 DirectionOf(Vector2 place)
{
    const float length = std::sqrt(place.x * place.x + place.y * place.y);
    // (3, 4) has length 5 and gives (0.6, 0.8). A NaN length fails the first comparison and an
    // infinite one the second, so both go up as well.
    return length > 1e-4f && std::isfinite(length) ? Vector2(place.x / length, place.y / length) : Vector2(0, 1);
}

// Fast at first, slow at the end: 0.5 gives 0.75, while 0 and 1 stay as they are.
float EaseOut(float k) { return 1 - (1 - k) * (1 - k); }
} // namespace

int32_t RewardBurst::get_PlayingCount() { return Playing(); }

int32_t RewardBurst::get_WaitingCount()
{
    // Counts living objects without pruning the list, so its size may be larger than this number.
    int32_t n = 0;
    for (const OrvanEngine::Ref<OrvanEngine::GameObject>& go : Waiting())
        n += go ? 1 : 0;
    return n;
}

namespace
{
OrvanEngine::Ref<OrvanEngine::Canvas> RootCanvasOver(const OrvanEngine::Ref<OrvanEngine::Transform>& at)
{
    const OrvanEngine::Ref<OrvanEngine::Canvas> near = at ? at->GetComponentInParent<OrvanEngine::Canvas>() : OrvanEngine::Ref<OrvanEngine::Canvas>();
    return near ? near->get_rootCanvas() : OrvanEngine::Ref<OrvanEngine::Canvas>();
}
} // namespace

const char* RewardBurst::PrefabPathOf(int32_t effect)
{
    return effect == 62 ? kCategoryTwoPrefabPath : effect == 63 ? kOverlayPrefabPath : kPrefabPath;
}

OrvanEngine::Ref<RewardBurst> RewardBurst::PlayAt(const OrvanEngine::Ref<OrvanEngine::Transform>& at, const std::string& what, int32_t effect)
{
    // Asked before a burst is taken or loaded, so a target without a canvas costs the waiting list
    // nothing.
    if (!RootCanvasOver(at))
    {
        LogWarning(std::string(kLogPrefix) + "no canvas over " + what + ": no burst");
        return nullptr;
    }
    const char* path = PrefabPathOf(effect);
    OrvanEngine::Ref<RewardBurst> burst = TakeWaiting(effect);
    if (!burst)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go =
            ResourceUtil::Exists(path) ? ResourceUtil::LoadCopy<OrvanEngine::GameObject>(path) : OrvanEngine::Ref<OrvanEngine::GameObject>();
        burst = go ? go->GetComponent<RewardBurst>() : OrvanEngine::Ref<RewardBurst>();
        if (!burst)
        {
            // The copy is already in the scene, so one without the component has to be destroyed
            // here.
            if (go)
                OrvanEngine::Object::Destroy(go);
            LogWarning(std::string(kLogPrefix) + "no burst prefab at " + path);
            return nullptr;
        }
        // Waiting bursts are found again by the effect they play.
        burst->Effect = effect;
    }
    return burst->Play(at, what) ? burst : OrvanEngine::Ref<RewardBurst>();
}

bool RewardBurst::Play(const OrvanEngine::Ref<OrvanEngine::Transform>& at, const std::string& what)
{
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = RootCanvasOver(at);
    if (!canvas)
        return false;
    const OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform();
    // Last in the root canvas: over the window's backdrop, its cells and its chest.
    t->SetParent(canvas->get_transform(), false);
    t->SetAsLastSibling();
    // Scale and rotation are set anew because the burst may come from another parent, the
    // persistent root or the canvas of an earlier run.
    t->set_localScale(Vector3(1, 1, 1));
    t->set_localRotation(OrvanEngine::Quaternion::get_identity());
    const Vector3 p = at->get_position();
    t->set_position(p);
    // Finish left a reused burst switched off, and Update needs an active object to advance it.
    get_gameObject()->SetActive(true);
    Begin();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera =
        canvas->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay ? canvas->get_worldCamera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    const Vector2 screen = OrvanEngine::RectTransformUtility::WorldToScreenPoint(camera, p);
    char text[96];
    // snprintf cuts the text at the buffer's size, so huge coordinates shorten the log line and do
    // no more.
    std::snprintf(text, sizeof text, ", screen point (%.1f, %.1f), scale %.4f", static_cast<double>(screen.x), static_cast<double>(screen.y),
                  static_cast<double>(canvas->get_transform()->get_lossyScale().x));
    Log(std::string(kLogPrefix) + "burst " + std::to_string(Effect) + " at " + what + text);
    return true;
}

// Reads the resting places, sizes and alphas once, before the first Pose changes them. Reading
// again in mid-run would take moved sparks and faded colours for the resting state.
void RewardBurst::Collect()
{
    if (m_Collected)
        return;
    m_Collected = true;
    if (Flash)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> r = Flash->get_rectTransform())
        {
            m_FlashSize = r->get_sizeDelta();
            m_FlashAlpha = Flash->get_color().a;
        }
    const OrvanEngine::Ref<OrvanEngine::Transform> self = get_transform();
    for (int32_t i = 0; i < self->get_childCount(); ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> child = self->GetChild(i);
        const OrvanEngine::Ref<OrvanEngine::UI::Image> image = child ? child->GetComponent<OrvanEngine::UI::Image>() : OrvanEngine::Ref<OrvanEngine::UI::Image>();
        // The flash has its own growth and fade in Pose; listed as a spark it would be moved and
        // shrunk too.
        if (!image || image == Flash)
            continue;
        Spark spark;
        spark.transform = child.As<OrvanEngine::RectTransform>();
        spark.image = image;
        spark.place = spark.transform ? spark.transform->get_anchoredPosition() : Vector2(0, 0);
        spark.direction = DirectionOf(spark.place);
        spark.alpha = image->get_color().a;
        m_Sparks.push_back(spark);
    }
}

void RewardBurst::Begin()
{
    Collect();
    // A burst begun again while it plays starts over from zero but is already counted.
    if (!m_Playing)
        ++Playing();
    m_Playing = true;
    m_Elapsed = 0;
    Pose(0);
}

// Works from the stored resting values, not from the last frame, so calls don't add up and Pose(0)
// brings the resting look back. With k at 0.5 and a Reach of 110, sparks are 82.5 out at scale
// 0.75 and half their alpha; the flash is 1.375 times its size at a quarter of its alpha.
void RewardBurst::Pose(float k)
{
    const float travel = Reach * EaseOut(k), fade = 1 - k;
    for (Spark& spark : m_Sparks)
    {
        if (spark.transform)
        {
            spark.transform->set_anchoredPosition(Vector2(spark.place.x + spark.direction.x * travel, spark.place.y + spark.direction.y * travel));
            const float shrink = 1 - 0.5f * k;
            spark.transform->set_localScale(Vector3(shrink, shrink, 1));
        }
        if (spark.image)
        {
            OrvanEngine::Color c = spark.image->get_color();
            c.a = spark.alpha * fade;
            spark.image->set_color(c);
        }
    }
    if (Flash)
    {
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> r = Flash->get_rectTransform())
        {
            const float grow = 1 + (kFlashGrowth - 1) * EaseOut(k);
            r->set_sizeDelta(Vector2(m_FlashSize.x * grow, m_FlashSize.y * grow));
        }
        OrvanEngine::Color c = Flash->get_color();
        c.a = m_FlashAlpha * fade * fade;
        Flash->set_color(c);
    }
}

void RewardBurst::Update()
{
    if (!m_Playing)
        return;
    m_Elapsed += ScreenFrameTime();
    // A zero, negative or non-finite lifetime becomes 0 and ends the burst on its first update,
    // before the division below. With 0.4, an elapsed 0.1 gives k = 0.25.
    const float life = Lifetime > 0 && std::isfinite(Lifetime) ? Lifetime : 0.0f;
    if (!(m_Elapsed < life))
    {
        Finish();
        return;
    }
    Pose(m_Elapsed / life);
}

void RewardBurst::Finish()
{
    // Cleared before the object is switched off: that triggers OnDisable, which would otherwise
    // lower the count a second time and destroy the burst.
    m_Playing = false;
    --Playing();
    Pose(0);
    OrvanEngine::Ref<OrvanEngine::GameObject> go = get_gameObject();
    go->SetActive(false);
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>>& waiting = Waiting();
    // Dead entries go first so they don't use up the kept places. With six living ones waiting,
    // this burst is destroyed.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [](const OrvanEngine::Ref<OrvanEngine::GameObject>& g) { return !g; }), waiting.end());
    const OrvanEngine::Ref<OrvanEngine::Transform> root = Core::ServiceRegistry::get_PersistentRoot();
    if (!root || waiting.size() >= kKept)
    {
        OrvanEngine::Object::Destroy(go);
        return;
    }
    // Out of the window: the window may go, a waiting burst stays.
    get_transform()->SetParent(root, false);
    waiting.push_back(go);
}

void RewardBurst::OnDisable()
{
    if (!m_Playing)
        return;
    // Its canvas was hidden or is going: the burst goes too, never to be handed out again.
    m_Playing = false;
    // Finish won't run for this burst any more, so the count has to fall here.
    --Playing();
    OrvanEngine::Object::Destroy(get_gameObject());
}
} // namespace Game
