#pragma once
// The stored form of the player record and of the records it holds that do
// not describe themselves: characters (prototype name, counters, statistics,
// abilities, items and equipment), the statistics record and the timed
// records. What a loaded record rebuilds (prototypes, catalogue items, owners,
// badges, the owner link, the hasher) is not stored.
#include <string_view>

#include "Game/Base/Json.h"
#include "Game/Events/Goals.h"
#include "Game/Events/Missions.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ItemStackJson.h"
#include "Game/Gameplay/Player/TimedRecords.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"

namespace Game
{
class Player;
struct LinkCounts;

template <>
struct JsonCodec<AbilityEntry>
{
    static void Read(const JsonIn& in, AbilityEntry& v);
    static void Write(JsonOut& out, const AbilityEntry& v);
};
template <>
struct JsonCodec<EquipmentSlot>
{
    static void Read(const JsonIn& in, EquipmentSlot& v);
    static void Write(JsonOut& out, const EquipmentSlot& v);
};
template <>
struct JsonCodec<ItemCollection>
{
    static void Read(const JsonIn& in, ItemCollection& v);
    static void Write(JsonOut& out, const ItemCollection& v);
};
template <>
struct JsonCodec<LevelRecord>
{
    static void Read(const JsonIn& in, LevelRecord& v);
    static void Write(JsonOut& out, const LevelRecord& v);
};
template <>
struct JsonCodec<ItemFoundCounts>
{
    static void Read(const JsonIn& in, ItemFoundCounts& v);
    static void Write(JsonOut& out, const ItemFoundCounts& v);
};
template <>
struct JsonCodec<LinkCounts>
{
    static void Read(const JsonIn& in, LinkCounts& v);
    static void Write(JsonOut& out, const LinkCounts& v);
    // Ids are joined as "id:count,..." in the reports: 1 to 64 letters, digits, '.' or '-', nothing else.
    static bool IsTrackableId(std::string_view id);
};
template <>
struct JsonCodec<Character>
{
    static void Read(const JsonIn& in, Character& v);
    static void Write(JsonOut& out, const Character& v);
};
template <>
struct JsonCodec<TimedRecordCollection>
{
    static void Read(const JsonIn& in, TimedRecordCollection& v);
    static void Write(JsonOut& out, const TimedRecordCollection& v);
};
template <>
struct JsonCodec<Goal>
{
    static void Read(const JsonIn& in, Goal& v);
    static void Write(JsonOut& out, const Goal& v);
};
// A list read into the record's own (lists are not copied).
template <>
struct JsonCodec<GoalList>
{
    static void Read(const JsonIn& in, GoalList& v);
    static void Write(JsonOut& out, const GoalList& v);
};
template <>
struct JsonCodec<MissionRecord>
{
    static void Read(const JsonIn& in, MissionRecord& v);
    static void Write(JsonOut& out, const MissionRecord& v);
};
// The records by key, read into the record's own table.
template <>
struct JsonCodec<MissionTable>
{
    static void Read(const JsonIn& in, MissionTable& v);
    static void Write(JsonOut& out, const MissionTable& v);
};
template <>
struct JsonCodec<Player>
{
    // Members the text lacks keep the record's defaults.
    static void Read(const JsonIn& in, Player& v);
    static void Write(JsonOut& out, const Player& v);
};

struct PlayerJson
{
    static std::string Write(const Player& player);
    // Fills the record from the text; charactersPresent tells whether the text
    // holds a list of characters at all (an empty one counts). Malformed text
    // and values of the wrong kind raise the JSON reader's errors.
    static void Read(std::string_view text, Player& into, bool* charactersPresent = nullptr);
    // As Read, unless the text is the marker document (an object whose member
    // kMarkerMember is a text that is not empty): then nothing is read and the
    // answer is true. One parse serves both.
    static bool ReadUnlessMarker(std::string_view text, Player& into, bool* charactersPresent);
    // Whether the parsed value is the marker document.
    static bool IsMarker(const JsonIn& root);
    static constexpr const char* kMarkerMember = "saveError";
};
} // namespace Game
