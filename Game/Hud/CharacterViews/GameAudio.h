#pragma once
// The game's sounds by number: sound ids, sound groups, music, ambience and the
// mixer's snapshots by index, as the audio table (Config/GameAudio.json) names
// them. `IGameAudio` is what the sound views and the sound mapper call;
// `AudioController` is the program's one, the menu side's audio service.
// Random pitches, delays and the views' odds come from the controller's own
// generator, never the fight's, so sounds leave a seeded fight as it was; the
// groups' shuffle bags are seeded from it too.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Hud/CharacterViews/MusicCrossFade.h"
#include "Game/Presentation/Audio/AudioSourceFactory.h"
#include "Game/Presentation/Audio/ShuffleBag.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
}

namespace Game::Hud
{
// Where a character's sound plays: its place, or the origin for one without a body
// (a sound never raises into the fight that announced it).
OrvanEngine::Vector3 SoundPosition(const Character* c);

// How one sound plays. A range whose ends are both 0 (or, for the pitch, both 1)
// is not drawn from; a volume factor above 0 scales the clip's own volume.
struct PlayParams
{
    float delayMin = 0, delayMax = 0;
    float pitchMin = 1, pitchMax = 1;
    float volumeMin = 0, volumeMax = 0;
    float volumeFactor = 1;
    OrvanEngine::Vector3 position{};
    bool atPosition = false;
    // A play not logged: a line costs a frame dozens of allocations, too many for
    // sounds as frequent as the hero's steps.
    bool quiet = false;

    static PlayParams Pitch(float lo, float hi)
    {
        PlayParams p;
        p.pitchMin = lo;
        p.pitchMax = hi;
        return p;
    }
    PlayParams& At(const OrvanEngine::Vector3& where)
    {
        position = where;
        atPosition = true;
        return *this;
    }
    PlayParams& Delay(float lo, float hi)
    {
        delayMin = lo;
        delayMax = hi;
        return *this;
    }
    PlayParams& Volume(float factor)
    {
        volumeFactor = factor;
        return *this;
    }
    PlayParams& Quiet()
    {
        quiet = true;
        return *this;
    }
};

class IGameAudio
{
public:
    virtual ~IGameAudio() = default;
    virtual void PlayById(int32_t id, const PlayParams& params) = 0;
    virtual void PlayFromGroup(int32_t group, const PlayParams& params) = 0;
    // Plays only while fewer than `cap` sounds of the group play.
    virtual void PlayFromGroupCapped(int32_t group, int32_t cap, const PlayParams& params) = 0;
    virtual void PlayByIdIfSilent(int32_t id, const PlayParams& params) = 0;
    // Pitch 0.9..1.1, volume falling with the horizontal distance to the active hero, at most 4 of the group.
    virtual void PlayAtDistance(int32_t group, const OrvanEngine::Vector3& from) = 0;
    virtual int32_t CountPlaying(int32_t id) = 0;
    virtual int32_t CountPlayingInGroup(int32_t group) = 0;
    virtual void SetMusic(int32_t id) = 0;
    virtual int32_t GetMusicCategory() = 0;
    virtual void SetAmbience(int32_t id) = 0;
    virtual void StartFloorMusic(int32_t floorNumber) = 0;
    // The floor's own sounds (the ones the table does not share) come from a pool of the floor's play.
    virtual void CreateModePool(int32_t areaType) { (void)areaType; }
    virtual void ReleaseModePool() {}
    virtual void StopSounds() = 0;
    virtual void ApplySoundSetting() = 0;
    // Nothing for the current snapshot or for 0.
    virtual void TransitionToSnapshot(int32_t index, float seconds) = 0;
    virtual int32_t GetCurrentSnapshot() = 0;
    // The sounds' own random draws: [min, max) and min..max.
    virtual int32_t RangeInt(int32_t min, int32_t max) = 0;
    virtual float Range(float min, float max) = 0;
};

// The audio table as loaded.
struct GameAudioTable
{
    struct Sound
    {
        int32_t id = 0;
        std::string clip;
        float volume = 1;
        // A named sound's own prefab (Prefabs/AudioSources/<name>), which brings its clip and
        // volume; "" for a sound of the table's clip over the shared source prefab.
        std::string prefab;
        static void Describe(JsonFields<Sound>& f);
    };
    struct Group
    {
        int32_t id = 0;
        std::vector<int32_t> sounds;
        static void Describe(JsonFields<Group>& f);
    };
    struct Music
    {
        int32_t id = 0;
        std::string clip;
        int32_t category = 0;
        static void Describe(JsonFields<Music>& f);
    };
    std::string mixer;
    std::string sfxGroup;
    std::string musicGroup;
    // Mixer snapshot names by index; "" for an index with none.
    std::vector<std::string> snapshots;
    std::vector<Sound> sounds;
    std::vector<Group> groups;
    std::vector<Music> music;
    // Music ids by floor number (1 on), the last one for floors past the list.
    std::vector<int32_t> floorMusic;
    // The sounds the run's shared pool serves; the others only play from the floor's mode pool.
    // None listed: every sound is shared.
    std::vector<int32_t> sharedSounds;
    bool IsShared(int32_t id) const;

