#pragma once
// One instance of every content by its content id, made when first asked for:
// hosting windows take the instance, parent it under themselves and activate it;
// the directory keeps it, so one object moves from host to host. And the image fader every screen uses
// for dims and highlights: eased alpha fades in unscaled time.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
class MenuDirectory : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kContentPathPrefix = "Menus/Content";

    // Engine message: the contents of the id table known, each loaded at its first GetPrefab.
    void Start() { RegisterContents(); }
    void RegisterContents();
    // Every known content not loaded yet, loaded now, in registration order (tests, checks).
    void LoadAllContents();
    // The content's object (loaded now when this is the first ask); none, with a warning
    // naming the id, for an id without one.
    OrvanEngine::Ref<OrvanEngine::GameObject> GetPrefab(int32_t id);
    bool HasContent(int32_t id) const;
    bool IsContentLoaded(int32_t id) const { return m_Contents.ContainsKey(id); }
    // Instantiates the content prefab of the id (named by the id, under the
    // directory, inactive); none, with a warning, when there is no such prefab.
    OrvanEngine::Ref<OrvanEngine::GameObject> LoadContent(int32_t id);
    // A content made elsewhere (a test's), under the id.
    void AddContent(int32_t id, const OrvanEngine::Ref<OrvanEngine::GameObject>& content);
    // The contents loaded so far.
    const OrderedDict<int32_t, OrvanEngine::Ref<OrvanEngine::GameObject>>& get_Contents() const { return m_Contents; }

private:
    // The content of a known id: its prefab, else the builder's, else its placeholder.
    void Load(int32_t id);
    // Known ids not loaded yet, in registration order.
    std::vector<int32_t> m_Unloaded;
    OrderedDict<int32_t, OrvanEngine::Ref<OrvanEngine::GameObject>> m_Contents;
    bool m_Registered = false;
};

// What generic code sees of the directory (MenuServices).
class MenuDirectoryService final : public IMenuDirectory
{
public:
    explicit MenuDirectoryService(OrvanEngine::Ref<MenuDirectory> directory) : m_Directory(std::move(directory)) {}
    bool IsAlive() const override { return bool(m_Directory); }
    OrvanEngine::Ref<OrvanEngine::GameObject> GetPrefab(int32_t id) override { return m_Directory ? m_Directory->GetPrefab(id) : nullptr; }

private:
    OrvanEngine::Ref<MenuDirectory> m_Directory;
};

class MenuImageFader : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> Graphic;

    // Fades to alpha 0, or to the target, with the easing curve over the duration
    // (unscaled seconds). A running fade is not stopped: the last one started keeps the handle.
    void FadeOut(int32_t curve, float duration) { FadeTo(curve, duration, 0.0f); }
    void FadeTo(int32_t curve, float duration, float alpha);
    bool get_IsFading() const { return !m_FadeRoutine.IsNullReference(); }
    // A fade under way stops where it stands.
    void Stop();
    // The share of its fade the alpha last written stands for (1 once a fade ended).
    float get_AppliedProgress() const { return m_AppliedProgress; }
    void SetHidden(bool hidden, bool unused = false);

private:
    OrvanEngine::Enumerator FadeRoutine(int32_t curve, float duration, float target);
    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_FadeRoutine;
    float m_AppliedProgress = 1.0f;
};
} // namespace Game
