// Script components in serialized files: written by the file builder, read back
// through the persistent manager as the player reads them, references between the
// script components of one file, and the serialized-file fuzzer's script seeds,
// which are this builder's output.
//
// ORVAN_UPDATE_FUZZ_SEEDS=1 rewrites the seeds in the source tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "ScriptApi/Tests/ScriptFieldTestClasses.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace
{
using fieldtest::FieldBehaviour;
namespace oe = OrvanEngine;

constexpr int64_t kScriptLocal = 1;
constexpr int64_t kGameObjectLocal = 2;
constexpr int64_t kBehaviourLocal = 4;

struct ScriptFieldFiles : oe::scripttest::ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        fieldtest::RegisterFieldTestClasses();
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        char* previous = getcwd(nullptr, 0);
        m_Previous = previous ? previous : ".";
        std::free(previous);
        ASSERT_EQ(chdir(NewTestFolder("ScriptFieldFiles").c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(m_Previous.c_str()), 0);
        ScriptWorld::TearDown();
    }
    std::string m_Previous;
};

// The behaviour's fields as the file holds them.
void Fill(FieldBehaviour& b, const oe::Ref<oe::GameObject>& owner)
{
    b.level = 7;
    b.title = oe::String::New("seed");
    b.position = oe::Vector3(1, 2, 3);
    b.ints = oe::Array<int32_t>::From({4, 5, 6});
    b.item = oe::New<fieldtest::Item>();
    b.item->id = 9;
    b.items = oe::New<oe::Array<oe::Ref<fieldtest::Item>>>(2);
    // Elements without serialized fields: only their count is in the data.
    b.empties = oe::New<oe::Array<oe::Ref<fieldtest::Empty>>>(100);   // more than the bytes after them
    b.target = owner;
}

// A script asset, a game object with its transform and the script component,
// written as the data builder writes them.
bool WriteScriptFile(const std::string& path, bool typeTrees, std::vector<uint8_t>& bytes)
{
    SerializedFileBuilder b(path);
    auto* script = static_cast<MonoScript*>(b.Produce(ClassID(MonoScript), kScriptLocal));
    auto* go = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), kGameObjectLocal));
    auto* transform = static_cast<::Transform*>(b.Produce(ClassID(Transform), 3));
    auto* behaviour = static_cast<::MonoBehaviour*>(b.Produce(ClassID(MonoBehaviour), kBehaviourLocal));
    if (!script || !go || !transform || !behaviour)
        return false;
    const oe::ScriptClass* klass = oe::ScriptClassOf<FieldBehaviour>();
    script->SetName(klass->name.c_str());
    script->Init(core::string(), core::string(klass->name.c_str()), core::string(klass->nameSpace.c_str()), core::string(klass->image->name.c_str()), false);
    go->SetName("Holder");
    go->AppendComponentNoAwake(transform);
    behaviour->SetScriptInstanceID(script->GetInstanceID());
    behaviour->SetScriptClass(const_cast<oe::ScriptClass*>(klass));
    auto* instance = static_cast<FieldBehaviour*>(GetBehaviourInstance(*behaviour));
    if (!instance)
        return false;
    Fill(*instance, GetScriptingObjectForNative(go).As<oe::GameObject>());
    go->AppendComponentNoAwake(behaviour);
    return b.Write(bytes, typeTrees);
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> LoadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads the file's script component as the player would and checks every field.
void ExpectFieldsReadBack(const std::string& path)
{
    SCOPED_TRACE(path);
    LogCapture log;
    // The script asset first, as the player has its scripts before any scene.
    ::Object* script = FindObjectOrLoad(SerializedFileBuilder::ReferenceTo(path, kScriptLocal));
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->Is<MonoScript>());
    EXPECT_EQ(static_cast<MonoScript*>(script)->GetScriptClass(), oe::ScriptClassOf<FieldBehaviour>());
    ::Object* loaded = FindObjectOrLoad(SerializedFileBuilder::ReferenceTo(path, kBehaviourLocal));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Is<::MonoBehaviour>());
    auto* instance = static_cast<FieldBehaviour*>(GetBehaviourInstance(*static_cast<::MonoBehaviour*>(loaded)));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->level, 7);
    EXPECT_EQ(oe::ToUTF8(instance->title), "seed");
    EXPECT_EQ(instance->position.z, 3);
    ASSERT_TRUE(instance->ints);
    EXPECT_EQ(instance->ints->Length(), 3);
    ASSERT_TRUE(instance->item);
    EXPECT_EQ(instance->item->id, 9);
    ASSERT_TRUE(instance->items);
    EXPECT_EQ(instance->items->Length(), 2);
    ASSERT_TRUE(instance->empties);
    EXPECT_EQ(instance->empties->Length(), 100);
    ASSERT_TRUE(instance->target);
    EXPECT_EQ(instance->target->GetInstanceID(), SerializedFileBuilder::ReferenceTo(path, kGameObjectLocal));
    EXPECT_TRUE(log.ExpectNothing()) << log.ConsoleText();
    // The game object takes its components along; the script asset goes last.
    for (int64_t local : {kGameObjectLocal, int64_t(3), kBehaviourLocal, kScriptLocal})
        if (::Object* o = FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(path, local)))
            ::DestroyObject(o);
    GetPersistentManager().UnloadStream(path, true);
}

