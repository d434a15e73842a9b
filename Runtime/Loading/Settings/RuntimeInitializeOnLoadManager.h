#pragma once
// The static script methods the build marked to run when the first scene loads,
// before or after its objects wake. The manager holds names and orders only; the
// scripting module installs what finds and runs them.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameManager.h"

struct RuntimeInitializeClassInfo
{
    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    core::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsOrvanClass = false;
    static const char* GetTypeString() { return "ClassInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
        transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
        transfer.Align();
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Align();
        transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
        transfer.Transfer(m_MethodIndex, "m_MethodIndex");
        transfer.Align();
        transfer.Transfer(m_IsOrvanClass, "m_IsOrvanClass");
        transfer.Align();
    }
};

struct RuntimeInitializeClassMethodInfo
{
    int32_t m_ClassIndex = 0;
    core::string m_MethodName;
    int32_t m_OrderNumber = 0;
    static const char* GetTypeString() { return "ClassMethodInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ClassIndex, "m_ClassIndex");
        transfer.Transfer(m_MethodName, "m_MethodName");
        transfer.Align();
        transfer.Transfer(m_OrderNumber, "m_OrderNumber");
        transfer.Align();
    }
};

class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(RuntimeInitializeOnLoadManager)
public:
    // Runs one method: (assembly, namespace, class, method); installed by the scripting module.
    typedef void (*MethodRunner)(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    static void SetMethodRunner(MethodRunner runner);

    static void InitializeClass();
    static void CleanupClass();
    // Scene-load callbacks (scene handle, load mode): only the first scene's load (2) and mode 4 run methods.
    static void RunBeforeSceneAwakeMethods(int scene, int loadMode);
    static void RunAfterSceneAwakeMethods(int scene, int loadMode);
    // The engine's list, then the game's; each copied first, so methods may change the manager.
    void RunMethodLists(bool before);

    std::vector<core::string> m_AssemblyNames;
    std::vector<core::string> m_NamespaceNames;
    std::vector<RuntimeInitializeClassInfo> m_ClassInfos;
    std::vector<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    std::vector<int32_t> m_BeforeOrvanMethodExecutionOrders;
    std::vector<int32_t> m_AfterOrvanMethodExecutionOrders;
    std::vector<int32_t> m_BeforeMethodExecutionOrders;
    std::vector<int32_t> m_AfterMethodExecutionOrders;

protected:
    RuntimeInitializeOnLoadManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~RuntimeInitializeOnLoadManager() override {}

private:
    void RunList(const std::vector<int32_t>& list);
};
