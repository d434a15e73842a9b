/*
 * Holds skill tuning numbers as plain fields, grouped into numbered classes. A new section starts
 * with the defaults written here, ConfigSkillsData owns the sections, and TuningConfig's getters
 * hand them out as mutable references into the run's copy of the settings. Each field is also
 * registered by name in RegisterSkillsConfigClasses, so adding, renaming or removing one means
 * changing both places. Section 29 alone has logic: a list of keyed entries and a lookup in it.
 */
#pragma once
// The skills settings asset's 29 tuning sections: value1..valueN in declaration
// order, each section's defaults from its constructor.
#include <cstdint>

#include "ScriptApi/System.h"
#include "ScriptApi/Object.h"

namespace Game
{
// Section 29's behaviour entries: a character kind's behaviour settings.
struct SkillBehaviourSettings
{
    // The field order matters: DefaultBehaviourEntries fills these by position, so {1, 0.6f,
    // false, 2, 4, 1.0f, 0.0f} sets countA to 2 and countB to 4. Swapping two fields of one type
    // would still compile and would silently change the data.
    int32_t mode = 0;
    float value = 0;
    bool flag = false;
    int32_t countA = 0;
    int32_t countB = 0;
    float factor = 0;
    float period = 0;
};
// Keys may repeat within a list: the default one holds 23 and 25 twice. A lookup by key reaches
// the first of them, so the others are seen only by walking the list.
struct SkillBehaviourEntry
{
    int32_t key = 0;
    SkillBehaviourSettings settings;
};
class SkillsSection01 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 0.6f;
    float value2 = 3.25f;
    float value3 = 2.8f;
    int32_t value4 = 3;
    float value5 = 0.6f;
    int32_t value6 = 3;
    float value7 = 3.0f;
    float value8 = 1.867f;
    float value9 = 5.0f;
    float value10 = 5.6f;
    int32_t value11 = 6;
    bool value12 = true;
    float value13 = 25.0f;
};

class SkillsSection02 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 2.0f;
    float value2 = 5.6f;
};

class SkillsSection03 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 2.9f;
    float value2 = 1.0f;
    float value3 = 23.0f;
    float value4 = 3.0f;
    float value5 = 0.5f;
    float value6 = 5.0f;
    float value7 = 25.0f;
    float value8 = 0.5f;
    float value9 = 2.5f;
    float value10 = 6.0f;
    float value11 = 7.0f;
    float value12 = 3.0f;
    int32_t value13 = 1;
    float value14 = 0.5f;
    float value15 = 5.0f;
    double value16 = 1;
    float value17 = 10.0f;
};

// Even a single value needs its own class, because the section macros paste the number into the
// type, field and getter names.
class SkillsSection04 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 2.1f;
};

class SkillsSection05 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 6.0f;
    float value2 = 4.0f;
    int32_t value3 = 1;
    float value4 = 0.15f;
    float value5 = 0.3f;
    float value6 = 1.15f;
    float value7 = 0.35f;
    float value8 = 1.1f;
    float value9 = 1.0f;
    float value10 = 1.0f;
    float value11 = 0.33f;
    // This initialiser runs for each new section, so every construction makes its string through
    // String::New.
    OrvanEngine::Ref<OrvanEngine::String> value12 = OrvanEngine::String::New("Totem");
};

// The longest section. Its 29 values match 29 Field calls in the registration, and a value added
// here without one there stays unregistered.
class SkillsSection06 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 2.15f;
    float value2 = 3.0f;
    float value3 = 20.0f;
    float value4 = 0.15f;
    float value5 = 0.13f;
    float value6 = 0.007f;
    float value7 = 2.5f;
    float value8 = 1.5f;
    float value9 = 0.15f;
    float value10 = 0.8f;
    float value11 = 0.3f;
    float value12 = 0.15f;
    float value13 = 1.5f;
    int32_t value14 = 8;
    int32_t value15 = 3;
    float value16 = 0.1f;
    float value17 = 1.0f;
    float value18 = 3.5f;
    float value19 = 0.3f;
    float value20 = 1.0f;
    float value21 = 0.65f;
    float value22 = 0.25f;
    float value23 = 5.6f;
    int32_t value24 = 3;
    float value25 = 90.0f;
    int32_t value26 = 5;
    float value27 = 0.5f;
    float value28 = 3.0f;
    float value29 = 3.0f;
};

class SkillsSection07 : public OrvanEngine::ScriptObject
{
public:
    int32_t value1 = 5;
    float value2 = 0.15f;
    float value3 = 11.25f;
    float value4 = 2.25f;
    double value5 = 0.5;
    float value6 = 10.0f;
    int32_t value7 = 1;
    float value8 = 80.0f;
    float value9 = 6.0f;
    float value10 = 1.5f;
    float value11 = 10.0f;
    float value12 = 0.5f;
    float value13 = 1.5f;
    float value14 = 20.0f;
};

