/*
 * Lets characters say short lines in a small pool of bubbles. The presenter builds the pool and a
 * scheduler in Awake; each time the scheduler's interval runs out, Update raises the label event,
 * and every subscribed source draws against its chance, checks that it may speak, picks a line and
 * asks for a free bubble. A shown bubble follows its source in LateUpdate until its time ends or
 * the source is lost. Sources find the presenter through the UI service registry, and all random
 * draws come from the presenter's one stream, so the order and number of draws shape the outcome.
 */
#include "Game/Hud/CharacterViews/SpeechBubbles.h"

#include <cmath>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace
{
// A null script string reads as empty text, so an entry without a key is stored and found under
// the empty key.
std::string SpeechKeyText(const OrvanEngine::Ref<OrvanEngine::String>& s) { return s == nullptr ? std::string() : s->ToUTF8(); }

// In the scene camera's picture by its pose alone: the renderer's own "seen" flag is set only in
// frames that are drawn, and whether a frame is drawn must not change what the game does.
bool InSceneCameraView(OrvanEngine::Vector3 point)
{
    const SceneViewManager* manager = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> scene = manager ? manager->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = scene != nullptr ? scene->get_Camera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    if (camera == nullptr || !camera->get_enabled())
        return false;
    const OrvanEngine::Vector3 v = camera->WorldToViewportPoint(point);
    // A point behind the camera can still project into the 0 to 1 square, so depth is tested as
    // well. (0.5, 0.5, 8) is in view; (0.5, 0.5, -8) and (1.2, 0.5, 8) are not.
    return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

void FillSpeechTable(std::map<std::string, OrvanEngine::Ref<SpeechBubbleTextEntry>>& table,
                     const OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::Ref<SpeechBubbleTextEntry>>>& entries)
{
    // Cleared first, so filling again leaves nothing from the earlier entries. Null entries are
    // skipped, and of two entries with the same key the later one wins.
    table.clear();
    if (entries == nullptr)
        return;
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (const OrvanEngine::Ref<SpeechBubbleTextEntry> e = (*entries)[i]; e != nullptr)
            table[SpeechKeyText(e->key)] = e;
}
} // namespace

namespace speech_bubble_detail
{
// Takes no notice of its words; it writes the state of the pool to the log, or says that no
// presenter is registered.
class LogSpeechCommand final : public IGameOperation
{
public:
    explicit LogSpeechCommand(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override
    {
        // The lambda captures nothing on purpose of lifetime: the closure dies at the end of this
        // return statement, while the coroutine's frame may live on, so a captured value would
        // dangle.
        return []() -> OrvanEngine::Enumerator {
            if (const SpeechBubblePresenter* presenter = SpeechBubblePresenter::Current())
                presenter->LogBubbles();
            else
                Log(std::string(SpeechBubblePresenter::kLogPrefix) + "no speech bubbles");
            co_return;
        }();
    }
};
} // namespace speech_bubble_detail

// Has to run before GetText, which reads only the two tables filled here. It also drops any
// override key, so lookups start with the regular entries.
void SpeechBubbleTextData::Init()
{
    m_OverrideKey.clear();
    FillSpeechTable(m_Override, overrideEntries);
    FillSpeechTable(m_Regular, regularEntries);
}

std::string SpeechBubbleTextData::PickText(const SpeechBubbleTextEntry& entry, float draw)
{
    const int32_t count = entry.texts == nullptr ? 0 : entry.texts->Count();
    if (count <= 0)
        return std::string();
    // Holds the draw below 1 so that the index stays inside the list, and turns NaN or infinity
    // into 0. With 3 texts, a draw of 0.5 gives 1.5 and index 1, and a draw of 1 gives 2.99997 and
    // index 2.
    const float d = std::isfinite(draw) ? std::fmin(std::fmax(draw, 0.0f), 0.99999f) : 0.0f;
    const int32_t index = std::min(count - 1, static_cast<int32_t>(d * static_cast<float>(count)));
    return LocalizedText::Get(SpeechKeyText((*entry.texts)[index]));
}

std::optional<std::string> SpeechBubbleTextData::GetText(const std::string& key, float draw) const
{
    // An override entry answers for every key, whatever the speaker asked for. If the override key
    // has no entry, the regular table is used; if its entry has no texts, the result is empty text
    // and the regular table is not tried.
    if (!m_OverrideKey.empty())
        if (const auto it = m_Override.find(m_OverrideKey); it != m_Override.end() && it->second != nullptr)
            return PickText(*it->second, draw);
    if (const auto it = m_Regular.find(key); it != m_Regular.end() && it->second != nullptr)
        return PickText(*it->second, draw);
    // No entry at all is nullopt, unlike an entry without texts, which gives an empty string.
    return std::nullopt;
}

std::string SpeechBubbleScheduler::TimingError(float showDuration, float interval)
{
    char text[160];
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(showDuration >= 0.0f) || !std::isfinite(showDuration))
    {
        std::snprintf(text, sizeof(text), "the show duration %g is not 0 or more", static_cast<double>(showDuration));
        return text;
    }
    if (!(interval >= 0.0f) || !std::isfinite(interval))
    {
        std::snprintf(text, sizeof(text), "the interval %g is not 0 or more", static_cast<double>(interval));
        return text;
    }
    // Equal times pass: 5 and 5 is accepted, 6 and 5 is refused. A bubble's show time thus never
    // exceeds the wait between two rounds of speech.
    if (showDuration > interval)
    {
        std::snprintf(text, sizeof(text), "the show duration %g is longer than the interval %g", static_cast<double>(showDuration), static_cast<double>(interval));
        return text;
    }
    return std::string();
}

// The only way here to get a scheduler with checked times: on failure the result is null and error
// holds the reason, on success error is empty.
std::unique_ptr<SpeechBubbleScheduler> SpeechBubbleScheduler::Create(float showDuration, float interval, std::vector<ISpeechBubbleView*> views, std::string& error)
{
    error = TimingError(showDuration, interval);
    if (!error.empty())
        return nullptr;
    return std::unique_ptr<SpeechBubbleScheduler>(new SpeechBubbleScheduler(showDuration, interval, std::move(views)));
}

// The clock starts with a full interval, so the first round of speech comes after one wait and not
// at once.
SpeechBubbleScheduler::SpeechBubbleScheduler(float showDuration, float interval, std::vector<ISpeechBubbleView*> views)
    : m_ShowDuration(showDuration), m_Interval(interval), m_Views(std::move(views)), m_Clock(interval)
{
}

bool SpeechBubbleScheduler::Tick(float delta)
{
    if (!m_Clock.Tick(delta))
        return false;
    m_Clock.Restart(m_Interval);
    return true;
}

bool SpeechBubbleScheduler::Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text)
{
    // The first free view in pool order takes the line. Nothing is queued: with all views busy the
    // result is false and the caller decides what to do with the line.
    for (ISpeechBubbleView* view : m_Views)
        if (view && view->IsAvailable())
        {
            view->Show(source, text, m_ShowDuration);
            return true;
        }
    return false;
}

