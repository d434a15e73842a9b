/*
 * Keeps the skill definitions and the skills settings for the running game and gives access to
 * both. Definitions are read row by row from a text table into a SkillTable that Initialize
 * creates; settings come from an asset that LoadSettings copies, along with a flat list of skill
 * pairs taken from that copy. The static accessors hold this shared state, and lookups, sorting
 * and section getters read it, so Initialize must run before a definition is asked for and
 * LoadSettings before a section is. Registration at the end names the types and their fields for
 * the script image.
 */
#include "Game/Config/SkillsConfig.h"

#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/TypedLookups.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/TextTable.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
using OrvanEngine::List;
using OrvanEngine::Ref;

// Makes a new list on each call, so the caller may change it freely. The inner braces fill
// SkillBehaviourSettings by position: mode, value, flag, countA, countB, factor, period.
Ref<List<SkillBehaviourEntry>> SkillsSection29::DefaultBehaviourEntries()
{
    Ref<List<SkillBehaviourEntry>> list = OrvanEngine::New<List<SkillBehaviourEntry>>();
    list->Add({23, {1, 0.6f, false, 2, 4, 1.0f, 0.0f}});
    // A second entry for 23. FindEntry stops at the row above, so this one is reached only by code
    // that walks value4.
    list->Add({23, {2, 0.5f, false, 3, 1, 1.0f, 0.0f}});
    list->Add({24, {1, 0.6f, true, 1, 4, 1.0f, 0.0f}});
    list->Add({25, {2, 1.0f, true, 1, 1, 1.0f, 0.0f}});
    // Differs from the other rows in its factor of 0.3, and it too stands behind an earlier entry
    // with its key.
    list->Add({25, {2, 2.0f, true, 2, 3, 0.3f, 0.0f}});
    return list;
}

// Searches from the front and returns a copy, so changing the result leaves the list as it was.
// With the default entries, key 25 gives value 1.0 and countA 1 from the fourth row, not 2.0 and 2
// from the fifth.
SkillBehaviourSettings SkillsSection29::FindEntry(int32_t key) const
{
    // The list is a reference that may be empty; in that case the result is the same as for an
    // unknown key.
    if (value4)
        for (int32_t i = 0; i < value4->Count(); ++i)
            if ((*value4)[i].key == key)
                return (*value4)[i].settings;
    // The zeros come from the member initialisers. Callers can't tell an unknown key from an entry
    // whose settings are all zero; among the default entries no mode is 0.
    return {};
}

// Writes all sixteen fields on one line. A field added to SkillDefinition has to be added here and
// in Equals by hand, since nothing ties the two lists together.
std::string SkillDefinition::ToString() const
{
    auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    // The parentheses round each flag's choice are needed: + binds tighter than ?:, so without
    // them the whole text so far would become the condition. Quotes round the texts make empty
    // ones and outer spaces visible.
    return "Skill { countdown " + ToText(Countdown) + ", value2 " + ToText(Value2) + ", value3 " + ToText(Value3) + ", value4 " + ToText(Value4) +
           ", value5 " + ToText(Value5) + ", unlock " + ToText(UnlockThreshold) + ", text1 " + quoted(Text1) + ", text2 " + quoted(Text2) +
           ", text3 " + quoted(Text3) + ", flag1 " + (Flag1 ? "true" : "false") + ", flag2 " + (Flag2 ? "true" : "false") + ", flag3 " +
           (Flag3 ? "true" : "false") + ", text4 " + quoted(Text4) + ", sort " + ToText(SortKey) + ", flag4 " + (Flag4 ? "true" : "false") +
           ", position (" + ToText(Position.x) + "; " + ToText(Position.y) + "; " + ToText(Position.z) + ") }";
}

