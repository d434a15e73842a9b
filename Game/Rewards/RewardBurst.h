#pragma once
// The burst a reward plays where it is revealed: a chest opening, a cell turned into what it
// pays, a card picked or taken (effect 61); an opened reward of a category-2 type (62) or a
// chest opening animated under its overlay (63) has a look of its own, a prefab of its own. The windows' canvases draw over every camera, so
// the burst is no scene particle: it is a small prefab of images drawn last in the root canvas
// of what it bursts at, a flash that grows and fades and sparks that leave it along the
// directions their places give, all inside the prefab's box. An instance lives Lifetime
// seconds of unscaled time. One whose canvas is hidden or goes while it plays goes with it;
// a finished one waits, switched off under the persistent root, for the next burst.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
class RewardBurst : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kEffect = 61;
    static constexpr const char* kPrefabPath = "Ui/RewardBurst";
    static constexpr const char* kCategoryTwoPrefabPath = "Ui/RewardBurst62";
    static constexpr const char* kOverlayPrefabPath = "Ui/RewardBurst63";
    static constexpr const char* kLogPrefix = "Rewards: ";
    // How many finished bursts wait for the next one; more are destroyed.
    static constexpr size_t kKept = 6;
    // The flash grows from its own size to this much of it.
    static constexpr float kFlashGrowth = 1.5f;

    // The effect it plays (61, 62 or 63), as its prefab says.
    int32_t Effect = kEffect;
    float Lifetime = 0.4f;
    // How far each spark travels from its place, away from the burst's middle.
    float Reach = 110.0f;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Flash;

    // A burst at the transform's world position in its root canvas, told in the log with what
    // it bursts at and the screen point; none (and a warning) without a canvas over it or the prefab.
    static OrvanEngine::Ref<RewardBurst> PlayAt(const OrvanEngine::Ref<OrvanEngine::Transform>& at, const std::string& what, int32_t effect = kEffect);
    // The prefab of an effect; an effect without one plays 61's.
    static const char* PrefabPathOf(int32_t effect);
    // The bursts playing now and those waiting.
    static int32_t get_PlayingCount();
    static int32_t get_WaitingCount();
    // This burst at the transform (it goes to the root canvas over it); false without a canvas.
    bool Play(const OrvanEngine::Ref<OrvanEngine::Transform>& at, const std::string& what);

    void Update();
    void OnDisable();
    bool get_IsPlaying() const { return m_Playing; }

private:
    struct Spark
    {
        OrvanEngine::Ref<OrvanEngine::RectTransform> transform;
        OrvanEngine::Ref<OrvanEngine::UI::Image> image;
        OrvanEngine::Vector2 place;
        OrvanEngine::Vector2 direction;
        float alpha = 1;
    };
    void Collect();
    void Begin();
    void Pose(float k);
    void Finish();

    std::vector<Spark> m_Sparks;
    OrvanEngine::Vector2 m_FlashSize{0, 0};
    float m_FlashAlpha = 1;
    bool m_Collected = false;
    bool m_Playing = false;
    float m_Elapsed = 0;
};
} // namespace Game