// Puts the body out of sight whatever state the prefab was saved in.
void SpeechBubbleTextView::Awake() { Hide(); }

void SpeechBubbleTextView::Hide()
{
    m_Showing = false;
    // Lets go of the source, so a free bubble neither holds on to its last speaker nor counts as
    // showing for it.
    m_Source = nullptr;
    if (body != nullptr)
        body->SetActive(false);
}

void SpeechBubbleTextView::Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text, float duration)
{
    m_Source = source;
    m_Text = text;
    m_Showing = true;
    m_Timer.Restart(duration);
    if (label != nullptr)
        label->set_text(OrvanEngine::String::New(text));
    if (body != nullptr)
        body->SetActive(true);
    // Placed at once, so the bubble does not wait at the last speaker's spot for the next
    // LateUpdate. CanSpeak is not asked here.
    if (const auto* s = dynamic_cast<const ISpeechBubbleSource*>(m_Source.Get()))
        Place(*s);
}

// Goes from the anchor's world position to screen pixels and from there to the parent rectangle's
// local space, which is the space localPosition is set in. Whenever a step fails, the bubble keeps
// the position it had.
void SpeechBubbleTextView::Place(const ISpeechBubbleSource& source)
{
    const SceneViewManager* manager = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> scene = manager ? manager->get_SceneCamera() : OrvanEngine::Ref<SceneCamera>();
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = scene != nullptr ? scene->get_Camera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    const OrvanEngine::Ref<OrvanEngine::RectTransform> parent = get_transform()->get_parent().As<OrvanEngine::RectTransform>();
    if (camera == nullptr || parent == nullptr)
        return;
    const OrvanEngine::Vector3 screen = camera->WorldToScreenPoint(source.get_AnchorPosition());
    OrvanEngine::Vector2 local;
    // The negated depth test turns away points behind the camera and NaN alike, before they can
    // reach the transform.
    if (!(screen.z > 0.0f) || !std::isfinite(screen.x) || !std::isfinite(screen.y) ||
        !OrvanEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, OrvanEngine::Vector2(screen.x, screen.y), nullptr, local))
        return;
    get_transform()->set_localPosition(OrvanEngine::Vector3(local.x, local.y, 0.0f));
}