// Compares by value, with null unequal to any definition. The numbers use exact ==, so 0.1f and a
// value one rounding step away differ; only Position goes through the engine's own comparison. The
// texts come last, so a difference in a number or flag ends the comparison before any string is
// read.
bool SkillDefinition::Equals(const SkillDefinition* o) const
{
    if (!o)
        return false;
    return Countdown == o->Countdown && Value2 == o->Value2 && Value3 == o->Value3 && Value4 == o->Value4 && Value5 == o->Value5 &&
           UnlockThreshold == o->UnlockThreshold && Flag1 == o->Flag1 && Flag2 == o->Flag2 && Flag3 == o->Flag3 && SortKey == o->SortKey &&
           Flag4 == o->Flag4 && OrvanEngine::Vector3::IsEqual(Position, o->Position) && Text1 == o->Text1 && Text2 == o->Text2 &&
           Text3 == o->Text3 && Text4 == o->Text4;
}

// The temporary TextTable lives until Fill returns, which is long enough because each row is
// turned into a SkillDefinition of its own.
SkillTable::SkillTable(std::string_view path) { Fill(TextTable(path)); }

// Reads by position, not by column name: each Next call takes the following cell of the row. The
// order of the statements below is therefore the column order of the text table, and moving,
// adding or dropping one shifts every later column.
void SkillTable::Fill(const TextTable& table)
{
    // Taken by non-const reference because reading a cell moves the row's position on.
    for (TextRow& row : table.GetRows())
    {
        const SkillKind kind = row.NextEnum<SkillKind>();
        SkillDefinition d;
        d.UnlockThreshold = row.NextInt();
        d.Countdown = row.NextFloat();
        d.Value2 = row.NextFloat();
        d.Value3 = row.NextFloat();
        d.Value4 = row.NextFloat();
        d.Value5 = row.NextFloat();
        d.Flag1 = row.NextBool();
        d.Flag2 = row.NextBool();
        d.Flag3 = row.NextBool();
        // SortKey follows three flags, not four: Flag4 has no column here and keeps the value a
        // new SkillDefinition gives it.
        d.SortKey = row.NextInt();
        // The texts stand in the table as 2, 3, 1, 4. Putting these lines in number order would
        // mix up their contents.
        d.Text2 = row.NextString();
        d.Text3 = row.NextString();
        d.Text1 = row.NextString();
        d.Text4 = row.NextString();
        d.Position = row.NextVector3();
        // The definition is moved into the table under its kind, so d must not be read after this.
        Set(kind, std::move(d));
    }
}

// Creates both lists and the listed sections at once, so settings made in code are complete before
// any value is assigned to them.
ConfigSkillsData::ConfigSkillsData()
{
    skillOrder = OrvanEngine::New<List<int32_t>>();
    // The sequence is the data: get_SkillOrder hands the list out in this order, with 2 first, and
    // nothing sorts it on the way.
    for (int32_t k : {2, 1, 14, 11, 10, 13})
        skillOrder->Add(k);
    // Starts empty, which ReadSkillPairs turns into no pairs at all.
    skillPairs = OrvanEngine::New<List<int32_t>>();
// For 05 this becomes section05 = OrvanEngine::New<SkillsSection05>(); with the semicolon inside
// the macro, as the list puts its expansions one after another. A section missing from that list
// would stay empty here and get neither getter nor registration.
#define GAME_SKILL_SECTION_MAKE(n) section##n = OrvanEngine::New<SkillsSection##n>();
    GAME_SKILL_SECTION_FIELDS(GAME_SKILL_SECTION_MAKE)
#undef GAME_SKILL_SECTION_MAKE
}

// Empty until Initialize runs. It is returned by reference so that Initialize can put a new table
// in place.
std::shared_ptr<SkillTable>& TuningConfig::Definitions()
{
    static std::shared_ptr<SkillTable> s_Table;
    return s_Table;
}
Ref<ConfigSkillsData>& TuningConfig::Settings()
{
    // Allocated once and never deleted, so no destructor releases the settings object during
    // program exit, when the script runtime may already be gone.
    static Ref<ConfigSkillsData>* s_Settings = new Ref<ConfigSkillsData>();
    return *s_Settings;
}
// Only storage: SortSkillOrder returns its result and does not write it here, so the caller has to
// store it.
std::vector<SkillKind>& TuningConfig::SortedSkillOrder()
{
    static std::vector<SkillKind> s_Order;
    return s_Order;
}
// A flat list in which neighbours belong together: {4, 7, 9, 2} holds the pairs 4 with 7 and 9
// with 2. LoadSettings keeps its length even.
std::vector<int32_t>& TuningConfig::SkillPairs()
{
    static std::vector<int32_t> s_Pairs;
    return s_Pairs;
}

