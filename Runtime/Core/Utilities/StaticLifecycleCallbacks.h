#pragma once
// Callback lists modules fill while they register, and which the engine's start-up
// and shutdown run: the record exists from its first use (possibly before the
// runtime initialises) until the static clean-up at exit.
//
//   GetStaticLifecycleCallbacks().Register(StaticLifecycleCallbacks::kEngineInitialized, &OnEngineReady);
#include <cstdint>

class StaticInitCleanupTable;

class StaticLifecycleCallbacks
{
public:
    enum List
    {
        kEngineInitialized = 0,   // InitializeEngine, once the modules are started
        kModuleList1 = 1,         // filled by modules, run by none of today's steps
        kEngineCleanup = 2,       // the engine clean-up at player shutdown
        kModulesStarted = 3,      // the module start, with the record as argument
        kListCount = 4,
    };
    enum { kMaxCallbacks = 64 };

    typedef void (*Callback)(void* argument);

    // False (and reported) when the list is full.
    bool Register(List list, Callback callback);
    // The callback gets the user data in place of the invoke's argument.
    bool Register(List list, Callback callback, void* userData);
    // In registration order. Entries added by a callback run in the same walk.
    void Invoke(List list, void* argument = nullptr) const;
    int GetCount(List list) const;

    bool AreModulesStarted() const { return m_ModulesStarted; }
    void SetModulesStarted() { m_ModulesStarted = true; }

private:
    bool Add(List list, Callback callback, void* userData, bool hasUserData);

    struct Entry
    {
        Callback callback;
        void* userData;
        bool hasUserData;
    };
    Entry m_Entries[kListCount][kMaxCallbacks] = {};
    int32_t m_Counts[kListCount] = {};
    bool m_ModulesStarted = false;
};

// The process's record, made (empty) on first use.
StaticLifecycleCallbacks& GetStaticLifecycleCallbacks();

// Runs once per record: the module registrations, the static initialisers that
// have not run yet, then the record's module-started list.
void StartStaticModules(StaticLifecycleCallbacks& callbacks, void (*registerModules)(), StaticInitCleanupTable& table);
// The same on the process's record, table and engine callbacks' module registrations.
void StartStaticModules();
