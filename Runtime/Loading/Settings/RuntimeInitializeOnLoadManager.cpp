/*
 * Turns a scene load into calls of the stored script methods. InitializeClass hooks two engine
 * callbacks, which filter on the load mode, find the manager if there is one, and run its engine
 * list and then its game list. Each list entry is an index, resolved through the method, class,
 * assembly and namespace tables into four names for the installed runner. Until a runner is set, a
 * scene load runs nothing here.
 */
#include "Runtime/Loading/Settings/RuntimeInitializeOnLoadManager.h"

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// Held outside the manager and not stored with it, so it stays installed when a manager is
// replaced.
RuntimeInitializeOnLoadManager::MethodRunner s_Runner = nullptr;

template <class T>
const T* At(const std::vector<T>& v, int32_t i)
{
    // The null for a bad index lets lookups be chained. The pointer is good only until the vector
    // changes.
    return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
}

void RunIfFirstScene(int loadMode, bool before)
{
    if (loadMode != 2 && loadMode != 4)
        return;
    if (auto* m = static_cast<RuntimeInitializeOnLoadManager*>(GetManagerIfExists(kRuntimeInitializeOnLoadManager)))
        m->RunMethodLists(before);
}
} // namespace

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
    transfer.Transfer(m_BeforeOrvanMethodExecutionOrders, "m_BeforeOrvanMethodExecutionOrders");
    transfer.Transfer(m_AfterOrvanMethodExecutionOrders, "m_AfterOrvanMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Align();
}

ORVAN_IMPLEMENT_SERIALIZE(RuntimeInitializeOnLoadManager)

void RuntimeInitializeOnLoadManager::SetMethodRunner(MethodRunner runner) { s_Runner = runner; }

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetEngineCallbacks().sceneLoadedBeforeAwake.Register(&RunBeforeSceneAwakeMethods);
    GetEngineCallbacks().sceneLoaded.Register(&RunAfterSceneAwakeMethods);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GetEngineCallbacks().sceneLoadedBeforeAwake.Unregister(&RunBeforeSceneAwakeMethods);
    GetEngineCallbacks().sceneLoaded.Unregister(&RunAfterSceneAwakeMethods);
}

void RuntimeInitializeOnLoadManager::RunBeforeSceneAwakeMethods(int, int loadMode) { RunIfFirstScene(loadMode, true); }
void RuntimeInitializeOnLoadManager::RunAfterSceneAwakeMethods(int, int loadMode) { RunIfFirstScene(loadMode, false); }

void RuntimeInitializeOnLoadManager::RunMethodLists(bool before)
{
    const std::vector<int32_t> engine = before ? m_BeforeOrvanMethodExecutionOrders : m_AfterOrvanMethodExecutionOrders;
    RunList(engine);
    // Copied only now, so a change that an engine method made to this list already counts.
    const std::vector<int32_t> game = before ? m_BeforeMethodExecutionOrders : m_AfterMethodExecutionOrders;
    RunList(game);
}

void RuntimeInitializeOnLoadManager::RunList(const std::vector<int32_t>& list)
{
    for (int32_t index : list)
    {
        // Tested for each entry, because a method that has just run may have removed the runner.
        if (!s_Runner)
            return;
        // Indices come from stored data: one out of range is skipped like a missing class.
        const RuntimeInitializeClassMethodInfo* m = At(m_ClassMethodInfos, index);
        // A null carries down the chain: index 5 in a table of 3 methods gives no method, so no
        // class, assembly or namespace, and the entry is skipped.
        const RuntimeInitializeClassInfo* c = m ? At(m_ClassInfos, m->m_ClassIndex) : nullptr;
        const core::string* assembly = c ? At(m_AssemblyNames, c->m_AssemblyNameIndex) : nullptr;
        const core::string* nameSpace = c ? At(m_NamespaceNames, c->m_NamespaceIndex) : nullptr;
        if (!assembly || !nameSpace)
            continue;
        // Copies: the method may change the manager's vectors.
        const core::string a = *assembly;
        const core::string n = *nameSpace;
        // Both c and m are non-null here, since the assembly was found through them.
        const core::string k = c->m_ClassName;
        const core::string name = m->m_MethodName;
        s_Runner(a.c_str(), n.c_str(), k.c_str(), name.c_str());
    }
}