// Calling it again puts a new table in place of the old one. References got from GetDefinition
// before that stay valid only while something else still shares the old table.
void TuningConfig::Initialize() { Definitions() = std::make_shared<SkillTable>(); }

const SkillDefinition& TuningConfig::GetDefinition(SkillKind kind)
{
    SkillTable& table = Deref(Definitions().get());
    // Catches a table that exists but has no rows, so that this case gets its own message instead
    // of looking like one unknown kind.
    if (table.Count() == 0)
        ThrowNullReference("The skill table is empty.");
    return table.Get(kind);
}

// Sorts a copy by ascending SortKey and leaves the argument as it was. Each comparison looks up
// two definitions, so the table must be filled before a list of two or more is sorted.
std::vector<SkillKind> TuningConfig::SortSkillOrder(const std::vector<SkillKind>& order)
{
    std::vector<SkillKind> sorted = order;
    // The sort is stable, so kinds with equal keys keep their given order: keys 20, 10, 10 for the
    // first, second and third kind give second, third, first.
    std::stable_sort(sorted.begin(), sorted.end(), [](SkillKind a, SkillKind b) { return GetDefinition(a).SortKey < GetDefinition(b).SortKey; });
    return sorted;
}

// May be called again: either outcome replaces the settings and the pairs together, so the two
// can't come from different loads.
void TuningConfig::LoadSettings()
{
    const Ref<ConfigSkillsData> asset = ResourceUtil::Load<ConfigSkillsData>(ConfigSkillsData::kResourcePath, false);
    if (!asset)
    {
        // The section readers raise while there are none.
        LogError(std::string("The skills settings '") + ConfigSkillsData::kResourcePath + "' are not a resource of this build.");
        // Both are reset, so a failed load leaves nothing behind from an earlier successful one.
        Settings() = nullptr;
        SkillPairs().clear();
        return;
    }
    // A copy: changes at run time never touch the loaded asset.
    Settings() = OrvanEngine::Object::Instantiate<ConfigSkillsData>(asset);
    // Read from the new copy, so this must follow the assignment above. The ids are copied out
    // once: changing skillPairs in the settings later does not reach SkillPairs() until the next
    // load.
    SkillPairs() = ReadSkillPairs(Settings().Get());
}

// Turns the settings' list into a plain vector of even length. Missing settings and a missing list
// both give an empty result without a message.
std::vector<int32_t> TuningConfig::ReadSkillPairs(const ConfigSkillsData* settings)
{
    std::vector<int32_t> pairs;
    if (!settings || !settings->skillPairs)
        return pairs;
    const int32_t count = settings->skillPairs->Count();
    // A lone last id would be read past the end by the rows' builder.
    if (count % 2 != 0)
        LogWarning("The skills settings' skillPairs has an odd count; its last id is left out.");
    // Stops at the last whole pair: a count of 5 reads 4 ids, 4 reads all 4, and 1 reads none.
    for (int32_t i = 0; i < count - count % 2; ++i)
        pairs.push_back((*settings->skillPairs)[i]);
    return pairs;
}

// Hands out the list inside the settings copy, not a duplicate, so a caller that edits it changes
// the order for later readers too.
Ref<List<int32_t>> TuningConfig::get_SkillOrder() { return Deref(Settings()).skillOrder; }
// Two steps can fail, and each has its Deref: the inner one is for settings that were not loaded,
// the outer one for a section that is empty within them.
#define GAME_SKILL_SECTION_GETTER_BODY(n) \
    SkillsSection##n& TuningConfig::get_Section##n() { return Deref(Deref(Settings()).section##n); }