    static void Describe(JsonFields<GameAudioTable>& f);
    const Sound* FindSound(int32_t id) const;
    const Group* FindGroup(int32_t id) const;
    const Music* FindMusic(int32_t id) const;
    // Refused text: false and the reason.
    static bool Parse(const std::string& text, GameAudioTable& out, std::string& reason);
    // Every `SoundId` member the table lacks, played from its own prefab.
    void AddNamedSounds();
    // The groups data (Config/AudioGroupsData): each entry's key and sound names, a name
    // read as a `SoundId` member. A key the table has already, or a name that is no member,
    // is left out with a line in `errors` naming the field (the data builder refuses both).
    void AddGroupsData(const std::string& text, std::vector<std::string>& errors);
};

class AudioController : public OrvanEngine::MonoBehaviour, public IGameAudio, public IScreenSoundPlayer
{
public:
    static constexpr const char* kTablePath = "Config/GameAudio";
    static constexpr const char* kGroupsDataPath = "Config/AudioGroupsData";
    static constexpr const char* kSourcePrefab = "Prefabs/FightSoundSource";
    static constexpr const char* kMusicPrefab = "Prefabs/MusicSource";
    // At most this many sounds of one id play at once.
    static constexpr int32_t kMaxPerSound = 24;
    static constexpr int32_t kPauseSnapshot = 5;
    // The mixer's pause pair: below this time scale the game's sounds (the mixer's Pause
    // group, over SFX) run at the time scale and at -80 dB; at it and above, at 1 and 0 dB.
    static constexpr const char* kPauseSpeedParameter = "PauseSpeed";
    static constexpr const char* kPauseLevelParameter = "PauseLevel";
    static constexpr float kPauseBelow = 0.002f;
    struct PauseMix
    {
        float speed = 1.0f;
        float level = 0.0f;
        bool operator==(const PauseMix& o) const { return speed == o.speed && level == o.level; }
    };
    static PauseMix PauseFor(float timeScale);
    // The mixer's environment pair, the SFX reverb's room (mB) and decay (s): a floor of area
    // type 1 or 2 (its block set) rings longer; snapshot 3 has its own room and keeps the decay.
    static constexpr const char* kEnvironmentLevelParameter = "EnvironmentLevel";
    static constexpr const char* kEnvironmentDecayParameter = "EnvironmentDecay";
    // The effects level, the game sounds' group by the player's sound setting.
    static constexpr const char* kEffectsLevelParameter = "SoundVolume";
    struct EnvironmentMix
    {
        float level = -1800.0f;
        float decay = 1.8f;
        bool keepDecay = false;
        bool operator==(const EnvironmentMix& o) const { return level == o.level && decay == o.decay && keepDecay == o.keepDecay; }
    };
    // The pair for a snapshot on a floor of that area type (-1: no floor being played).
    static EnvironmentMix EnvironmentFor(int32_t snapshot, int32_t areaType);
    using SoundPool = KeyedObjectPool<OrvanEngine::Ref<PooledAudioSource>, int32_t>;

    // The service object the set-up stores: a persistent child with the table loaded.
    static OrvanEngine::Ref<AudioController> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    void Awake();
    // Gives finished sounds back to the pool and moves the music's cross-fade on by
    // the frame's unscaled time.
    void Update();
    // A paused application sounds as snapshot 5; resumed, the one before comes back over 0.3 s.
    void OnApplicationPause(bool paused);
    void LoadTable(GameAudioTable table);
    // A clip for a table path, taken instead of loading the path (a table's clips made elsewhere).
    void UseClip(const std::string& path, OrvanEngine::Ref<OrvanEngine::AudioClip> clip) { m_Clips.emplace_back(path, std::move(clip)); }
    const GameAudioTable& get_Table() const { return m_Table; }