struct Seed
{
    const char* name;
    bool typeTrees;
};
const Seed kSeeds[] = {{"script-fields-trees.bin", true}, {"script-fields-plain.bin", false}};

std::string SeedFolder() { return std::string(ORVAN_SOURCE_DIR) + "/Runtime/Serialize/SerializedFile/Fuzz/corpus/"; }
} // namespace

TEST_F(ScriptFieldFiles, ScriptComponentFieldsRoundTripThroughAFile)
{
    for (const Seed& seed : kSeeds)
    {
        const std::string path = std::string("written-") + seed.name;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteScriptFile(path, seed.typeTrees, bytes)) << path;
        ASSERT_TRUE(SaveBytes(path, bytes));
        ExpectFieldsReadBack(path);
        if (std::getenv("ORVAN_UPDATE_FUZZ_SEEDS"))
        {
            EXPECT_TRUE(SaveBytes(SeedFolder() + seed.name, bytes)) << seed.name;
        }
    }
}

TEST_F(ScriptFieldFiles, FuzzSeedsCarryAScriptComponentThatReadsBack)
{
    // The seeds stay files the reader takes whole, down to the script's fields.
    for (const Seed& seed : kSeeds)
    {
        const std::vector<uint8_t> bytes = LoadBytes(SeedFolder() + seed.name);
        ASSERT_FALSE(bytes.empty()) << seed.name << " is missing: run with ORVAN_UPDATE_FUZZ_SEEDS=1";
        const std::string path = std::string("seed-") + seed.name;
        ASSERT_TRUE(SaveBytes(path, bytes));
        ExpectFieldsReadBack(path);
    }
}

namespace
{
// A script asset, then `count` game objects, each with its transform and a link
// component whose next is the following object's link and whose back is the
// previous one's.
bool WriteLinkFile(const std::string& path, int count)
{
    SerializedFileBuilder b(path);
    auto* script = static_cast<MonoScript*>(b.Produce(ClassID(MonoScript), kScriptLocal));
    if (!script)
        return false;
    const oe::ScriptClass* klass = oe::ScriptClassOf<fieldtest::LinkBehaviour>();
    script->SetName(klass->name.c_str());
    script->Init(core::string(), core::string(klass->name.c_str()), core::string(klass->nameSpace.c_str()), core::string(klass->image->name.c_str()), false);
    std::vector<fieldtest::LinkBehaviour*> links;
    for (int i = 0; i < count; ++i)
    {
        auto* go = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), 10 + 3 * int64_t(i)));
        auto* transform = static_cast<::Transform*>(b.Produce(ClassID(Transform), 11 + 3 * int64_t(i)));
        auto* behaviour = static_cast<::MonoBehaviour*>(b.Produce(ClassID(MonoBehaviour), 12 + 3 * int64_t(i)));
        if (!go || !transform || !behaviour)
            return false;
        go->SetName("Link");
        go->AppendComponentNoAwake(transform);
        behaviour->SetScriptInstanceID(script->GetInstanceID());
        behaviour->SetScriptClass(const_cast<oe::ScriptClass*>(klass));
        auto* instance = static_cast<fieldtest::LinkBehaviour*>(GetBehaviourInstance(*behaviour));
        if (!instance)
            return false;
        instance->number = i;
        links.push_back(instance);
        go->AppendComponentNoAwake(behaviour);
    }
    for (int i = 0; i < count; ++i)
    {
        if (i + 1 < count)
            links[i]->next = oe::RefTo(links[i + 1]);
        if (i > 0)
            links[i]->back = oe::RefTo(links[i - 1]);
    }
    std::vector<uint8_t> bytes;
    return b.Write(bytes, false) && SaveBytes(path, bytes);
}