void SpeechBubbleTextView::LateUpdate()
{
    if (!m_Showing)
        return;
    const auto* source = dynamic_cast<const ISpeechBubbleSource*>(m_Source.Get());
    // A source whose view went (recycled, destroyed) takes its bubble with it.
    if (m_Source == nullptr || !source || !source->HasAnchor() || m_Timer.Tick(OrvanEngine::Time::get_deltaTime()))
    {
        Hide();
        return;
    }
    // A speaker that may not speak just now, for instance one that left the picture, keeps its
    // bubble: it stays where it was last placed while the timer runs on.
    if (source->CanSpeak())
        Place(*source);
}

// Returns null, with an error in the log, when the prefab or its component is not there. A
// presenter that is returned may still have no scheduler, since Awake gives up on bad timing.
OrvanEngine::Ref<SpeechBubblePresenter> SpeechBubblePresenter::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go =
        ResourceUtil::Exists(kPrefabPath) ? ResourceUtil::LoadCopy<OrvanEngine::GameObject>(kPrefabPath) : OrvanEngine::Ref<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<SpeechBubblePresenter> presenter = go != nullptr ? go->GetComponent<SpeechBubblePresenter>() : OrvanEngine::Ref<SpeechBubblePresenter>();
    if (presenter == nullptr)
    {
        LogError(std::string(kLogPrefix) + "no bubble canvas at " + kPrefabPath);
        // The copy was already made, so without this a canvas that lacks the component would stay
        // in the scene.
        if (go != nullptr)
            OrvanEngine::Object::Destroy(go);
        return nullptr;
    }
    go->set_name("SpeechBubbles");
    if (parent != nullptr)
        go->get_transform()->SetParent(parent, false);
    return presenter;
}

// Null when nothing is registered or when the registered object is of another type, so callers
// must test the result.
SpeechBubblePresenter* SpeechBubblePresenter::Current()
{
    return dynamic_cast<SpeechBubblePresenter*>(Ui::ServiceRegistry::GetObject(Ui::UiService::SpeechBubbles).Get());
}

