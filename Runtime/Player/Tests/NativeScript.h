#pragma once
// A native script component for frame tests: a MonoBehaviour subclass that
// records its per-frame calls with the time the time manager gives at that moment.
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Player/PlayerLoop.h"

#include <functional>
#include <string>
#include <vector>

namespace frametest
{
    struct Call
    {
        std::string what;       // "<script>.<method>" or another event of the frame
        unsigned long long pass; // player-loop passes run when it happened
        double time;            // the time scripts read
        float deltaTime;
        bool inFixedStep;
    };
    inline std::vector<Call> g_Calls;

    inline void Record(const std::string& what)
    {
        Call c{what, PlayerLoopPassCount(), 0.0, 0.0f, false};
        if (const TimeManager* t = GetTimeManagerIfExists())
        {
            c.time = t->GetCurTime();
            c.deltaTime = t->GetDeltaTime();
            c.inFixedStep = t->IsUsingFixedTimeStep();
        }
        g_Calls.push_back(c);
    }

    inline std::vector<std::string> Names(unsigned long long pass)
    {
        std::vector<std::string> r;
        for (const Call& c : g_Calls)
            if (c.pass == pass)
                r.push_back(c.what);
        return r;
    }

    class RecordingScript : public MonoBehaviour
    {
    public:
        RecordingScript(MemoryLabel label, ObjectCreationMode mode) : MonoBehaviour(label, mode) {}
        std::string name;
        std::function<void(RecordingScript&)> onUpdate;

        void Update() override
        {
            Record(name + ".Update");
            if (onUpdate)
                onUpdate(*this);
        }
        void FixedUpdate() override { Record(name + ".FixedUpdate"); }
        void LateUpdate() override { Record(name + ".LateUpdate"); }

    protected:
        ~RecordingScript() override {}
    };

    // Adds the script to the game object as the scripting layer adds a script
    // component: its methods and execution order are known before it wakes.
    inline RecordingScript* AddRecordingScript(GameObject& go, const char* name, int executionOrder)
    {
        auto* s = static_cast<RecordingScript*>(ProduceHelper<RecordingScript>(kMemBaseObject, kCreateObjectDefault));
        if (s->GetInstanceID() == 0)
            RegisterObjectWithNewInstanceID(s);
        s->Reset();
        s->name = name;
        MonoBehaviour::ScriptMethods methods;
        methods.update = methods.fixedUpdate = methods.lateUpdate = true;
        methods.executionOrder = executionOrder;
        s->SetScriptMethods(methods);
        go.AddComponentInternal(s);
        s->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return s;
    }
}