    void PlayById(int32_t id, const PlayParams& params) override;
    void PlayFromGroup(int32_t group, const PlayParams& params) override;
    void PlayFromGroupCapped(int32_t group, int32_t cap, const PlayParams& params) override;
    void PlayByIdIfSilent(int32_t id, const PlayParams& params) override;
    void PlayAtDistance(int32_t group, const OrvanEngine::Vector3& from) override;
    int32_t CountPlaying(int32_t id) override;
    int32_t CountPlayingInGroup(int32_t group) override;
    void SetMusic(int32_t id) override;
    int32_t GetMusicCategory() override;
    int32_t get_RequestedMusic() const { return m_MusicFade.get_Requested(); }
    int32_t get_CurrentMusic() const { return m_MusicFade.get_Current(); }
    // The ambience loop wanted (0: none); it cross-fades from the one before over 0.3 s of unscaled
    // time while the player's music or sound setting is on.
    void SetAmbience(int32_t id) override { m_AmbienceFade.Request(id); }
    int32_t get_Ambience() const { return m_AmbienceFade.get_Requested(); }
    int32_t get_CurrentAmbience() const { return m_AmbienceFade.get_Current(); }
    // One frame of the ambience's cross-fade (Update calls it with the player's settings).
    void StepAmbience(bool enabled, float seconds);
    const OrvanEngine::Ref<PooledAudioSource>& get_AmbienceSource() const { return m_AmbienceSource; }
    void StartFloorMusic(int32_t floorNumber) override;
    // Made as a floor's play begins (a mode pool before it is let go first); without it the
    // floor's sounds are dropped.
    void CreateModePool(int32_t areaType) override;
    // Every floor sound still out goes back to the mode pool, which goes; without one, nothing.
    void ReleaseModePool() override;
    const std::shared_ptr<SoundPool>& get_ModePool() const { return m_ModePool; }
    void StopSounds() override;
    // The effects level: 0 dB with the player's sound setting on (or no player yet), -80 dB off.
    void ApplySoundSetting() override;
    void TransitionToSnapshot(int32_t index, float seconds) override;
    int32_t GetCurrentSnapshot() override { return m_Snapshot; }
    int32_t get_Snapshot() const { return m_Snapshot; }
    int32_t RangeInt(int32_t min, int32_t max) override;
    float Range(float min, float max) override;

    // The screens' calls.
    void PlayFromGroup(int32_t group, int32_t index) override;
    void PlayById(int32_t id) override { PlayById(id, PlayParams()); }
    std::string PlayedGroupsText() const override;
    int32_t CountPlayedFromGroup(int32_t group) const;
    // The sounds started and not yet given back, in the order they started.
    const std::vector<OrvanEngine::Ref<PooledAudioSource>>& get_ActiveSources() const { return m_Active; }
    // The pool the sounds come from; made with the first play.
    const std::shared_ptr<SoundPool>& get_Pool() const { return m_Pool; }
    int32_t get_SavedSnapshot() const { return m_SavedSnapshot; }
    const PauseMix& get_Pause() const { return m_Pause; }

private:
    SoundPool* Pool();
    std::shared_ptr<AudioSourceFactory> MakeFactory();
    // The pool an id plays from: the shared one, the mode pool, or none (a floor sound off a floor).
    SoundPool* PoolFor(int32_t id);
    void ReturnFinished(float deltaTime);
    void Play(const GameAudioTable::Sound& sound, int32_t group, const PlayParams& params);
    void LogPlay(int32_t id, int32_t group, float delay, float pitch);
    OrvanEngine::Ref<OrvanEngine::AudioClip> Clip(const std::string& path);
    bool HasPrefab(const GameAudioTable::Sound& sound);
    OrvanEngine::Ref<OrvanEngine::AudioSource> MusicSource(int32_t id);
    void StepMusic(bool musicEnabled, float seconds);
    // Sets the environment pair for a snapshot just applied, from the floor being played.
    void ApplyEnvironment(int32_t snapshot);
    OrvanEngine::Ref<PooledAudioSource> StartLoop(int32_t id);
    bool IsAmbience(const OrvanEngine::Ref<PooledAudioSource>& s) const { return s && (s == m_AmbienceSource || s == m_AmbienceIncoming); }

    GameAudioTable m_Table;
    std::shared_ptr<SoundPool> m_Pool, m_ModePool;
    std::vector<OrvanEngine::Ref<PooledAudioSource>> m_Active;
    std::vector<std::pair<std::string, OrvanEngine::Ref<OrvanEngine::AudioClip>>> m_Clips;
    // One looping source per music track, made when the track first plays.
    std::vector<std::pair<int32_t, OrvanEngine::Ref<OrvanEngine::AudioSource>>> m_MusicSources;
    MusicCrossFade m_MusicFade;
    OrvanEngine::Ref<OrvanEngine::AudioMixer> m_Mixer;
    std::mt19937 m_Random{98u};
    MusicCrossFade m_AmbienceFade{MusicCrossFade::kFadeSeconds};
    // The loop faded in last and the one fading in; both are among the active sources.
    OrvanEngine::Ref<PooledAudioSource> m_AmbienceSource, m_AmbienceIncoming;
    int32_t m_Snapshot = 0;
    int32_t m_SavedSnapshot = 0;
    // What the pause pair was set to last (the mixer's own values before the first set).
    PauseMix m_Pause;
    bool m_StepsHeld = false;
    std::vector<int32_t> m_Warned;
    // Groups asked for that the data lacks, each logged once.
    std::vector<int32_t> m_MissingGroups;
    // Named sounds whose prefab was looked for, and whether it was found.
    std::vector<std::pair<int32_t, bool>> m_Prefabs;
    // A bag of each group's sound ids, by group, in the table's order; a group's
    // plays cycle through its sounds in shuffled order.
    std::vector<std::pair<int32_t, ShuffleBag>> m_Bags;
    // Plays of each group that sounded, in the order the groups first played.
    std::vector<std::pair<int32_t, int32_t>> m_GroupPlays;
};
} // namespace Game::Hud