void SpeechBubblePresenter::Awake()
{
    if (bubblePrefab == nullptr && ResourceUtil::Exists(kBubblePrefabPath))
        bubblePrefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kBubblePrefabPath);
    if (textData == nullptr && ResourceUtil::Exists(SpeechBubbleTextData::kResourcePath))
        textData = ResourceUtil::LoadCopy<SpeechBubbleTextData>(SpeechBubbleTextData::kResourcePath);
    // Empty data stands in for a missing asset: the presenter still runs, and GetText answers with
    // the fallback text.
    if (textData == nullptr)
        textData = OrvanEngine::ScriptableObject::CreateInstance<SpeechBubbleTextData>();
    textData->Init();
    std::vector<ISpeechBubbleView*> views;
    for (int32_t i = 0; i < poolSize && bubblePrefab != nullptr; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(bubblePrefab), "OrvanEngine.GameObject");
        const OrvanEngine::Ref<SpeechBubbleTextView> view = go != nullptr ? go->GetComponent<SpeechBubbleTextView>() : OrvanEngine::Ref<SpeechBubbleTextView>();
        if (view == nullptr)
        {
            LogError(std::string(kLogPrefix) + "the bubble prefab has no Game.SpeechBubbleTextView");
            if (go != nullptr)
                OrvanEngine::Object::Destroy(go);
            // Every round copies the same prefab, so one failure ends the loop. The views made
            // before it stay in the pool.
            break;
        }
        go->get_transform()->SetParent(get_transform(), false);
        // m_Views holds the references and the scheduler gets plain pointers to the same views, so
        // an entry must not be dropped from m_Views while the scheduler is in use.
        m_Views.push_back(view);
        views.push_back(view.Get());
    }
    // Without timing both values are 0, which TimingError accepts.
    const float show = timing != nullptr ? timing->showDuration : 0.0f, interval = timing != nullptr ? timing->interval : 0.0f;
    std::string error;
    m_Scheduler = SpeechBubbleScheduler::Create(show, interval, std::move(views), error);
    if (!m_Scheduler)
    {
        LogError(std::string(kLogPrefix) + "not started: " + error);
        return;
    }
    // Registered last, so a presenter whose scheduler was refused is not found through Current():
    // sources stay silent and the console word reports no speech bubbles.
    Ui::ServiceRegistry::SetObject(Ui::UiService::SpeechBubbles, OrvanEngine::Ref<OrvanEngine::ScriptObject>(this));
}

void SpeechBubblePresenter::OnDestroy()
{
    // Clears the entry only if it is this presenter's own, so the end of an old one does not
    // unregister its successor.
    if (Current() == this)
        Ui::ServiceRegistry::SetObject(Ui::UiService::SpeechBubbles, nullptr);
}

void SpeechBubblePresenter::Update()
{
    if (!m_Scheduler || !m_Scheduler->Tick(OrvanEngine::Time::get_deltaTime()))
        return;
    // The event reaches each enabled source's OnTick, which may call back into this presenter for
    // a draw, a text and a bubble.
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseCharacterLabelUpdated();
}

float SpeechBubblePresenter::NextDraw()
{
    // xorshift32: a stream of its own, the same in every run.
    m_Stream ^= m_Stream << 13;
    m_Stream ^= m_Stream >> 17;
    m_Stream ^= m_Stream << 5;
    // Dropping the low 8 bits of a 32-bit state leaves 24, which a float holds exactly, so the
    // result lies from 0 up to but not including 1: the highest is 16777215 / 16777216. Keeping
    // all 32 bits could round up to 1. The stream must not start at 0, since xorshift never leaves
    // it.
    return static_cast<float>(m_Stream >> 8) / 16777216.0f;
}

std::string SpeechBubblePresenter::GetText(const std::string& key, const std::string& speaker)
{
    // Uses up one draw even when the key has no entry. A missing entry and an entry with empty
    // text both end in the warning and the fallback.
    if (std::optional<std::string> text = textData != nullptr ? textData->GetText(key, NextDraw()) : std::nullopt; text && !text->empty())
        return *text;
    LogWarning(std::string(kLogPrefix) + "no line for the key \"" + key + "\" of " + speaker);
    return kFallbackText;
}