class SkillsSection08 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 1.0f;
};

// The leading zero is part of the name: a macro argument of 9 would paste to SkillsSection9. As 09
// is no valid integer literal, the section macros can paste or stringise the number but not
// calculate with it.
class SkillsSection09 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 0.4f;
    float value2 = 0.5f;
    float value3 = 1.0f;
    float value4 = 80.0f;
    float value5 = 2.6f;
    float value6 = 12.0f;
    float value7 = 0.12f;
    float value8 = 0.007f;
    float value9 = 3.25f;
    float value10 = 3.0f;
};

class SkillsSection10 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 3.0f;
    float value2 = 2.0f;
};

class SkillsSection11 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 3.0f;
    float value2 = 2.0f;
    float value3 = 2.0f;
};

class SkillsSection12 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 0.1f;
};

class SkillsSection13 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 30.0f;
    float value2 = 4.0f;
    float value3 = 1.5f;
};

// Has the defaults of section 13 with the last two swapped: value2 is 4 there and 1.5 here. The
// same value number therefore need not mean the same thing in two sections.
class SkillsSection14 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 30.0f;
    float value2 = 1.5f;
    float value3 = 4.0f;
};

class SkillsSection15 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 30.0f;
    float value2 = 0.25f;
    float value3 = 4.0f;
};

class SkillsSection16 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 8.0f;
    float value2 = 4.0f;
    float value3 = 45.0f;
    float value4 = 30.0f;
    float value5 = 0.5f;
};

class SkillsSection17 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 20.0f;
    float value2 = 5.0f;
    float value3 = 0.25f;
    float value4 = 1.4f;
    float value5 = 0.0f;
};

class SkillsSection18 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 25.0f;
    float value2 = 0.75f;
    float value3 = 3.5f;
    float value4 = 5.0f;
};

class SkillsSection19 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 0.35f;
    int32_t value2 = 8;
    float value3 = 45.0f;
    float value4 = 1.4f;
    float value5 = 1.0f;
    float value6 = 10.0f;
    float value7 = 20.0f;
    float value8 = 18.0f;
    float value9 = 2.5f;
    float value10 = 1.5f;
    float value11 = 0.08f;
    float value12 = 0.01f;
    float value13 = 0.0f;
};

class SkillsSection20 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 60.0f;
};

class SkillsSection21 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 8.0f;
    float value2 = 1.0f;
};

class SkillsSection22 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 8.0f;
    float value2 = 8.0f;
    float value3 = 8.0f;
    float value4 = 1.0f;
};

class SkillsSection23 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 1.0f;
    float value2 = 1.0f;
    int32_t value3 = 164;
    float value4 = 5.0f;
    float value5 = 5.0f;
};

class SkillsSection24 : public OrvanEngine::ScriptObject
{
public:
    // Has no initialiser, so a newly made section holds an empty reference here; check it before
    // use.
    OrvanEngine::Ref<OrvanEngine::Object> value1;
    float value2 = 1.0f;
    float value3 = 1.0f;
    float value4 = 3.0f;
    float value5 = 3.0f;
    float value6 = 1.0f;
};

class SkillsSection25 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 4.0f;
    float value2 = 25.0f;
    float value3 = 15.0f;
};

class SkillsSection26 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 2.0f;
    float value2 = 0.65f;
};

class SkillsSection27 : public OrvanEngine::ScriptObject
{
public:
    int32_t value1 = 3;
    float value2 = 1.0f;
    float value3 = 0.75f;
};

// The defaults of value3 to value6 equal those of value2 to value5 in section 17, one place
// further on. Mind the shift when carrying a change from one to the other.
class SkillsSection28 : public OrvanEngine::ScriptObject
{
public:
    float value1 = 2.0f;
    float value2 = 35.0f;
    float value3 = 5.0f;
    float value4 = 0.25f;
    float value5 = 1.4f;
    float value6 = 0.0f;
};

class SkillsSection29 : public OrvanEngine::ScriptObject
{
public:
    int32_t value1 = 6;
    float value2 = 3.5f;
    double value3 = 0;
    // Each new section builds its own list, so editing one section's entries leaves another's
    // alone.
    OrvanEngine::Ref<OrvanEngine::List<SkillBehaviourEntry>> value4 = DefaultBehaviourEntries();
    // The settings of the first entry with the key; all zero when none has it.
    SkillBehaviourSettings FindEntry(int32_t key) const;
    // Static because it runs from value4's initialiser, while the section is still being
    // constructed.
    static OrvanEngine::Ref<OrvanEngine::List<SkillBehaviourEntry>> DefaultBehaviourEntries();
};
} // namespace Game
