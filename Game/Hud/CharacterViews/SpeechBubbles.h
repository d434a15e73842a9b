#pragma once
// Characters in the fight now and then say a short line in a bubble. The presenter (on its
// own canvas) runs a clock; each period it raises the menu-side tick, and every source (on a
// character's view) decides for itself, by its chance and its conditions, whether to speak.
// A line goes to the first free bubble of the presenter's small pool, or is dropped. The
// rolls and the choice of line come from the presenter's own stream, so bubbles never move
// the draws the fight itself makes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class CharacterView;
}

namespace Game::Hud
{
class SpeechBubbleTextEntry : public OrvanEngine::ScriptObject
{
public:
    OrvanEngine::Ref<OrvanEngine::String> key;
    // Localisation keys.
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<OrvanEngine::String>>> texts;
};

// The lines by speaker key; while an override key is set and listed, it speaks for everyone.
class SpeechBubbleTextData : public OrvanEngine::ScriptableObject
{
public:
    static constexpr const char* kResourcePath = "Config/SpeechBubbleTextData";

    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<SpeechBubbleTextEntry>>> overrideEntries;
    OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<SpeechBubbleTextEntry>>> regularEntries;

    // Clears the override key and fills both tables from the lists.
    void Init();
    // A line of the key (index = draw × count, draw in [0, 1)); none when no entry has it.
    std::optional<std::string> GetText(const std::string& key, float draw) const;
    static std::string PickText(const SpeechBubbleTextEntry& entry, float draw);
    void set_OverrideKey(const std::string& key) { m_OverrideKey = key; }
    const std::string& get_OverrideKey() const { return m_OverrideKey; }

private:
    std::map<std::string, OrvanEngine::Ref<SpeechBubbleTextEntry>> m_Override, m_Regular;
    std::string m_OverrideKey;
};

class SpeechBubbleTiming : public OrvanEngine::ScriptObject
{
public:
    float showDuration = 3.0f;
    float interval = 10.0f;
};

class ISpeechBubbleSource
{
public:
    virtual ~ISpeechBubbleSource() = default;
    virtual OrvanEngine::Vector3 get_AnchorPosition() const = 0;
    virtual bool HasAnchor() const = 0;
    virtual bool CanSpeak() const = 0;
    // Who speaks, for the log.
    virtual std::string get_SpeakerName() const = 0;
    // Whose lines it says.
    virtual std::string get_SpeakerKey() const = 0;
};

class ISpeechBubbleView
{
public:
    virtual ~ISpeechBubbleView() = default;
    virtual void Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text, float duration) = 0;
    virtual bool IsAvailable() const = 0;
};

// The clock and the pool's hand-out.
class SpeechBubbleScheduler
{
public:
    // Why the timing cannot run: negative or not a number, or a show longer than the interval; empty when it can.
    static std::string TimingError(float showDuration, float interval);
    // None (the reason in error) for a timing that cannot run.
    static std::unique_ptr<SpeechBubbleScheduler> Create(float showDuration, float interval, std::vector<ISpeechBubbleView*> views, std::string& error);

    // True when the period ended (the clock starts again).
    bool Tick(float delta);
    // The first free view shows the line; false (the line dropped) when none is free.
    bool Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text);
    float get_Interval() const { return m_Interval; }

private:
    SpeechBubbleScheduler(float showDuration, float interval, std::vector<ISpeechBubbleView*> views);
    float m_ShowDuration, m_Interval;
    std::vector<ISpeechBubbleView*> m_Views;
    CountdownTimer m_Clock;
};

// The bubble: a label that stays for the show's length (scaled time), kept over its source's
// anchor while the source can speak, hidden when its time is up or the anchor is gone.
class SpeechBubbleTextView : public OrvanEngine::MonoBehaviour, public ISpeechBubbleView
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> label;
    OrvanEngine::Ref<OrvanEngine::GameObject> body;

    void Awake();
    void LateUpdate();
    void Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text, float duration) override;
    bool IsAvailable() const override { return !m_Showing; }
    void Hide();
    bool get_IsShowing() const { return m_Showing; }
    bool IsShowing(const OrvanEngine::MonoBehaviour* source) const { return m_Showing && m_Source.Get() == source; }
    std::string get_Text() const { return m_Text; }
    float get_TimeLeft() const { return m_Showing ? m_Timer.get_Remaining() : 0.0f; }
    const OrvanEngine::MonoBehaviour* get_Source() const { return m_Source.Get(); }

private:
    void Place(const ISpeechBubbleSource& source);
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> m_Source;
    CountdownTimer m_Timer;
    std::string m_Text;
    bool m_Showing = false;
};

class SpeechBubblePresenter : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabPath = "Prefabs/SpeechBubbles";
    static constexpr const char* kBubblePrefabPath = "Prefabs/SpeechBubble";
    static constexpr const char* kLogPrefix = "Speech bubbles: ";
    static constexpr const char* kFallbackText = "...";

    OrvanEngine::Ref<SpeechBubbleTiming> timing;
    OrvanEngine::Ref<OrvanEngine::GameObject> bubblePrefab;
    OrvanEngine::Ref<SpeechBubbleTextData> textData;
    int32_t poolSize = 1;

    // The canvas from its prefab under the parent, registered for the sources; none (logged) without it.
    static OrvanEngine::Ref<SpeechBubblePresenter> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    static SpeechBubblePresenter* Current();

    void Awake();
    void OnDestroy();
    void Update();

    // A line of the key, or the fallback (with a warning naming the key and the speaker).
    std::string GetText(const std::string& key, const std::string& speaker);
    bool Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text);
    // Hides the source's bubbles: a view going back to its pool takes its line with it.
    void Forget(const OrvanEngine::MonoBehaviour* source);
    // The next draw of the bubbles' own stream, in [0, 1).
    float NextDraw();
    // One line: each bubble's text, speaker, place on the layer and time left.
    void LogBubbles() const;
    // The console word "speech".
    static void RegisterConsoleWord();
    bool get_IsRunning() const { return m_Scheduler != nullptr; }
    const std::vector<OrvanEngine::Ref<SpeechBubbleTextView>>& get_Views() const { return m_Views; }

private:
    std::unique_ptr<SpeechBubbleScheduler> m_Scheduler;
    std::vector<OrvanEngine::Ref<SpeechBubbleTextView>> m_Views;
    uint32_t m_Stream = 0x9e3779b9u;
};

// On a character's view: the point above it where its bubble goes, its lines' key and its chance a tick.
class SpeechBubbleSource : public OrvanEngine::MonoBehaviour, public ISpeechBubbleSource
{
public:
    OrvanEngine::Ref<OrvanEngine::Transform> anchor;
    OrvanEngine::Ref<OrvanEngine::String> speakerKey;
    float chance = 0.0f;

    void Start();
    void OnEnable();
    void OnDisable();
    void OnTick();

    OrvanEngine::Vector3 get_AnchorPosition() const override;
    bool HasAnchor() const override;
    bool CanSpeak() const override;
    std::string get_SpeakerName() const override;
    std::string get_SpeakerKey() const override;

private:
    const CharacterView* View() const;
    OrvanEngine::Ref<OrvanEngine::Renderer> m_Renderer;
    // Looked up when first needed: a character's view joins its model after the model's parts woke.
    mutable OrvanEngine::Ref<CharacterView> m_View;
    mutable bool m_WarnedAnchor = false;
};

void RegisterSpeechBubbleClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
