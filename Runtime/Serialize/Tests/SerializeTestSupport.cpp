/*
 * Supplies the object classes the serialization tests work on and registers them before any test
 * runs. Each Transfer is a single field walk used for every kind of transfer, so the order of its
 * calls sets the stored layout. The test classes stand in under existing class ids, and creating
 * them by id relies on that registration.
 */
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectsClasses.h"

template <class TransferFunction>
void TestBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A transfer that ignores owners skips the field entirely, so its layout has no m_GameObject.
    if (!transfer.IgnoresOwnerReference())
        transfer.Transfer(m_GameObject, "m_GameObject", kHiddenFieldFlag | kStrongReferenceFlag | kOwnerReferenceFlag);
    transfer.Transfer(m_Enabled, "m_Enabled", kHiddenFieldFlag | kToggleFieldFlag);
    transfer.Align();
}
ORVAN_IMPLEMENT_SERIALIZE(TestBehaviour)

TestBehaviour* TestBehaviour::Create()
{
    // Built directly from the type, without a class id lookup, and then given an instance ID.
    Object* o = ProduceHelper<TestBehaviour>(kMemBaseObject, kCreateObjectDefault);
    return static_cast<TestBehaviour*>(RegisterObjectWithNewInstanceID(o));
}

template <class TransferFunction>
void TestRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Flag, "m_Flag");
    // Pads after the flag so that the label's length starts on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Bytes, "m_Bytes");
    transfer.Align();
    transfer.Transfer(m_Names, "m_Names");
    transfer.Transfer(m_Table, "m_Table");
    transfer.Transfer(m_Points, "m_Points");
    transfer.Transfer(m_Strong, "m_Strong", kStrongReferenceFlag);
    transfer.Transfer(m_Weak, "m_Weak");
}
ORVAN_IMPLEMENT_SERIALIZE(TestRecord)

TestRecord* TestRecord::Create()
{
    // The cast holds because the table below ties this id to TestRecord.
    return static_cast<TestRecord*>(ProduceObject(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
}

TestNamed* TestNamed::Create(MemoryLabel label)
{
    return static_cast<TestNamed*>(ProduceObject(ClassID(Material), 0, label, kCreateObjectDefault));
}

void EnsureSerializeTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const ClassImplementation kTestClasses[] = {
        {ClassID(TextAsset), &RegisterClassDescriptor<TestRecord>, nullptr, nullptr, nullptr},
        {ClassID(Material), &RegisterClassDescriptor<TestNamed>, nullptr, nullptr, nullptr},
    };
    // The count must match the rows of the table.
    AddClassImplementations(kTestClasses, 2);
    InitializeObjectsModuleClasses();
}

namespace
{
struct SerializeEnvironment : ::testing::Environment
{
    void SetUp() override { EnsureSerializeTestClasses(); }
};
// Registered during static initialization, before the tests are run. GoogleTest takes ownership of
// the environment, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new SerializeEnvironment);
} // namespace