bool SpeechBubblePresenter::Show(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& source, const std::string& text)
{
    const auto* s = dynamic_cast<const ISpeechBubbleSource*>(source.Get());
    // A source must also be an ISpeechBubbleSource, since the name, the key and the anchor all
    // come from that interface.
    if (!m_Scheduler || !s)
        return false;
    if (!m_Scheduler->Show(source, text))
    {
        Log(std::string(kLogPrefix) + "no free bubble for " + s->get_SpeakerName() + "; the line is dropped");
        return false;
    }
    const OrvanEngine::Vector3 at = s->get_AnchorPosition();
    char where[96];
    std::snprintf(where, sizeof(where), "(%.4f, %.4f, %.4f)", static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
    Log(std::string(kLogPrefix) + s->get_SpeakerName() + " [" + s->get_SpeakerKey() + "] says \"" + text + "\" at " + where + ", frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    return true;
}

// Changes nothing in the pool, so it can be called at any moment. Sizes read as 0 where a
// transform is not a RectTransform.
void SpeechBubblePresenter::LogBubbles() const
{
    std::string text = std::string(kLogPrefix) + "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + ", " + std::to_string(m_Views.size()) + " bubbles" +
                       (m_Scheduler ? "" : ", not running");
    const OrvanEngine::Ref<OrvanEngine::RectTransform> layer = get_transform().As<OrvanEngine::RectTransform>();
    const OrvanEngine::Vector2 layerSize = layer != nullptr ? layer->get_rect().get_size() : OrvanEngine::Vector2(0.0f, 0.0f);
    for (size_t i = 0; i < m_Views.size(); ++i)
    {
        const OrvanEngine::Ref<SpeechBubbleTextView>& view = m_Views[i];
        text += "; bubble " + std::to_string(i);
        if (view == nullptr || !view->get_IsShowing())
        {
            text += " free";
            continue;
        }
        const auto* source = dynamic_cast<const ISpeechBubbleSource*>(view->get_Source());
        const OrvanEngine::Vector3 at = view->get_transform()->get_localPosition();
        const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = view->get_transform().As<OrvanEngine::RectTransform>();
        const OrvanEngine::Vector2 size = rect != nullptr ? rect->get_rect().get_size() : OrvanEngine::Vector2(0.0f, 0.0f);
        char where[160];
        std::snprintf(where, sizeof(where), " at (%.1f, %.1f) size (%.0f, %.0f) on (%.1f, %.1f), %.2f s left", static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(size.x), static_cast<double>(size.y), static_cast<double>(layerSize.x), static_cast<double>(layerSize.y),
                      static_cast<double>(view->get_TimeLeft()));
        text += " \"" + view->get_Text() + "\" by " + (source ? source->get_SpeakerName() : std::string("none")) + where;
    }
    Log(text);
}

void SpeechBubblePresenter::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("speech"), "LogSpeechCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<speech_bubble_detail::LogSpeechCommand>(words); });
}

// Closes the bubbles of one source ahead of their time, so that a disabled speaker does not leave
// its line on the screen.
void SpeechBubblePresenter::Forget(const OrvanEngine::MonoBehaviour* source)
{
    for (const OrvanEngine::Ref<SpeechBubbleTextView>& view : m_Views)
        if (view != nullptr && view->IsShowing(source))
            view->Hide();
}

// Until this has run m_Renderer is null, and CanSpeak answers no.
void SpeechBubbleSource::Start() { m_Renderer = GetComponentInChildren<OrvanEngine::Renderer>(true); }

const CharacterView* SpeechBubbleSource::View() const
{
    // Looked up on demand and asked again as long as nothing was found, so a view that is added
    // after this component is still picked up.
    if (m_View == nullptr)
        m_View = GetComponent<CharacterView>();
    return m_View.Get();
}

void SpeechBubbleSource::OnEnable()
{
    // With no events service at this moment the source is not subscribed and hears no ticks.
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->add_CharacterLabelUpdated(UiEvent028Handler::Bind<&SpeechBubbleSource::OnTick>(OrvanEngine::Ref<SpeechBubbleSource>(this)));
}

void SpeechBubbleSource::OnDisable()
{
    if (SpeechBubblePresenter* presenter = SpeechBubblePresenter::Current())
        presenter->Forget(this);
    // Binds the same method and object as OnEnable, so that the handler to remove matches the one
    // that was added.
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->remove_CharacterLabelUpdated(UiEvent028Handler::Bind<&SpeechBubbleSource::OnTick>(OrvanEngine::Ref<SpeechBubbleSource>(this)));
}

void SpeechBubbleSource::OnTick()
{
    SpeechBubblePresenter* presenter = SpeechBubblePresenter::Current();
    // The draw comes before CanSpeak, so each source that ticks uses up one number whether or not
    // it is in view; swapping the tests would shift the shared stream for all later speakers.
    // Draws stay below 1, so a chance of 1 always passes, and a NaN chance never does.
    if (!presenter || !(presenter->NextDraw() <= chance) || !CanSpeak())
        return;
    const std::string text = presenter->GetText(SpeechKeyText(speakerKey), get_SpeakerName());
    presenter->Show(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), text);
}

// Falls back to the object's own position, so a caller gets a usable point even where HasAnchor
// says no.
OrvanEngine::Vector3 SpeechBubbleSource::get_AnchorPosition() const { return anchor != nullptr ? anchor->get_position() : get_transform()->get_position(); }