fieldtest::LinkBehaviour* LoadedLink(const std::string& path, int i)
{
    ::Object* o = FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(path, 12 + 3 * int64_t(i)));
    return o && o->Is<::MonoBehaviour>() ? static_cast<fieldtest::LinkBehaviour*>(GetBehaviourInstance(*static_cast<::MonoBehaviour*>(o))) : nullptr;
}

void UnloadLinkFile(const std::string& path, int count)
{
    // Each game object, then its transform and its behaviour, as the file holds them.
    for (int i = 0; i < count; ++i)
        for (int64_t local = 10 + 3 * int64_t(i); local < 13 + 3 * int64_t(i); ++local)
            if (::Object* o = FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(path, local)))
                ::DestroyObject(o);
    if (::Object* o = FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(path, kScriptLocal)))
        ::DestroyObject(o);
    GetPersistentManager().UnloadStream(path, true);
}
} // namespace

TEST_F(ScriptFieldFiles, AComponentReferringToALaterOneOfItsFileGetsItsLiveInstance)
{
    // Three links read in file order: each next is a later component, each back an
    // earlier one, and the middle one is referred to from both sides.
    const std::string path = "links-short.bin";
    ASSERT_TRUE(WriteLinkFile(path, 3));
    LogCapture log;
    GetPersistentManager().LoadFileCompletely(path);
    EXPECT_TRUE(log.ExpectNothing()) << log.ConsoleText();
    fieldtest::LinkBehaviour* links[3] = {LoadedLink(path, 0), LoadedLink(path, 1), LoadedLink(path, 2)};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(links[i], nullptr) << i;
        EXPECT_EQ(links[i]->number, i);
    }
    // The very instances the components hold: nothing read a second time into a new one.
    EXPECT_EQ(links[0]->next.Get(), links[1]);
    EXPECT_EQ(links[1]->next.Get(), links[2]);
    EXPECT_EQ(links[2]->next.Get(), nullptr);
    EXPECT_EQ(links[1]->back.Get(), links[0]);
    EXPECT_EQ(links[2]->back.Get(), links[1]);
    // Destroyed, a behaviour lets go of what its fields name, so the links' cycle ends.
    const auto first = oe::RefTo(links[0]);
    UnloadLinkFile(path, 3);
    EXPECT_EQ(first->next.Get(), nullptr);
}

TEST_F(ScriptFieldFiles, AChainOfLaterReferencesTooLongForTheStackLeavesOnlySomeLinksEmptyAndSaysSo)
{
    const int count = 400;
    const std::string path = "links-long.bin";
    ASSERT_TRUE(WriteLinkFile(path, count));
    LogCapture log;
    GetPersistentManager().LoadFileCompletely(path);
    size_t empty = 0;
    for (int i = 0; i < count; ++i)
    {
        fieldtest::LinkBehaviour* link = LoadedLink(path, i);
        ASSERT_NE(link, nullptr) << i;
        EXPECT_EQ(link->number, i);
        EXPECT_EQ(link->back.Get(), i > 0 ? LoadedLink(path, i - 1) : nullptr) << i;
        if (i + 1 < count && !link->next)
            ++empty;
        else if (i + 1 < count)
        {
            EXPECT_EQ(link->next.Get(), LoadedLink(path, i + 1)) << i;
        }
    }
    // Each read ahead takes some stack, so the chain breaks now and then, never for long.
    EXPECT_GE(empty, 1u);
    EXPECT_LE(empty, size_t(count) / 2);
    size_t said = 0;
    for (const std::string& m : log.Messages())
        said += m.find("is too long to read ahead") != std::string::npos;
    EXPECT_EQ(said, empty) << log.ConsoleText();
    UnloadLinkFile(path, count);
}
