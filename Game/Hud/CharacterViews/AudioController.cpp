/*
 * Plays the game's sound effects, music and ambience from a table of sounds, groups and tracks.
 * Awake parses the table, adds named sounds and groups, and LoadTable builds a shuffle bag per
 * group. Effect requests end in Play, which takes a source from the shared pool or the floor's
 * pool and lists it in m_Active; Update gives finished ones back. Music and ambience requests set
 * a wanted id, and Update steps their cross-fades. Snapshot changes, the pause mix and the sound
 * setting go to the mixer, if one is loaded.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Presentation/Audio/SoundIds.h"
#include "ScriptApi/AudioSettings.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::Hud
{
// A null character, or one without a Mover, yields a default vector rather than an error, so
// callers need not check first.
OrvanEngine::Vector3 SoundPosition(const Character* c)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> t = c && c->Mover ? c->get_Transform() : OrvanEngine::Ref<OrvanEngine::Transform>();
    return t ? t->get_position() : OrvanEngine::Vector3();
}

// The prefab field is not among the described ones, so it is not read from the table's text. An
// empty prefab therefore marks a table sound, a filled one a sound made by AddNamedSounds.
void GameAudioTable::Sound::Describe(JsonFields<Sound>& f) { f("id", &Sound::id)("clip", &Sound::clip)("volume", &Sound::volume); }
void GameAudioTable::Group::Describe(JsonFields<Group>& f) { f("id", &Group::id)("sounds", &Group::sounds); }
void GameAudioTable::Music::Describe(JsonFields<Music>& f) { f("id", &Music::id)("clip", &Music::clip)("category", &Music::category); }
void GameAudioTable::Describe(JsonFields<GameAudioTable>& f)
{
    f("mixer", &GameAudioTable::mixer)("sfxGroup", &GameAudioTable::sfxGroup)("musicGroup", &GameAudioTable::musicGroup)(
        "snapshots", &GameAudioTable::snapshots)("sounds", &GameAudioTable::sounds)("groups", &GameAudioTable::groups)("music", &GameAudioTable::music)(
        "floorMusic", &GameAudioTable::floorMusic)("sharedSounds", &GameAudioTable::sharedSounds);
}

// An empty list means that every sound is shared. CreateModePool relies on the same rule and then
// makes no floor pool.
bool GameAudioTable::IsShared(int32_t id) const
{
    return sharedSounds.empty() || std::find(sharedSounds.begin(), sharedSounds.end(), id) != sharedSounds.end();
}

// Returns a pointer into the vector, valid only until sounds is changed: AddNamedSounds may
// reallocate it. With duplicate ids the first entry wins.
const GameAudioTable::Sound* GameAudioTable::FindSound(int32_t id) const
{
    for (const Sound& s : sounds)
        if (s.id == id)
            return &s;
    return nullptr;
}

const GameAudioTable::Group* GameAudioTable::FindGroup(int32_t id) const
{
    for (const Group& g : groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

const GameAudioTable::Music* GameAudioTable::FindMusic(int32_t id) const
{
    for (const Music& m : music)
        if (m.id == id)
            return &m;
    return nullptr;
}

// One flaw refuses the whole table. The output is already overwritten when the later checks fail,
// so on false the caller must discard it, as Awake does with its local table.
bool GameAudioTable::Parse(const std::string& text, GameAudioTable& out, std::string& reason)
{
    try
    {
        out = JsonRead<GameAudioTable>(text);
    }
    catch (const std::exception& e)
    {
        reason = e.what();
        return false;
    }
    // Runs before AddNamedSounds, so a group written in the table itself can name only sounds that
    // the table lists.
    for (const Group& g : out.groups)
        for (int32_t id : g.sounds)
            if (!out.FindSound(id))
            {
                reason = "group " + std::to_string(g.id) + " names sound " + std::to_string(id) + ", which the table lacks";
                return false;
            }
    // NaN, infinite and negative volumes are refused. A volume above 1 passes here and is cut to 1
    // when the source is set up or played.
    for (const Sound& s : out.sounds)
        if (!std::isfinite(s.volume) || s.volume < 0)
        {
            reason = "sound " + std::to_string(s.id) + " has a volume that is not a finite value of at least 0";
            return false;
        }
    return true;
}

// Fills in the ids from kSoundIds that the table does not define. An entry already in the table
// keeps its clip and volume, because FindSound is asked first.
void GameAudioTable::AddNamedSounds()
{
    for (const int32_t id : kSoundIds)
        if (!FindSound(id))
        {
            Sound sound;
            sound.id = id;
            sound.prefab = std::string(kSoundPrefabFolder) + SoundIdName(id);
            sounds.push_back(std::move(sound));
        }
}

namespace
{
// One group as the groups data writes it: sounds are text here and become ids through ParseSoundId
// in AddGroupsData.
struct AudioGroupsEntry
{
    int32_t key = 0;
    std::vector<std::string> sounds;
    static void Describe(JsonFields<AudioGroupsEntry>& f) { f("key", &AudioGroupsEntry::key)("sounds", &AudioGroupsEntry::sounds); }
};
struct AudioGroupsData
{
    std::vector<AudioGroupsEntry> groups;
    static void Describe(JsonFields<AudioGroupsData>& f) { f("groups", &AudioGroupsData::groups); }
};
} // namespace

// Unlike Parse, this keeps what it can: a bad entry or sound adds a line to errors and the rest is
// still read. Only text that fails to parse as a whole adds no group.
void GameAudioTable::AddGroupsData(const std::string& text, std::vector<std::string>& errors)
{
    AudioGroupsData data;
    try
    {
        data = JsonRead<AudioGroupsData>(text);
    }
    catch (const std::exception& e)
    {
        errors.push_back(std::string("not groups data: ") + e.what());
        return;
    }
    for (size_t i = 0; i < data.groups.size(); ++i)
    {
        const AudioGroupsEntry& entry = data.groups[i];
        // The prefix locates the fault in the data: the second sound of the third entry is
        // reported as groups[2].sounds[1].
        const std::string where = "groups[" + std::to_string(i) + "]";
        // Key 0 is kept free because the play methods use group 0 for "no group". A key that is
        // already taken, by the table or by an earlier entry, is refused, so the first one stands.
        if (entry.key == 0 || FindGroup(entry.key))
        {
            errors.push_back(where + ".key: " + std::to_string(entry.key) + " is no group key of its own");
            continue;
        }
        Group group;
        group.id = entry.key;
        for (size_t j = 0; j < entry.sounds.size(); ++j)
        {
            int32_t id = 0;
            if (!ParseSoundId(entry.sounds[j], id))
                errors.push_back(where + ".sounds[" + std::to_string(j) + "]: \"" + entry.sounds[j] + "\" is not a sound");
            else
                group.sounds.push_back(id);
        }
        // Added even when none of its sounds could be read. The group then gets an empty bag,
        // LoadTable warns about it once, and PlayFromGroup does not report it as missing.
        groups.push_back(std::move(group));
    }
}

OrvanEngine::Ref<AudioController> AudioController::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    return GameObjectUtil::CreatePersistentChild<AudioController>(parent);
}

// Loads the table and the groups data from resources. Failing to get the table leaves the
// controller empty and silent; failing to get the groups data costs only the groups that it would
// add.
void AudioController::Awake()
{
    // A table given through LoadTable beforehand is kept instead of being replaced by the one from
    // resources.
    if (!m_Table.sounds.empty())
        return;
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(kTablePath));
    if (!asset)
    {
        LogWarning(std::string("Sounds: no audio table at ") + kTablePath + "; nothing plays");
        return;
    }
    // Parsed into a local, so a refused table does not reach m_Table half filled.
    GameAudioTable table;
    std::string reason;
    if (!GameAudioTable::Parse(asset->get_text()->ToUTF8(), table, reason))
    {
        LogError(std::string("Sounds: the audio table ") + kTablePath + " is refused: " + reason);
        return;
    }
    table.AddNamedSounds();
    if (const OrvanEngine::Ref<OrvanEngine::TextAsset> groups = SoftCast<OrvanEngine::TextAsset>(ResourceUtil::LoadAny(kGroupsDataPath)))
    {
        std::vector<std::string> errors;
        table.AddGroupsData(groups->get_text()->ToUTF8(), errors);
        for (const std::string& e : errors)
            LogError(std::string("Sounds: ") + kGroupsDataPath + ": " + e);
    }
    else
        LogWarning(std::string("Sounds: no groups data at ") + kGroupsDataPath + "; no group plays");
    // Comes last because the shuffle bags are built from the groups as they stand at this moment;
    // a group added to the table later would have no bag.
    LoadTable(std::move(table));
}

// Replaces the table and all that is derived from its groups: the bags and the record of groups
// already warned about.
void AudioController::LoadTable(GameAudioTable table)
{
    m_Table = std::move(table);
    // Seeded before the bags are built, from the controller's own random generator.
    ShuffleBag::Seed(static_cast<uint32_t>(m_Random()));
    m_Bags.clear();
    m_MissingGroups.clear();
    for (const GameAudioTable::Group& g : m_Table.groups)
    {
        if (g.sounds.empty())
            LogWarning("Sounds: group " + std::to_string(g.id) + " lists no sounds; nothing plays for it");
        // The bag gets its own copy of the id list, so it does not depend on the table's vectors
        // staying in place.
        m_Bags.emplace_back(g.id, ShuffleBag(std::make_shared<std::vector<int32_t>>(g.sounds)));
    }
    if (!m_Table.mixer.empty())
        m_Mixer = OrvanEngine::Resources::Load<OrvanEngine::AudioMixer>(m_Table.mixer);
}

// The shared pool is built on first use and then kept. The reserve saves early reallocations of
// m_Active; it is no limit on the number of sounds.
AudioController::SoundPool* AudioController::Pool()
{
    if (m_Pool)
        return m_Pool.get();
    m_Pool = std::make_shared<SoundPool>(MakeFactory(), 1, nullptr, PoolGrowth::AddOne, false);
    m_Active.reserve(32);
    return m_Pool.get();
}

// Null means a floor's own sound while no floor pool exists. Play and StartLoop then start
// nothing, and StepAmbience holds its request back.
AudioController::SoundPool* AudioController::PoolFor(int32_t id)
{
    if (m_Table.IsShared(id))
        return Pool();
    return m_ModePool.get();
}

void AudioController::CreateModePool(int32_t areaType)
{
    if (m_Table.sharedSounds.empty())
        return;
    // An earlier floor's pool goes first, so that its playing sources return to the pool they came
    // from before m_ModePool is replaced.
    ReleaseModePool();
    m_ModePool = std::make_shared<SoundPool>(MakeFactory(), 1, nullptr, PoolGrowth::AddOne, false);
    Log("Sounds: the floor's sound pool, area type " + std::to_string(areaType));
}

// Stops the sources that belong to the floor's pool, hands them back, then disposes of the pool.
// Shared sounds play on. Afterwards m_Active holds no source of the floor's pool, which
// ReturnFinished needs when it looks a pool up.
void AudioController::ReleaseModePool()
{
    if (!m_ModePool)
        return;
    int32_t released = 0;
    // Walked from the end so that erasing entry i does not shift the entries still to be visited.
    for (size_t i = m_Active.size(); i-- > 0;)
    {
        // A copy of the reference, not an alias: the entry is erased below while the source is
        // still needed for Release.
        const OrvanEngine::Ref<PooledAudioSource> s = m_Active[i];
        if (m_Table.IsShared(s->get_SoundId()))
            continue;
        if (IsAmbience(s))
        {
            // A floor's own ambience goes with its pool; the request stays for the next floor.
            m_AmbienceSource = s == m_AmbienceSource ? nullptr : m_AmbienceSource;
            m_AmbienceIncoming = s == m_AmbienceIncoming ? nullptr : m_AmbienceIncoming;
            m_AmbienceFade.Silence();
        }
        if (s->get_Source())
            s->get_Source()->Stop();
        m_Active.erase(m_Active.begin() + static_cast<std::ptrdiff_t>(i));
        // Must come before Dispose and reset, while the pool still exists to take the source back.
        m_ModePool->Release(s, s->get_SoundId());
        ++released;
    }
    m_ModePool->Dispose();
    m_ModePool.reset();
    Log("Sounds: the floor's sound pool let go, " + std::to_string(released) + " still playing stopped");
}

// Both functions look the sound up when a source is made, not now. They capture this controller,
// so the factory must not be used after it is gone.
std::shared_ptr<AudioSourceFactory> AudioController::MakeFactory()
{
    // A named sound copies its own prefab, clip and volume included; a table sound copies the
    // one source prefab and takes the table's clip and volume.
    const auto setUp = [this](int32_t id, OrvanEngine::AudioSource& source) {
        source.set_name("GameSound");
        const GameAudioTable::Sound* sound = m_Table.FindSound(id);
        // Skipped for named sounds, whose clip and volume come with their prefab; the pitch below
        // is set for both kinds.
        if (sound && sound->prefab.empty())
        {
            source.set_clip(Clip(sound->clip));
            source.set_volume(std::clamp(sound->volume, 0.0f, 1.0f));
        }
        source.set_pitch(1.0f);
    };
    const auto pathOf = [this](int32_t id) {
        const GameAudioTable::Sound* sound = m_Table.FindSound(id);
        // An id that the table lacks falls back to the common source prefab.
        return sound && !sound->prefab.empty() ? sound->prefab : std::string(kSourcePrefab);
    };
    return std::make_shared<AudioSourceFactory>(-1, get_transform(), pathOf, setUp);
}

// Loads each path once. A failed load is remembered as an empty clip, so a missing file is not
// looked for again on each play.
OrvanEngine::Ref<OrvanEngine::AudioClip> AudioController::Clip(const std::string& path)
{
    for (const auto& [name, clip] : m_Clips)
        if (name == path)
            return clip;
    OrvanEngine::Ref<OrvanEngine::AudioClip> clip = OrvanEngine::Resources::Load<OrvanEngine::AudioClip>(path);
    m_Clips.emplace_back(path, clip);
    return clip;
}

// The upper bound is excluded: 0 and 3 give 0, 1 or 2. An empty range such as 5 and 5 returns 5,
// which also keeps invalid bounds from the distribution.
int32_t AudioController::RangeInt(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    return std::uniform_int_distribution<int32_t>(min, max - 1)(m_Random);
}

float AudioController::Range(float min, float max)
{
    // Written as a negation so that a NaN bound also returns min instead of reaching the
    // distribution.
    if (!(max > min))
        return min;
    return std::uniform_real_distribution<float>(min, max)(m_Random);
}

// The answer is cached by sound id, a missing prefab included, so the resource lookup happens once
// per sound.
bool AudioController::HasPrefab(const GameAudioTable::Sound& sound)
{
    for (const auto& [id, found] : m_Prefabs)
        if (id == sound.id)
            return found;
    const bool found = static_cast<bool>(ResourceUtil::LoadAny(sound.prefab));
    m_Prefabs.emplace_back(sound.id, found);
    return found;
}

// The common end of the effect requests. It gives up, in this order, when the sound has no clip or
// prefab, when kMaxPerSound of it are already active, or when its pool does not exist. Only then
// is a source taken, so an early return leaves nothing to give back.
void AudioController::Play(const GameAudioTable::Sound& sound, int32_t group, const PlayParams& params)
{
    const bool playable = sound.prefab.empty() ? static_cast<bool>(Clip(sound.clip)) : HasPrefab(sound);
    if (!playable)
    {
        // The warning comes once per sound id; StartLoop shares this list.
        if (std::find(m_Warned.begin(), m_Warned.end(), sound.id) == m_Warned.end())
        {
            m_Warned.push_back(sound.id);
            LogWarning("Sounds: sound " + std::to_string(sound.id) + (sound.prefab.empty() ? " has no clip at " + sound.clip : " has no prefab at " + sound.prefab));
        }
        return;
    }
    if (CountPlaying(sound.id) >= kMaxPerSound)
        return;
    // A floor's sound off a floor is dropped without a line.
    SoundPool* pool = PoolFor(sound.id);
    if (!pool)
        return;
    // Either bound above zero asks for a delay. With 0 and 0.5 it is drawn between them; with 0.2
    // and 0 the range is empty and Range returns 0.2.
    const float delay = params.delayMin > 0 || params.delayMax > 0 ? Range(params.delayMin, params.delayMax) : 0.0f;
    // A pitch is drawn only if both bounds are positive and they are not exactly 1 and 1.
    // Otherwise the source keeps its base pitch, which need not be 1.
    const bool drawPitch = params.pitchMin > 0 && params.pitchMax > 0 && !(params.pitchMin == 1 && params.pitchMax == 1);
    const float drawn = drawPitch ? Range(params.pitchMin, params.pitchMax) : 1.0f;
    const OrvanEngine::Ref<PooledAudioSource> pooled = pool->Get(sound.id);
    pooled->ResetSource();
    pooled->SetLifetime(PooledAudioSource::kForever);
    const float pitch = drawPitch ? drawn : pooled->get_BasePitch();
    // A factor takes precedence over a range, and a range replaces the base volume rather than
    // scaling it. Base 0.8 with factor 0.5 gives 0.4; with factor 2 it gives 1.6, cut to 1 below.
    float volume = pooled->get_BaseVolume();
    if (params.volumeFactor > 0)
        volume = pooled->get_BaseVolume() * params.volumeFactor;
    else if (params.volumeMin > 0 || params.volumeMax > 0)
        volume = Range(params.volumeMin, params.volumeMax);
    pooled->get_gameObject()->SetActive(true);
    OrvanEngine::AudioSource& source = Deref(pooled->get_Source());
    const OrvanEngine::Ref<OrvanEngine::Transform> at = pooled->get_CachedTransform();
    // Pooled sources are reused, so the place of an earlier play is cleared before a requested
    // world position is applied.
    at->set_localPosition(OrvanEngine::Vector3());
    if (params.atPosition)
        at->set_position(params.position);
    source.set_pitch(pitch);
    source.set_volume(std::clamp(volume, 0.0f, 1.0f));
    if (delay > 0)
        source.PlayDelayed(delay);
    else
        source.Play();
    // From here on the source counts towards the limits, and ReturnFinished is responsible for
    // giving it back.
    m_Active.push_back(pooled);
    if (!params.quiet)
        LogPlay(sound.id, group, delay, pitch);
    // Only plays that really started are tallied, and only those asked for through a group;
    // PlayById passes 0.
    if (group != 0)
    {
        auto counted = std::find_if(m_GroupPlays.begin(), m_GroupPlays.end(), [group](const auto& entry) { return entry.first == group; });
        if (counted == m_GroupPlays.end())
            m_GroupPlays.emplace_back(group, 1);
        else
            ++counted->second;
    }
}

void AudioController::LogPlay(int32_t id, int32_t group, float delay, float pitch)
{
    // The sound starts with the next block the output mixes.
    const double rate = OrvanEngine::AudioSettings::get_outputSampleRate();
    // Adding 0.5 before floor rounds to the nearest sample. At time 2.0 s with a delay of 0.25 s
    // and 48000 samples per second this gives 108000.
    const double sample = std::floor((OrvanEngine::AudioSettings::get_dspTime() + delay) * rate + 0.5);
    char pitchText[32];
    std::snprintf(pitchText, sizeof pitchText, "%.4f", static_cast<double>(pitch));
    Log("Sounds: sound " + std::to_string(id) + " of group " + std::to_string(group) + " at sample " +
        std::to_string(static_cast<long long>(sample)) + ", pitch " + pitchText);
}

// Counts starts since the tally began, not sounds playing now; CountPlayingInGroup answers that.
int32_t AudioController::CountPlayedFromGroup(int32_t group) const
{
    for (const auto& [id, count] : m_GroupPlays)
        if (id == group)
            return count;
    return 0;
}

// Groups appear in the order of their first play, for example "12 x3, 40 x1". No plays give an
// empty text.
std::string AudioController::PlayedGroupsText() const
{
    std::string text;
    for (const auto& [id, count] : m_GroupPlays)
        text += (text.empty() ? "" : ", ") + std::to_string(id) + " x" + std::to_string(count);
    return text;
}

// An id that the table lacks is dropped without a log line.
void AudioController::PlayById(int32_t id, const PlayParams& params)
{
    if (const GameAudioTable::Sound* sound = m_Table.FindSound(id))
        Play(*sound, 0, params);
}

// Takes the next sound from the group's shuffle bag. The draw is spent even if Play then refuses
// the sound, for instance at its limit.
void AudioController::PlayFromGroup(int32_t group, const PlayParams& params)
{
    auto bag = std::find_if(m_Bags.begin(), m_Bags.end(), [group](const auto& entry) { return entry.first == group; });
    if (bag == m_Bags.end())
    {
        // Group 0 stays quiet because it stands for "no group"; any other unknown group is warned
        // about once until the next LoadTable.
        if (group != 0 && std::find(m_MissingGroups.begin(), m_MissingGroups.end(), group) == m_MissingGroups.end())
        {
            m_MissingGroups.push_back(group);
            LogWarning("Sounds: group " + std::to_string(group) + " is not in the groups data; nothing plays for it");
        }
        return;
    }
    const std::optional<int32_t> id = bag->second.Next();
    // A bag with no sound to give ends here; LoadTable has already warned about empty groups.
    if (!id)
        return;
    if (const GameAudioTable::Sound* sound = m_Table.FindSound(*id))
        Play(*sound, group, params);
}

// Picks a fixed member and leaves the shuffle bag as it is. An unknown group or an index outside
// the list plays nothing and logs nothing.
void AudioController::PlayFromGroup(int32_t group, int32_t index)
{
    const GameAudioTable::Group* g = m_Table.FindGroup(group);
    if (!g || index < 0 || static_cast<size_t>(index) >= g->sounds.size())
        return;
    if (const GameAudioTable::Sound* sound = m_Table.FindSound(g->sounds[static_cast<size_t>(index)]))
        Play(*sound, group, PlayParams());
}

// A cap of 0 or less plays nothing. An unknown group counts 0, so with a positive cap it goes on
// to PlayFromGroup, which logs the warning.
void AudioController::PlayFromGroupCapped(int32_t group, int32_t cap, const PlayParams& params)
{
    if (CountPlayingInGroup(group) < cap)
        PlayFromGroup(group, params);
}

void AudioController::PlayByIdIfSilent(int32_t id, const PlayParams& params)
{
    if (CountPlaying(id) == 0)
        PlayById(id, params);
}

void AudioController::PlayAtDistance(int32_t group, const OrvanEngine::Vector3& from)
{
    // At most four of the group's sounds at once, each with a pitch drawn between 0.9 and 1.1 so
    // that repeats differ.
    PlayParams p = PlayParams::Pitch(0.9f, 1.1f);
    PlayFromGroupCapped(group, 4, p.At(from));
}

// Counts entries of m_Active, so a sound that has ended still counts until the next Update returns
// it, and ambience loops count too.
int32_t AudioController::CountPlaying(int32_t id)
{
    int32_t n = 0;
    for (const OrvanEngine::Ref<PooledAudioSource>& s : m_Active)
        n += s->get_SoundId() == id ? 1 : 0;
    return n;
}

int32_t AudioController::CountPlayingInGroup(int32_t group)
{
    // Every member counts, a member listed twice twice.
    const GameAudioTable::Group* g = group != 0 ? m_Table.FindGroup(group) : nullptr;
    int32_t n = 0;
    if (g)
        for (int32_t id : g->sounds)
            n += CountPlaying(id);
    return n;
}

// Only records the wish; StepMusic, called from Update, starts and stops the sources. Id 0 asks
// for silence.
void AudioController::SetMusic(int32_t id)
{
    if (id == m_MusicFade.get_Requested())
        return;
    m_MusicFade.Request(id);
    Log("Sounds: music " + std::to_string(id));
}

// Goes by the requested track, which during a fade, or with music off, need not be the one heard.
// No request or an unknown track gives 0.
int32_t AudioController::GetMusicCategory()
{
    const GameAudioTable::Music* music = m_Table.FindMusic(m_MusicFade.get_Requested());
    return music ? music->category : 0;
}

// Returns the looping source kept for a track, creating it on first use. It can be null, and
// callers must check.
OrvanEngine::Ref<OrvanEngine::AudioSource> AudioController::MusicSource(int32_t id)
{
    for (const auto& [track, source] : m_MusicSources)
        if (track == id)
            return source;
    const GameAudioTable::Music* music = m_Table.FindMusic(id);
    OrvanEngine::Ref<OrvanEngine::AudioSource> source;
    // The clip is loaded before the prefab, so a track without a clip leaves no idle object
    // behind.
    const OrvanEngine::Ref<OrvanEngine::AudioClip> clip = music ? Clip(music->clip) : OrvanEngine::Ref<OrvanEngine::AudioClip>();
    if (clip)
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> go = SoftCast<OrvanEngine::GameObject>(ResourceUtil::LoadInstance(kMusicPrefab)))
        {
            go->set_name("GameMusic" + std::to_string(id));
            go->get_transform()->SetParent(get_transform(), false);
            source = go->GetComponent<OrvanEngine::AudioSource>();
            if (source)
            {
                source->set_clip(clip);
                source->set_loop(true);
                // Silent until StepMusic sets its share of the fade; otherwise it could be heard
                // at the prefab's volume.
                source->set_volume(0);
            }
        }
    if (!source && id != 0)
        LogWarning("Sounds: music " + std::to_string(id) + (music ? " has no clip at " + music->clip : std::string(" is not in the audio table")) +
                   "; it stays silent");
    // Kept even when missing, so the warning comes once.
    m_MusicSources.emplace_back(id, source);
    return source;
}

// Gives back sources that have stopped or whose lifetime is over. Update calls it first, so the
// slots are free again for what follows in the same frame.
void AudioController::ReturnFinished(float deltaTime)
{
    // From the last: a removal leaves the rest of the walk in place.
    for (size_t i = m_Active.size(); i-- > 0;)
    {
        // Copied because the entry is erased before Release uses it.
        const OrvanEngine::Ref<PooledAudioSource> s = m_Active[i];
        s->Tick(deltaTime);
        const OrvanEngine::Ref<OrvanEngine::AudioSource>& source = s->get_Source();
        // An ambience loop is held until its cross-fade lets it go (it may not sound where no
        // output plays, and it must not go back to the pool while the fade still sets it).
        if (IsAmbience(s))
            continue;
        if (source && source->get_isPlaying() && !s->IsFinished())
            continue;
        // Needed for a source whose lifetime ended while it was still sounding.
        if (source)
            source->Stop();
        m_Active.erase(m_Active.begin() + static_cast<std::ptrdiff_t>(i));
        // The pool lookup may be dereferenced because ReleaseModePool takes the floor's sources
        // out of m_Active before it drops their pool.
        Deref(PoolFor(s->get_SoundId())).Release(s, s->get_SoundId());
    }
}

void AudioController::OnApplicationPause(bool paused)
{
    // Only a game that has finished starting has a mix to pause.
    Core::IAppBootstrap* app = Core::ServiceRegistry::get_AppBootstrap();
    if (!app || app->IsStartingUp())
        return;
    if (paused)
    {
        // Remembered so that resuming can return to it. The pause mix cuts in at once, while the
        // way back takes 0.3 s.
        m_SavedSnapshot = m_Snapshot;
        TransitionToSnapshot(kPauseSnapshot, 0.0f);
    }
    else if (m_SavedSnapshot != 0)
        TransitionToSnapshot(m_SavedSnapshot, 0.3f);
}

// Below the threshold the mix follows the time scale, with negative values raised to 0, and the
// level drops to -80 dB. Otherwise the default mix applies.
AudioController::PauseMix AudioController::PauseFor(float timeScale)
{
    // A time scale that is not a number sounds as a running game.
    if (timeScale < kPauseBelow)
        return PauseMix{std::max(timeScale, 0.0f), -80.0f};
    return PauseMix{};
}

void AudioController::Update()
{
    ReturnFinished(OrvanEngine::Time::get_deltaTime());
    // Set only as it changes: the names are looked up each time.
    if (const PauseMix pause = PauseFor(OrvanEngine::Time::get_timeScale()); m_Mixer && !(pause == m_Pause))
    {
        m_Pause = pause;
        // Both parameters are written before either result is tested, so a missing first one does
        // not keep the second from being set.
        const bool speed = m_Mixer->SetFloat(kPauseSpeedParameter, pause.speed), level = m_Mixer->SetFloat(kPauseLevelParameter, pause.level);
        char text[64];
        std::snprintf(text, sizeof text, "pause speed %g, level %g dB", static_cast<double>(pause.speed), static_cast<double>(pause.level));
        Log(std::string("Sounds: ") + text + (speed && level ? "" : " (the mixer lacks the pause pair)"));
    }
    // The setting is the player's; before there is a player the music waits.
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    if (player)
    {
        // The fades run on unscaled time, so they go on while the game is slowed or paused.
        StepMusic(player->MusicEnabled, OrvanEngine::Time::get_unscaledDeltaTime());
        // Ambience stays on if either setting is on; only turning both off silences it.
        StepAmbience(player->MusicEnabled || player->SoundEnabled, OrvanEngine::Time::get_unscaledDeltaTime());
    }
    const FootstepFacts steps = HeroFootstepSound::CurrentFacts();
    // The steps' hold by a slowed or paused clock is logged as it comes and goes (the steps
    // themselves are not: too frequent).
    const bool held = steps.floorInPlay && steps.timeScale != 1.0f;
    if (held != m_StepsHeld)
    {
        m_StepsHeld = held;
        const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
        Log(std::string("Sounds: the hero's steps ") + (held ? "wait for the time scale" : "may sound again") + " from sample " +
            std::to_string(static_cast<long long>(sample)));
    }
    HeroFootstepSound::Step(*this, steps);
}

// Advances the music cross-fade. Step reports true when a fade begins or ends. Going from track 5
// to 7, the first event starts 7 at volume 0 and the second stops 5; in between only the volumes
// move.
void AudioController::StepMusic(bool musicEnabled, float seconds)
{
    // Read before Step, which can change the current track; afterwards it could no longer be told
    // which source to stop.
    const int32_t out = m_MusicFade.get_Current();
    if (m_MusicFade.Step(musicEnabled, seconds))
    {
        const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
        const std::string at = " at sample " + std::to_string(static_cast<long long>(sample));
        if (m_MusicFade.IsFading())
        {
            const int32_t in = m_MusicFade.get_Incoming();
            Log("Sounds: music " + std::to_string(out) + " fades to " + std::to_string(in) + at + (musicEnabled ? "" : " (music off)"));
            if (in != 0)
                if (const OrvanEngine::Ref<OrvanEngine::AudioSource> source = MusicSource(in))
                {
                    source->set_volume(0);
                    source->Play();
                }
        }
        else
        {
            const int32_t now = m_MusicFade.get_Current();
            Log(now != 0 ? "Sounds: music " + std::to_string(now) + " alone" + at : "Sounds: no music" + at);
            // When the fade ends on the track it began with, that source must keep playing.
            if (out != 0 && out != m_MusicFade.get_Current())
                if (const OrvanEngine::Ref<OrvanEngine::AudioSource> source = MusicSource(out))
                    source->Stop();
        }
    }
    if (!m_MusicFade.IsFading() && m_MusicFade.get_Current() == 0)
        return;
    // Walks the sources already made instead of calling MusicSource, so setting volumes does not
    // load or create anything.
    for (const auto& [track, source] : m_MusicSources)
        if (source && (track == m_MusicFade.get_Current() || track == m_MusicFade.get_Incoming()))
            source->set_volume(m_MusicFade.VolumeOf(track));
}

// Starts an ambience loop at volume 0 and returns it, or null if it cannot play. The caller has to
// keep the result as the incoming ambience, since that is what exempts it from ReturnFinished and
// StopSounds. The kMaxPerSound limit is not applied here.
OrvanEngine::Ref<PooledAudioSource> AudioController::StartLoop(int32_t id)
{
    const GameAudioTable::Sound* sound = m_Table.FindSound(id);
    const bool playable = sound && (sound->prefab.empty() ? static_cast<bool>(Clip(sound->clip)) : HasPrefab(*sound));
    if (!playable)
    {
        if (std::find(m_Warned.begin(), m_Warned.end(), id) == m_Warned.end())
        {
            m_Warned.push_back(id);
            LogWarning("Sounds: ambience " + std::to_string(id) + " has no sound; it stays silent");
        }
        return nullptr;
    }
    SoundPool* pool = PoolFor(id);
    if (!pool)
        return nullptr;
    const OrvanEngine::Ref<PooledAudioSource> pooled = pool->Get(id);
    pooled->ResetSource();
    pooled->SetLifetime(PooledAudioSource::kForever);
    pooled->get_gameObject()->SetActive(true);
    pooled->get_CachedTransform()->set_localPosition(OrvanEngine::Vector3());
    OrvanEngine::AudioSource& source = Deref(pooled->get_Source());
    source.set_loop(true);
    source.set_volume(0);
    source.Play();
    m_Active.push_back(pooled);
    return pooled;
}

// Follows the same two events as StepMusic, but its loops come from the pools, so it holds the
// outgoing and incoming sources itself.
void AudioController::StepAmbience(bool enabled, float seconds)
{
    const int32_t out = m_AmbienceFade.get_Current();
    // A floor's own loop waits for the floor's pool: started without one it would
    // count as playing while silent, and the same request on the next floor would
    // never start it.
    const int32_t requested = m_AmbienceFade.get_Requested();
    // A request for silence needs no pool and can be served at any time. For a shared sound,
    // PoolFor creates the pool if needed, so only a floor's own sound can be held back.
    const bool servable = requested == 0 || PoolFor(requested) != nullptr;
    if (m_AmbienceFade.Step(enabled && servable, seconds))
    {
        const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
        const std::string at = " at sample " + std::to_string(static_cast<long long>(sample));
        if (m_AmbienceFade.IsFading())
        {
            const int32_t in = m_AmbienceFade.get_Incoming();
            Log("Sounds: ambience " + std::to_string(out) + " fades to " + std::to_string(in) + at);
            // May be null for an unplayable sound; the fade then runs its course with nothing
            // coming in.
            m_AmbienceIncoming = in != 0 ? StartLoop(in) : nullptr;
        }
        else
        {
            const int32_t now = m_AmbienceFade.get_Current();
            Log(now != 0 ? "Sounds: ambience " + std::to_string(now) + " alone" + at : "Sounds: no ambience" + at);
            // The faded-out loop stops here; the next update gives it back to the pool.
            if (m_AmbienceSource && m_AmbienceSource->get_Source())
                m_AmbienceSource->get_Source()->Stop();
            // Set only after the old loop is stopped, because this drops the reference to it. From
            // now on ReturnFinished treats the old loop as an ordinary sound.
            m_AmbienceSource = m_AmbienceIncoming;
            m_AmbienceIncoming = nullptr;
        }
    }
    // The fade's share scales the source's own base volume: base 0.6 at share 0.5 gives 0.3. A
    // missing source is skipped.
    const auto share = [](const OrvanEngine::Ref<PooledAudioSource>& s, float of) {
        if (s && s->get_Source())
            s->get_Source()->set_volume(std::clamp(s->get_BaseVolume() * of, 0.0f, 1.0f));
    };
    // Done on each step, not only on events, since the shares change throughout a fade.
    share(m_AmbienceSource, m_AmbienceFade.VolumeOf(m_AmbienceFade.get_Current()));
    share(m_AmbienceIncoming, m_AmbienceFade.VolumeOf(m_AmbienceFade.get_Incoming()));
}

void AudioController::StartFloorMusic(int32_t floorNumber)
{
    if (m_Table.floorMusic.empty())
        return;
    // Floor 1 maps to the first entry, and numbers outside the list use the nearest end: with
    // three entries, floor 0 takes the first and floor 9 the third. The 64-bit step keeps the
    // subtraction from overflowing.
    const size_t at = std::clamp<int64_t>(static_cast<int64_t>(floorNumber) - 1, 0, static_cast<int64_t>(m_Table.floorMusic.size()) - 1);
    SetMusic(m_Table.floorMusic[at]);
}

// Stops sources but leaves m_Active as it is, so the stopped sounds still count towards the limits
// until ReturnFinished removes them.
void AudioController::StopSounds()
{
    // Given back to the pool by the next update; the ambience follows its own request.
    for (const OrvanEngine::Ref<PooledAudioSource>& s : m_Active)
        if (s->get_Source() && !IsAmbience(s))
            s->get_Source()->Stop();
    // The music is let go too: it fades out rather than cutting off.
    SetMusic(0);
}

// Snapshot 3 outranks the area type and leaves the mixer's decay alone, so its decay of 0 is not
// written. Area types 1 and 2 share one mix; the rest get the default.
AudioController::EnvironmentMix AudioController::EnvironmentFor(int32_t snapshot, int32_t areaType)
{
    if (snapshot == 3)
        return EnvironmentMix{-1014.0f, 0.0f, true};
    if (areaType == 1 || areaType == 2)
        return EnvironmentMix{-2500.0f, 6.0f, false};
    return EnvironmentMix{};
}

void AudioController::ApplyEnvironment(int32_t snapshot)
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // Without a floor or its definition the area type is -1, which falls through to the default
    // mix unless the snapshot is 3.
    const int32_t areaType = floor && floor->definition ? floor->definition->get_EnvironmentKind() : -1;
    const EnvironmentMix mix = EnvironmentFor(snapshot, areaType);
    bool set = m_Mixer && m_Mixer->SetFloat(kEnvironmentLevelParameter, mix.level);
    // SetFloat stands before "&& set" so that the decay is written even when the level could not
    // be; set ends true only if both worked.
    if (m_Mixer && !mix.keepDecay)
        set = m_Mixer->SetFloat(kEnvironmentDecayParameter, mix.decay) && set;
    char text[96];
    if (mix.keepDecay)
        std::snprintf(text, sizeof text, "environment level %g mB, decay kept", static_cast<double>(mix.level));
    else
        std::snprintf(text, sizeof text, "environment level %g mB, decay %g s", static_cast<double>(mix.level), static_cast<double>(mix.decay));
    const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
    Log(std::string("Sounds: ") + text + " (area type " + std::to_string(areaType) + ") at sample " + std::to_string(static_cast<long long>(sample)) +
        (set ? "" : " (the mixer lacks the environment pair)"));
}

// Without a player, sound counts as enabled. Update does not call this, so a changed setting is
// heard only after the next call.
void AudioController::ApplySoundSetting()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    if (m_Mixer)
        m_Mixer->SetFloat(kEffectsLevelParameter, !player || player->SoundEnabled ? 0.0f : -80.0f);
}

// Index 0 and the current index do nothing, so repeated requests do not restart a transition.
void AudioController::TransitionToSnapshot(int32_t index, float seconds)
{
    if (index == 0 || index == m_Snapshot)
        return;
    // Recorded even when there is no mixer or name, since OnApplicationPause and the check above
    // rely on it.
    m_Snapshot = index;
    // The index is used as it is: with three names, index 2 takes the last one and index 3 has no
    // name. Entry 0 is not reachable.
    const std::string name = index > 0 && static_cast<size_t>(index) < m_Table.snapshots.size() ? m_Table.snapshots[static_cast<size_t>(index)] : std::string();
    // Negative, infinite and NaN durations all become 0, an immediate change.
    const float over = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    char overText[32] = "";
    if (over > 0)
        std::snprintf(overText, sizeof overText, " over %.2f s", static_cast<double>(over));
    Log("Sounds: snapshot " + std::to_string(index) + (name.empty() ? std::string() : " (" + name + ")") + overText);
    // Placed before the early return below, so the environment values are set even for a snapshot
    // without a name.
    ApplyEnvironment(index);
    if (!m_Mixer || name.empty())
        return;
    const OrvanEngine::Ref<OrvanEngine::AudioMixerSnapshot> snapshot = m_Mixer->FindSnapshot(name);
    if (snapshot)
        snapshot->TransitionTo(over);
    else
        m_Mixer->TransitionToSnapshot(name, over);   // logs that the mixer has no such snapshot
}
} // namespace Game::Hud
