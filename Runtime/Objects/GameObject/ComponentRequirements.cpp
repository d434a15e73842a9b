/*
 * Answers which component classes a class requires, which it conflicts with and whether it may
 * occur more than once. Rules are pairs of class numbers; the first query of requirements or
 * conflicts expands them into one list per class, taking in the rules of base classes. Later
 * queries only index those lists, while the question of repeats scans its own array on each call.
 */
#include "Runtime/Objects/GameObject/ComponentRequirements.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
// (class, required class). Classes this program does not register appear by number.
const std::pair<int32_t, int32_t> kRequires[] = {
    {25, 4}, {33, 4}, {198, 4}, {199, 4}, {20, 4}, {108, 4}, {212, 4}, {54, 4}, {53, 4}, {82, 4}, {81, 4},
    {102, 4}, {56, 4}, {183, 4}, {12, 4}, {15, 4}, {50, 4}, {76, 4}, {122, 4}, {133, 4}, {167, 4}, {230, 4},
    {102, 23},
    {57, 54}, {75, 54},
    {92, 20}, {124, 20},
    {223, 224},
    {183, 137},
    {230, 50}, {247, 50},
    {164, 180}, {165, 180}, {166, 180}, {168, 180}, {169, 180}, {170, 180},
};

std::vector<std::pair<int32_t, int32_t>> ConflictPairs()
{
    std::vector<std::pair<int32_t, int32_t>> p;
    // Conflicts are looked up only under the class being added, so a mutual one needs an entry in
    // each direction.
    auto both = [&](int32_t a, int32_t b) {
        p.push_back({a, b});
        p.push_back({b, a});
    };
    both(33, 102);
    both(33, 212);
    both(23, 212);
    for (int32_t a : {54, 56, 57, 75})
        for (int32_t b : {50, 53, 230})
            both(a, b);
    for (int32_t b : {54, 56, 57})
        p.push_back({246, b});
    // 248 also lists itself, so a second 248 is refused as a conflict.
    for (int32_t b : {54, 56, 248})
        p.push_back({248, b});
    return p;
}

const int32_t kMultiple[] = {114, 82, 65, 135, 136, 64, 148, 153, 45, 58, 59, 60, 61, 68, 138, 144, 145, 191,
                             231, 232, 233, 234, 235, 247, 254, 255, 256, 257};

struct Tables
{
    dynamic_array<int32_t> required[kClassIDCount];
    dynamic_array<int32_t> conflicting[kClassIDCount];
    dynamic_array<int32_t> empty;
};

// A class can meet the same rule through several bases; each ID is kept once.
void AddUnique(dynamic_array<int32_t>& list, int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

// Built on first use, once the class tree is known: every registered class
// inherits the rules of the classes it derives from.
Tables& GetTables()
{
    // Never freed, so the references handed out stay valid until the program ends.
    static Tables* tables = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        tables = new Tables();
        std::vector<std::pair<int32_t, int32_t>> conflicts = ConflictPairs();
        for (int32_t c = 0; c < kClassIDCount; ++c)
        {
            for (const auto& rule : kRequires)
                if (rule.first == c || IsDerivedFrom(c, rule.first))
                    AddUnique(tables->required[c], rule.second);
            for (const auto& rule : conflicts)
                if (rule.first == c || IsDerivedFrom(c, rule.first))
                    AddUnique(tables->conflicting[c], rule.second);
        }
    });
    return *tables;
}
}

const dynamic_array<int32_t>& GetRequiredComponentClasses(int32_t classID)
{
    Tables& t = GetTables();
    // The unsigned compare also catches negative IDs: -1 becomes 4294967295 and gets the empty
    // list.
    return uint32_t(classID) < uint32_t(kClassIDCount) ? t.required[classID] : t.empty;
}

const dynamic_array<int32_t>& GetConflictingComponentClasses(int32_t classID)
{
    Tables& t = GetTables();
    return uint32_t(classID) < uint32_t(kClassIDCount) ? t.conflicting[classID] : t.empty;
}

bool AllowsMultipleComponents(int32_t classID)
{
    for (int32_t id : kMultiple)
        if (id == classID || IsDerivedFrom(classID, id))
            return true;
    return false;
}