bool SpeechBubbleSource::HasAnchor() const
{
    if (anchor != nullptr)
        return true;
    // Asked every frame a bubble shows: one warning is enough.
    if (!m_WarnedAnchor)
        LogWarning(std::string(SpeechBubblePresenter::kLogPrefix) + get_gameObject()->get_name()->ToUTF8() + " has no bubble anchor");
    m_WarnedAnchor = true;
    return false;
}

bool SpeechBubbleSource::CanSpeak() const
{
    IGameModel* model = ServiceRegistry::get_Game();
    const CharacterView* view = View();
    // Anything missing here means no. The renderer's bounds centre decides, so a character whose
    // centre is outside the picture counts as out of view even if part of it shows.
    if (!model || m_Renderer == nullptr || view == nullptr || !InSceneCameraView(m_Renderer->get_bounds().get_center()))
        return false;
    const Character* character = view->get_Character();
    if (!character || character->IsDead || view->get_IsPreview())
        return false;
    const FloorState* floor = model->get_CurrentFloor();
    if (!floor || floor->phase != 4)
        return false;
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    // Unlike the other services, a missing menu manager does not silence the speaker; an existing
    // one must report 0 as its top menu.
    return !menus || menus->GetTopMenuId() == 0;
}

// Falls back to the game object's name, so log lines can name a source that has no character yet.
std::string SpeechBubbleSource::get_SpeakerName() const
{
    const CharacterView* view = View();
    const Character* character = view != nullptr ? view->get_Character() : nullptr;
    return character ? character->Name : get_gameObject()->get_name()->ToUTF8();
}

std::string SpeechBubbleSource::get_SpeakerKey() const { return SpeechKeyText(speakerKey); }

// Tells the script image which fields and methods these classes have. OnTick is not among them, as
// it is reached through the handler bound in OnEnable.
void RegisterSpeechBubbleClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<SpeechBubbleTextEntry>("Game", "SpeechBubbleTextEntry", OrvanEngine::kScriptClassSerializable)
        .Field("key", &SpeechBubbleTextEntry::key)
        .Field("texts", &SpeechBubbleTextEntry::texts);
    img.Class<SpeechBubbleTextData>("Game", "SpeechBubbleTextData")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("overrideEntries", &SpeechBubbleTextData::overrideEntries)
        .Field("regularEntries", &SpeechBubbleTextData::regularEntries);
    img.Class<SpeechBubbleTiming>("Game", "SpeechBubbleTiming", OrvanEngine::kScriptClassSerializable)
        .Field("showDuration", &SpeechBubbleTiming::showDuration)
        .Field("interval", &SpeechBubbleTiming::interval);
    img.Class<SpeechBubbleTextView>("Game", "SpeechBubbleTextView")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("label", &SpeechBubbleTextView::label)
        .Field("body", &SpeechBubbleTextView::body)
        .Method("Awake", &SpeechBubbleTextView::Awake)
        .Method("LateUpdate", &SpeechBubbleTextView::LateUpdate);
    img.Class<SpeechBubblePresenter>("Game", "SpeechBubblePresenter")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("timing", &SpeechBubblePresenter::timing)
        .Field("bubblePrefab", &SpeechBubblePresenter::bubblePrefab)
        .Field("textData", &SpeechBubblePresenter::textData)
        .Field("poolSize", &SpeechBubblePresenter::poolSize)
        .Method("Awake", &SpeechBubblePresenter::Awake)
        .Method("OnDestroy", &SpeechBubblePresenter::OnDestroy)
        .Method("Update", &SpeechBubblePresenter::Update);
    img.Class<SpeechBubbleSource>("Game", "SpeechBubbleSource")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("anchor", &SpeechBubbleSource::anchor)
        .Field("speakerKey", &SpeechBubbleSource::speakerKey)
        .Field("chance", &SpeechBubbleSource::chance)
        .Method("Start", &SpeechBubbleSource::Start)
        .Method("OnEnable", &SpeechBubbleSource::OnEnable)
        .Method("OnDisable", &SpeechBubbleSource::OnDisable);
}
} // namespace Game::Hud