// Defines a getter for each section in the list. They return mutable references into the settings
// copy, so a write lasts until the next LoadSettings; that call installs another object, so fetch
// the section again afterwards instead of keeping a reference.
GAME_SKILL_SECTION_FIELDS(GAME_SKILL_SECTION_GETTER_BODY)
#undef GAME_SKILL_SECTION_GETTER_BODY

void RegisterSkillsConfigClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Each field is given as a name and a member pointer. The compiler checks that the pointer
    // exists but not that the name fits it, so a copied line with one half unchanged would still
    // compile and bind the wrong field.
    img.ValueType<SkillBehaviourSettings>("Game", "SkillBehaviourSettings", OrvanEngine::kScriptClassSerializable)
        .Field("mode", &SkillBehaviourSettings::mode)
        .Field("value", &SkillBehaviourSettings::value)
        .Field("flag", &SkillBehaviourSettings::flag)
        .Field("countA", &SkillBehaviourSettings::countA)
        .Field("countB", &SkillBehaviourSettings::countB)
        .Field("factor", &SkillBehaviourSettings::factor)
        .Field("period", &SkillBehaviourSettings::period);
    // The settings field is a value type in turn, registered just above.
    img.ValueType<SkillBehaviourEntry>("Game", "SkillBehaviourEntry", OrvanEngine::kScriptClassSerializable)
        .Field("key", &SkillBehaviourEntry::key)
        .Field("settings", &SkillBehaviourEntry::settings);
    // The sections follow the same pattern, with names running from value1 without gaps. The
    // field's type comes from the member pointer, so changing an int32_t to a float in the class
    // needs no edit here, while a new field does.
    img.Class<SkillsSection01>("Game", "SkillsSection01", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection01::value1).Field("value2", &SkillsSection01::value2).Field("value3", &SkillsSection01::value3).Field("value4", &SkillsSection01::value4).Field("value5", &SkillsSection01::value5).Field("value6", &SkillsSection01::value6).Field("value7", &SkillsSection01::value7).Field("value8", &SkillsSection01::value8).Field("value9", &SkillsSection01::value9).Field("value10", &SkillsSection01::value10).Field("value11", &SkillsSection01::value11).Field("value12", &SkillsSection01::value12).Field("value13", &SkillsSection01::value13);
    img.Class<SkillsSection02>("Game", "SkillsSection02", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection02::value1).Field("value2", &SkillsSection02::value2);
    img.Class<SkillsSection03>("Game", "SkillsSection03", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection03::value1).Field("value2", &SkillsSection03::value2).Field("value3", &SkillsSection03::value3).Field("value4", &SkillsSection03::value4).Field("value5", &SkillsSection03::value5).Field("value6", &SkillsSection03::value6).Field("value7", &SkillsSection03::value7).Field("value8", &SkillsSection03::value8).Field("value9", &SkillsSection03::value9).Field("value10", &SkillsSection03::value10).Field("value11", &SkillsSection03::value11).Field("value12", &SkillsSection03::value12).Field("value13", &SkillsSection03::value13).Field("value14", &SkillsSection03::value14).Field("value15", &SkillsSection03::value15).Field("value16", &SkillsSection03::value16).Field("value17", &SkillsSection03::value17);
    img.Class<SkillsSection04>("Game", "SkillsSection04", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection04::value1);
    // value12 is a string reference among numbers, yet it needs no special call: the member
    // pointer carries its type.
    img.Class<SkillsSection05>("Game", "SkillsSection05", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection05::value1).Field("value2", &SkillsSection05::value2).Field("value3", &SkillsSection05::value3).Field("value4", &SkillsSection05::value4).Field("value5", &SkillsSection05::value5).Field("value6", &SkillsSection05::value6).Field("value7", &SkillsSection05::value7).Field("value8", &SkillsSection05::value8).Field("value9", &SkillsSection05::value9).Field("value10", &SkillsSection05::value10).Field("value11", &SkillsSection05::value11).Field("value12", &SkillsSection05::value12);
    img.Class<SkillsSection06>("Game", "SkillsSection06", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection06::value1).Field("value2", &SkillsSection06::value2).Field("value3", &SkillsSection06::value3).Field("value4", &SkillsSection06::value4).Field("value5", &SkillsSection06::value5).Field("value6", &SkillsSection06::value6).Field("value7", &SkillsSection06::value7).Field("value8", &SkillsSection06::value8).Field("value9", &SkillsSection06::value9).Field("value10", &SkillsSection06::value10).Field("value11", &SkillsSection06::value11).Field("value12", &SkillsSection06::value12).Field("value13", &SkillsSection06::value13).Field("value14", &SkillsSection06::value14).Field("value15", &SkillsSection06::value15).Field("value16", &SkillsSection06::value16).Field("value17", &SkillsSection06::value17).Field("value18", &SkillsSection06::value18).Field("value19", &SkillsSection06::value19).Field("value20", &SkillsSection06::value20).Field("value21", &SkillsSection06::value21).Field("value22", &SkillsSection06::value22).Field("value23", &SkillsSection06::value23).Field("value24", &SkillsSection06::value24).Field("value25", &SkillsSection06::value25).Field("value26", &SkillsSection06::value26).Field("value27", &SkillsSection06::value27).Field("value28", &SkillsSection06::value28).Field("value29", &SkillsSection06::value29);
    img.Class<SkillsSection07>("Game", "SkillsSection07", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection07::value1).Field("value2", &SkillsSection07::value2).Field("value3", &SkillsSection07::value3).Field("value4", &SkillsSection07::value4).Field("value5", &SkillsSection07::value5).Field("value6", &SkillsSection07::value6).Field("value7", &SkillsSection07::value7).Field("value8", &SkillsSection07::value8).Field("value9", &SkillsSection07::value9).Field("value10", &SkillsSection07::value10).Field("value11", &SkillsSection07::value11).Field("value12", &SkillsSection07::value12).Field("value13", &SkillsSection07::value13).Field("value14", &SkillsSection07::value14);
    img.Class<SkillsSection08>("Game", "SkillsSection08", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection08::value1);
    img.Class<SkillsSection09>("Game", "SkillsSection09", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection09::value1).Field("value2", &SkillsSection09::value2).Field("value3", &SkillsSection09::value3).Field("value4", &SkillsSection09::value4).Field("value5", &SkillsSection09::value5).Field("value6", &SkillsSection09::value6).Field("value7", &SkillsSection09::value7).Field("value8", &SkillsSection09::value8).Field("value9", &SkillsSection09::value9).Field("value10", &SkillsSection09::value10);
    img.Class<SkillsSection10>("Game", "SkillsSection10", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection10::value1).Field("value2", &SkillsSection10::value2);
    img.Class<SkillsSection11>("Game", "SkillsSection11", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection11::value1).Field("value2", &SkillsSection11::value2).Field("value3", &SkillsSection11::value3);
    img.Class<SkillsSection12>("Game", "SkillsSection12", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection12::value1);
    img.Class<SkillsSection13>("Game", "SkillsSection13", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection13::value1).Field("value2", &SkillsSection13::value2).Field("value3", &SkillsSection13::value3);
    img.Class<SkillsSection14>("Game", "SkillsSection14", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection14::value1).Field("value2", &SkillsSection14::value2).Field("value3", &SkillsSection14::value3);
    img.Class<SkillsSection15>("Game", "SkillsSection15", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection15::value1).Field("value2", &SkillsSection15::value2).Field("value3", &SkillsSection15::value3);
    img.Class<SkillsSection16>("Game", "SkillsSection16", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection16::value1).Field("value2", &SkillsSection16::value2).Field("value3", &SkillsSection16::value3).Field("value4", &SkillsSection16::value4).Field("value5", &SkillsSection16::value5);
    img.Class<SkillsSection17>("Game", "SkillsSection17", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection17::value1).Field("value2", &SkillsSection17::value2).Field("value3", &SkillsSection17::value3).Field("value4", &SkillsSection17::value4).Field("value5", &SkillsSection17::value5);
    img.Class<SkillsSection18>("Game", "SkillsSection18", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection18::value1).Field("value2", &SkillsSection18::value2).Field("value3", &SkillsSection18::value3).Field("value4", &SkillsSection18::value4);
    img.Class<SkillsSection19>("Game", "SkillsSection19", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection19::value1).Field("value2", &SkillsSection19::value2).Field("value3", &SkillsSection19::value3).Field("value4", &SkillsSection19::value4).Field("value5", &SkillsSection19::value5).Field("value6", &SkillsSection19::value6).Field("value7", &SkillsSection19::value7).Field("value8", &SkillsSection19::value8).Field("value9", &SkillsSection19::value9).Field("value10", &SkillsSection19::value10).Field("value11", &SkillsSection19::value11).Field("value12", &SkillsSection19::value12).Field("value13", &SkillsSection19::value13);
    img.Class<SkillsSection20>("Game", "SkillsSection20", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection20::value1);
    img.Class<SkillsSection21>("Game", "SkillsSection21", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection21::value1).Field("value2", &SkillsSection21::value2);
    img.Class<SkillsSection22>("Game", "SkillsSection22", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection22::value1).Field("value2", &SkillsSection22::value2).Field("value3", &SkillsSection22::value3).Field("value4", &SkillsSection22::value4);
    img.Class<SkillsSection23>("Game", "SkillsSection23", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection23::value1).Field("value2", &SkillsSection23::value2).Field("value3", &SkillsSection23::value3).Field("value4", &SkillsSection23::value4).Field("value5", &SkillsSection23::value5);
    img.Class<SkillsSection24>("Game", "SkillsSection24", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection24::value1).Field("value2", &SkillsSection24::value2).Field("value3", &SkillsSection24::value3).Field("value4", &SkillsSection24::value4).Field("value5", &SkillsSection24::value5).Field("value6", &SkillsSection24::value6);
    img.Class<SkillsSection25>("Game", "SkillsSection25", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection25::value1).Field("value2", &SkillsSection25::value2).Field("value3", &SkillsSection25::value3);
    img.Class<SkillsSection26>("Game", "SkillsSection26", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection26::value1).Field("value2", &SkillsSection26::value2);
    img.Class<SkillsSection27>("Game", "SkillsSection27", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection27::value1).Field("value2", &SkillsSection27::value2).Field("value3", &SkillsSection27::value3);
    img.Class<SkillsSection28>("Game", "SkillsSection28", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection28::value1).Field("value2", &SkillsSection28::value2).Field("value3", &SkillsSection28::value3).Field("value4", &SkillsSection28::value4).Field("value5", &SkillsSection28::value5).Field("value6", &SkillsSection28::value6);
    // Registers the data only. FindEntry and DefaultBehaviourEntries are not named here, so this
    // registration does not expose them to the script image.
    img.Class<SkillsSection29>("Game", "SkillsSection29", OrvanEngine::kScriptClassSerializable).Field("value1", &SkillsSection29::value1).Field("value2", &SkillsSection29::value2).Field("value3", &SkillsSection29::value3).Field("value4", &SkillsSection29::value4);
    // The section fields come from the same list as the constructor and the getters. The #n keeps
    // the digits as written, so 05 gives the name "section05", and each expansion adds one more
    // .Field call to the chain that the final semicolon closes.
    img.Class<ConfigSkillsData>("Game", "ConfigSkillsData")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("skillOrder", &ConfigSkillsData::skillOrder)
        .Field("skillPairs", &ConfigSkillsData::skillPairs)
#define GAME_SKILL_SECTION_REGISTER(n) .Field("section" #n, &ConfigSkillsData::section##n)
        GAME_SKILL_SECTION_FIELDS(GAME_SKILL_SECTION_REGISTER);
#undef GAME_SKILL_SECTION_REGISTER
}
} // namespace Game
