// The stored clip beyond its plain curves: packed rotation curves, object-reference
// curves, the muscle clip and its bindings. Expected packed figures come from
// clip_compression.py, a transcription of the stored layout.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipCompression.h"
#include "Runtime/Animation/AnimationClipFuzzTarget.h"
#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Animation/Tests/RozezazTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Engine objects are released through DestroyObject, so the smart pointer must not fall back to a
// plain delete.
struct ClipFormatDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};
using ClipFormatPtr = std::unique_ptr<AnimationClip, ClipFormatDeleter>;

// The class set-up runs on every call, before the object is created, so a test can run alone or in
// any order.
ClipFormatPtr NewFormatClip(const char* name)
{
    InitializeAnimationModuleClasses();
    ClipFormatPtr c(CreateObjectFromCode<AnimationClip>());
    c->SetName(name);
    return c;
}

// Builds identity keys with the same in and out slope at the given times. A test that needs the
// two slope sets to differ changes a key afterwards.
QuaternionCurve RotationCurve(const char* path, std::initializer_list<float> times)
{
    QuaternionCurve c;
    c.path = path;
    const Quaternionf slope(0.25f, 0, -0.25f, 0);
    for (float t : times)
        c.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1), slope, slope));
    // The keys were pushed straight into m_Curve, so the curve's cache is invalidated by hand.
    c.curve.InvalidateCache();
    return c;
}

// Writes the clip and reads the bytes into a fresh, unnamed one, with the same flags on both sides
// so that the reader expects the fields the writer stored. The name in later log messages
// therefore comes from the stream.
ClipFormatPtr RoundTrip(AnimationClip& source, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(source, bytes, flags);
    ClipFormatPtr back = NewFormatClip("");
    // EXPECT is used because ASSERT returns without a value, which a function with a result does
    // not allow. A failed read is recorded and the clip is still handed back.
    EXPECT_TRUE(ReadObjectFromVector(*back, bytes, flags));
    return back;
}

TEST(ClipCompression, QuaternionsPackIntoTheLargestDroppedLayout)
{
    struct Case
    {
        Quaternionf q;
        uint32_t word;
        Quaternionf read;
    };
    // Zero does not read back as exactly 0, since the packed grid has no step there. The component
    // after the dropped one, wrapping from w to x, has the coarser grid: with w dropped, x reads
    // -0.00196 while y and z read -0.00098. The first two words differ in a single bit, which
    // carries the sign of the dropped component.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 1), 0x7fdff7fbu, Quaternionf(-0.0019569f, -0.0009775f, -0.0009775f, 0.9999971f)},
        {Quaternionf(0, 0, 0, -1), 0x7fdff7ffu, Quaternionf(-0.0019569f, -0.0009775f, -0.0009775f, -0.9999971f)},
        // A tie keeps the lower index as the dropped one.
        {Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), 0xbfeff3f8u, Quaternionf(0.4980291f, -0.5029354f, 0.4995112f, 0.4995112f)},
        {Quaternionf(0, 0.70710678f, 0, 0.70710678f), 0xda5feff9u, Quaternionf(-0.0009775f, 0.7074651f, -0.0019569f, 0.7067449f)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PackClipQuaternion(c.q), c.word) << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w;
        const Quaternionf r = UnpackClipQuaternion(c.word);
        EXPECT_NEAR(r.x, c.read.x, 1e-6f);
        EXPECT_NEAR(r.y, c.read.y, 1e-6f);
        EXPECT_NEAR(r.z, c.read.z, 1e-6f);
        EXPECT_NEAR(r.w, c.read.w, 1e-6f);
    }
    // Words whose three components sum past one rebuild the fourth as 0, not NaN.
    const Quaternionf damaged = UnpackClipQuaternion(0xffffffffu);
    // With all bits set, the three stored components read as 1, so the rebuilt one would be the
    // root of 1 - 3 = -2. Here w is the rebuilt component, which is why it is the one tested.
    EXPECT_TRUE(std::isfinite(damaged.w));
}

TEST(ClipCompression, KeyTimesPackAsHundredthsBetweenKeys)
{
    struct Case
    {
        std::vector<float> times;
        uint8_t bits;
        size_t bytes;
        std::vector<float> read;
    };
    // Times are rounded to hundredths and stored as steps from the key before. In the first case
    // 0, 50 and 100 become the steps 0, 50 and 50; 50 needs 6 bits, and 3 keys of 6 bits make 18
    // bits, or 3 bytes. In the second the steps are 0, 75 and 75, which need 7 bits and 21 bits in
    // total, again 3 bytes. A single key at 0 needs no bits at all.
    const Case cases[] = {
        {{0, 0.5f, 1.004f}, 6, 3, {0, 0.5f, 1.0f}},
        {{-0.5f, 0.25f, 1.0f}, 7, 3, {0, 0.75f, 1.5f}},   // shifted so the earliest reads 0
        {{0}, 0, 0, {0}},
    };
    for (const Case& c : cases)
    {
        AnimationCurveQuat curve;
        for (float t : c.times)
            curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 0)));
        CompressedAnimationCurve packed;
        CompressRotationCurve("Arm", curve, packed);
        EXPECT_EQ(packed.m_Times.m_BitSize, c.bits);
        EXPECT_EQ(packed.m_Times.m_Data.size(), c.bytes);
        EXPECT_EQ(packed.m_Slopes.m_BitSize, 0) << "all slopes equal";
        core::string path;
        AnimationCurveQuat back;
        // A null result means the curve was decoded. ASSERT stops here otherwise, since the checks
        // below would look at a curve that was not filled.
        ASSERT_EQ(DecompressRotationCurve(packed, path, back), nullptr);
        EXPECT_EQ(path, "Arm");
        ASSERT_EQ(back.m_Curve.size(), c.read.size());
        for (size_t i = 0; i < c.read.size(); ++i)
            EXPECT_NEAR(back.m_Curve[i].time, c.read[i], 1e-6f);
    }
}

TEST(AnimationClipFormat, ACompressedClipStoresItsRotationsPackedAndSaysOnceAboutNegativeTimes)
{
    ClipFormatPtr a = NewFormatClip("Swing");
    a->SetCompressed(true);
    QuaternionCurve early = RotationCurve("Arm", {-0.5f, 0.5f});
    early.curve.m_Curve[1].outSlope = Quaternionf(0, 1, 0, 0);   // in and out differ: both sets stored
    a->GetRotationCurves().push_back(early);
    // A second curve with a negative time: the log must still hold one message for the whole clip,
    // not one a curve.
    a->GetRotationCurves().push_back(RotationCurve("Leg", {-1.0f, 0}));
    LogCapture log;
    ClipFormatPtr b = RoundTrip(*a);
    EXPECT_TRUE(log.ExpectMessages({"Animation Clip Swing contains negative time keys. This may cause your animation to look wrong, as negative time "
                                    "keys are not supported in compressed animation clips!"}));
    ASSERT_EQ(b->GetRotationCurves().size(), 2u);
    const AnimationCurveQuat& arm = b->GetRotationCurves()[0].curve;
    EXPECT_EQ(b->GetRotationCurves()[0].path, "Arm");
    ASSERT_EQ(arm.m_Curve.size(), 2u);
    // The keys at -0.5 and 0.5 move together by 0.5, so their spacing of one second is kept.
    EXPECT_NEAR(arm.m_Curve[0].time, 0, 1e-6f);
    EXPECT_NEAR(arm.m_Curve[1].time, 1.0f, 1e-6f);
    EXPECT_NEAR(arm.m_Curve[0].value.w, 0.9999971f, 1e-6f);
    // Slopes over [-0.25, 1] in 6 bits: 0.25 reads back within one step, the out-slope kept apart.
    EXPECT_NEAR(arm.m_Curve[0].inSlope.x, 0.25f, 1.25f / 63);
    EXPECT_NEAR(arm.m_Curve[1].outSlope.y, 1.0f, 1e-6f);
    EXPECT_NEAR(arm.m_Curve[1].inSlope.y, 0.0f, 1.25f / 63);

    // The flag leaves the packed curves out of the tree and the stream; a read under it keeps what the clip had.
    TypeTree packedTree, leftOutTree;
    // The trees are generated while the clip is compressed, because the flag's effect depends on
    // that. The first one also serves below as the stored tree for the bytes written without the
    // flag.
    GenerateTypeTree(*a, packedTree);
    GenerateTypeTree(*a, leftOutTree, kDontTransferCompressedRotations);
    EXPECT_FALSE(packedTree.Root().FindChild("m_CompressedRotationCurves").IsNull());
    EXPECT_TRUE(leftOutTree.Root().FindChild("m_CompressedRotationCurves").IsNull());
    ClipFormatPtr c = RoundTrip(*a, kDontTransferCompressedRotations);
    EXPECT_TRUE(c->GetRotationCurves().empty());
    // On an uncompressed clip the flag changes nothing: the field stays in the tree, so the layout
    // differs only when both the flag and compression are set.
    a->SetCompressed(false);
    TypeTree plainTree;
    GenerateTypeTree(*a, plainTree, kDontTransferCompressedRotations);
    EXPECT_FALSE(plainTree.Root().FindChild("m_CompressedRotationCurves").IsNull());

    // The stored-tree reader decodes the packed curves when the stream has them.
    a->SetCompressed(true);
    // The bytes are written without the flag and with compression on again, so they match
    // packedTree, which was generated under the same two conditions.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    ClipFormatPtr d = NewFormatClip("");
    ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*d, bytes, packedTree));
    ASSERT_EQ(d->GetRotationCurves().size(), 2u);
    // The Leg keys at -1 and 0 were shifted by their own earliest time, so the second one reads 1.
    EXPECT_NEAR(d->GetRotationCurves()[1].curve.m_Curve[1].time, 1.0f, 1e-6f);
}

// Packed parts come from a file: counts and widths that disagree with the bytes
// would read past them, so the curve is dropped and named.
TEST(AnimationClipFormat, PackedCurvesThatDisagreeWithTheirBytesAreDropped)
{
    struct Case
    {
        const char* why;
        // A captureless lambda converts to this plain function pointer, which lets the table hold
        // a different change for each case.
        void (*damage)(CompressedAnimationCurve&);
        const char* problem;
    };
    // Each change has to get past the earlier checks to reach its own message. The huge count is
    // written to times and values alike, or the count mismatch would be reported first. For the
    // width, two times need 6 bits each and fit in 2 bytes, while 40 bits each would need 10. For
    // the slopes, two keys allow 8 or 16 items, so 5 is neither.
    const Case cases[] = {
        {"values", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 3; }, "the times and values disagree in count"},
        {"times", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = c.m_Values.m_NumItems = 1u << 30; }, "the packed data is shorter than its items"},
        {"width", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 40; }, "the packed data is shorter than its items"},
        {"slopes", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; }, "the slopes are neither four nor eight a key"},
        {"range", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Range = std::nanf(""); }, "the slope range is not finite"},
    };
    for (const Case& c : cases)
    {
        AnimationCurveQuat curve = RotationCurve("Arm", {0, 0.5f}).curve;
        CompressedAnimationCurve packed;
        CompressRotationCurve("Arm", curve, packed);
        c.damage(packed);
        ClipFormatPtr clip = NewFormatClip("Damaged");
        LogCapture log;
        // The packed curve is handed over directly, so the message is tested without a stream in
        // between.
        clip->DecompressRotationCurves({packed});
        EXPECT_TRUE(clip->GetRotationCurves().empty()) << c.why;
        EXPECT_TRUE(log.ExpectMessages({std::string("Animation clip 'Damaged': the packed curve on 'Arm' is not used: ") + c.problem + "."})) << c.why;
    }
}

TEST(AnimationClipFormat, ObjectCurvesHoldTheirLastKeyOneFrameAndKeepTheirReferences)
{
    ClipFormatPtr a = NewFormatClip("Flip");
    a->SetSampleRate(30);
    PPtrCurve sprite;
    sprite.path = "Body";
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    PPtrKeyframe key;
    key.time = 2;
    // The clip refers to itself, which gives the key a real object to point at without creating
    // another one.
    key.value = PPtr<Object>::FromInstanceID(a->GetInstanceID());
    sprite.curve.push_back(key);
    a->GetPPtrCurves().push_back(sprite);
    float first = 0, last = 0;
    a->GetRange(first, last);
    EXPECT_FLOAT_EQ(first, 2.0f);
    // One key alone would make a range of no length; the extra frame at 30 samples a second ends
    // it at 2 + 1/30.
    EXPECT_FLOAT_EQ(last, 2.0f + 1.0f / 30);

    ClipFormatPtr b = RoundTrip(*a);
    ASSERT_EQ(b->GetPPtrCurves().size(), 1u);
    EXPECT_EQ(b->GetPPtrCurves()[0].attribute, "m_Sprite");
    EXPECT_EQ(b->GetPPtrCurves()[0].classID, 212);
    ASSERT_EQ(b->GetPPtrCurves()[0].curve.size(), 1u);
    EXPECT_EQ(b->GetPPtrCurves()[0].curve[0].value.GetInstanceID(), a->GetInstanceID());

    // Keys out of order would pick the wrong object: the loaded curve is dropped.
    PPtrKeyframe back = key;
    // The new key at 1 is appended behind the one at 2, so the times run backwards in the stored
    // order.
    back.time = 1;
    a->GetPPtrCurves()[0].curve.push_back(back);
    LogCapture log;
    ClipFormatPtr c = RoundTrip(*a);
    EXPECT_TRUE(c->GetPPtrCurves().empty());
    EXPECT_TRUE(log.ExpectMessages({"Animation clip 'Flip': the curve on 'Body' is not used: key times are not increasing."}));
}

TEST(AnimationClipFormat, AnEventKeepsItsObjectArgumentInTheStoredOrder)
{
    ClipFormatPtr a = NewFormatClip("Cue");
    AnimationEvent e;
    e.time = 0.25f;
    e.functionName = "OnCue";
    e.objectReferenceParameter = PPtr<Object>::FromInstanceID(a->GetInstanceID());
    e.floatParameter = 1.5f;
    a->GetEvents().push_back(e);
    ClipFormatPtr b = RoundTrip(*a);
    ASSERT_EQ(b->GetEvents().size(), 1u);
    EXPECT_EQ(b->GetEvents()[0].objectReferenceParameter.GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(b->GetEvents()[0].floatParameter, 1.5f);

    TypeTree tree;
    GenerateTypeTree(*a, tree);
    const TypeTreeIterator events = tree.Root().FindChild("m_Events");
    ASSERT_FALSE(events.IsNull());
    // vector > Array > (size, data): the record's fields in their stored order.
    TypeTreeIterator record = events.FirstChild().FirstChild().Next();
    ASSERT_FALSE(record.IsNull());
    std::vector<std::string> names;
    for (TypeTreeIterator f = record.FirstChild(); !f.IsNull(); f = f.Next())
        names.push_back(f.Name());
    // The comparison covers order as well as names. A round trip alone would not notice a moved
    // field, because writer and reader would move together.
    EXPECT_EQ(names, (std::vector<std::string>{"time", "functionName", "data", "objectReferenceParameter", "floatParameter", "intParameter", "messageOptions"}));
}

// A muscle clip with a streamed part of one curve: keys at 0 and a closing frame at 3 s.
rozezaz::animation::ClipMuscleConstant* BuildMuscleClip(AnimationClip& clip, float start, float stop)
{
    using namespace rozezaz::animation;
    // The muscle clip and its tables come from the clip's own allocator, so nothing here is freed
    // by hand and the result must not be used after the clip is destroyed.
    rozezaz::memory::ChainedAllocator& alloc = clip.GetAllocator();
    ClipMuscleConstant* cmc = alloc.Construct<ClipMuscleConstant>(16);
    Clip* c = alloc.Construct<Clip>(8);
    // Two pairs, of which the loop reads the first number as the frame's time: 0, then 3.
    const float frames[] = {0, 0, 3, 0};
    std::vector<uint32_t> words;
    for (int f = 0; f < 2; ++f)
    {
        uint32_t t;
        // The word must hold the float's bit pattern, so the bytes are copied; a numeric
        // conversion would store the integer 3 instead. Each frame takes seven words: the time, a
        // 1, and five zeros, which makes 14 words in total.
        std::memcpy(&t, &frames[f * 2], 4);
        words.push_back(t);
        words.push_back(1);
        words.push_back(0);
        for (int k = 0; k < 4; ++k)
            words.push_back(0);
    }
    uint32_t* data = alloc.ConstructArray<uint32_t>(words.size(), 4);
    std::memcpy(data, words.data(), words.size() * 4);
    c->m_StreamedClip.data = data;
    // The count is in 32-bit words, not bytes, unlike the size given to memcpy above.
    c->m_StreamedClip.m_DataCount = static_cast<uint32_t>(words.size());
    c->m_StreamedClip.curveCount = 1;
    cmc->m_Clip = c;
    cmc->m_StartTime = start;
    cmc->m_StopTime = stop;
    cmc->m_LoopTime = true;
    cmc->m_AverageAngularSpeed = 0.2f;
    return cmc;
}

TEST(AnimationClipFormat, AMuscleClipIsStoredCheckedAndDroppedWhenItsTablesLie)
{
    ClipFormatPtr a = NewFormatClip("Stride");
    rozezaz::animation::ClipMuscleConstant* cmc = BuildMuscleClip(*a, 0.5f, 2.5f);
    // The size is a number given by the caller, not measured from the tables; the test later
    // expects the same 4096 back from the stream.
    a->SetMuscleClip(cmc, 4096);
    GenericBinding b;
    b.path = 7;
    b.attribute = 1;
    b.classID = 4;
    a->GetGenericBindings().push_back(b);
    a->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)));
    // The length is the stop time less the start time, 2.5 - 0.5, and not the 3 seconds that the
    // streamed frames span.
    EXPECT_FLOAT_EQ(a->GetLength(), 2.0f) << "a non-legacy clip lasts as its muscle clip";
    a->SetLegacy(true);
    // The clip has no plain curves, so its length as a legacy clip is 0 even though the muscle
    // clip is still set.
    EXPECT_FLOAT_EQ(a->GetLength(), 0.0f) << "a legacy one as its curves";
    a->SetLegacy(false);

    ClipFormatPtr r = RoundTrip(*a);
    ASSERT_NE(r->GetRuntimeMuscleClip(), nullptr);
    EXPECT_FLOAT_EQ(r->GetDuration(), 2.0f);
    EXPECT_TRUE(r->IsLooping());
    EXPECT_FLOAT_EQ(r->GetAverageAngularSpeed(), 0.2f);
    EXPECT_EQ(r->GetMuscleClipSize(), 4096u);
    ASSERT_EQ(r->GetGenericBindings().size(), 1u);
    EXPECT_EQ(r->GetGenericBindings()[0].path, 7u);
    EXPECT_EQ(r->GetGenericBindings()[0].classID, 4);
    EXPECT_EQ(r->GetBounds().m_Center.y, 2.0f);

    // A channel index beyond the curve count would index past the samples.
    cmc->m_IndexArray[20] = 3;
    LogCapture log;
    ClipFormatPtr bad = RoundTrip(*a);
    EXPECT_EQ(bad->GetRuntimeMuscleClip(), nullptr);
    EXPECT_EQ(bad->GetMuscleClipSize(), 0u);
    // The bindings go together with the muscle clip they describe, so a dropped clip does not keep
    // bindings with no values behind them.
    EXPECT_TRUE(bad->GetGenericBindings().empty());
    EXPECT_FLOAT_EQ(bad->GetDuration(), 0.0f);
    EXPECT_FALSE(bad->IsLooping());
    EXPECT_TRUE(log.ExpectMessages({"Animation clip 'Stride': the muscle clip is not used: a channel names a curve beyond the curve count."}));

    // Counts size the sampling cache: one no stored data backs would allocate gigabytes.
    cmc->m_IndexArray[20] = -1;
    cmc->m_Clip->m_DenseClip.m_CurveCount = 0x40000000u;
    log.Clear();
    ClipFormatPtr huge = RoundTrip(*a);
    EXPECT_EQ(huge->GetRuntimeMuscleClip(), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Animation clip 'Stride': the muscle clip is not used: a curve count is larger than its data."}));

    // A clip without one stores a default constant but reports none.
    ClipFormatPtr plain = RoundTrip(*NewFormatClip("Plain"));
    EXPECT_EQ(plain->GetRuntimeMuscleClip(), nullptr);
}
// The fuzz target's seeds: a full clip (packed rotations, an object curve, a muscle
// clip, events) cut at every length and with every word made huge, through each reader.
TEST(AnimationClipFormat, TheLoadFuzzTargetEndsCleanlyOnCutAndDamagedClips)
{
    ClipFormatPtr a = NewFormatClip("Seed");
    a->SetCompressed(true);
    a->GetRotationCurves().push_back(RotationCurve("Arm", {0, 0.5f, 1}));
    FloatCurve f;
    f.attribute = "_Color.r";
    f.classID = 23;
    f.curve.m_Curve.push_back(KeyframeTpl<float>(0, 1));
    f.curve.m_Curve.push_back(KeyframeTpl<float>(1, 0));
    a->GetFloatCurves().push_back(f);
    PPtrCurve p;
    p.path = "Body";
    p.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>()});
    a->GetPPtrCurves().push_back(p);
    a->SetMuscleClip(BuildMuscleClip(*a, 0, 2), 4096);
    AnimationEvent e;
    e.time = 0.5f;
    e.functionName = "OnBeat";
    a->GetEvents().push_back(e);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*a, bytes);
    // Makes sure the seed has real content; with an almost empty stream the loops below would pass
    // without testing much.
    ASSERT_GT(bytes.size(), 100u);

    // The damaged inputs may log many messages; the capture takes them up, and they are not
    // compared with anything.
    LogCapture quiet;
    std::vector<uint8_t> input;
    // The first byte of an input selects the reader, so each of the three modes gets the full set
    // of cuts and changes. There are no checks inside the loops: the test passes when the calls
    // return.
    for (uint8_t mode = 0; mode < 3; ++mode)
    {
        // The bound is inclusive, so the cuts run from an empty stream up to the complete one.
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
        {
            input.assign(1, mode);
            input.insert(input.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            RunClipLoadFuzzInput(input.data(), input.size());
        }
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            // The input is rebuilt from the intact bytes for each position, so one changed word at
            // a time is tested and changes do not pile up.
            input.assign(1, mode);
            input.insert(input.end(), bytes.begin(), bytes.end());
            // The 1 steps over the mode byte, which keeps the changed word aligned with the words
            // of the stream.
            std::memset(&input[1 + at], 0xff, 4);
            RunClipLoadFuzzInput(input.data(), input.size());
        }
    }
    // The undamaged plain stream still plays: its muscle clip passed the check.
    ClipFormatPtr back = RoundTrip(*a);
    EXPECT_NE(back->GetRuntimeMuscleClip(), nullptr);
    EXPECT_EQ(back->GetRotationCurves().size(), 1u);
}

// An older stored layout: the current fields under another version, with the kind of clip
// that came before the legacy flag.
struct OlderClipLayout
{
    AnimationClip* clip;
    int version;
    bool withType;
    int32_t animationType;
    static const char* GetTypeString() { return "AnimationClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        clip->Transfer(transfer);
        // Set after the clip's own transfer, so that this version is the one that remains.
        transfer.SetVersion(version);
        if (withType)
            transfer.Transfer(animationType, "m_AnimationType");
    }
};

// Writes the source under an older version and reads it back through a type tree made from the
// same wrapper, so tree and bytes agree. The reader therefore sees the older layout by its field
// names.
ClipFormatPtr ReadOlder(AnimationClip& source, int version, bool withType, int32_t animationType, bool withBindingConstant = true)
{
    OlderClipLayout older{&source, version, withType, animationType};
    TypeTree tree;
    rozezaz_test::Tree(older, "AnimationClip", tree);
    // Renaming the node hides the field from a reader that looks it up by name, while the tree
    // still describes the bytes and the fields after it stay in place.
    if (!withBindingConstant)
        tree.SetFieldName(static_cast<size_t>(rozezaz_test::FindNode(tree, "m_ClipBindingConstant")), "m_Retired");
    const dynamic_array<uint8_t> bytes = rozezaz_test::Write(older, nullptr);
    ClipFormatPtr back = NewFormatClip("");
    EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*back, bytes, tree));
    return back;
}

TEST(AnimationClipFormat, OlderClipsTakeTheLegacyKindTheRootNamesAndTheBindingsOfTheirValueList)
{
    using namespace rozezaz;
    // Before version 6 the kind decides (1 legacy, absent counts as 1), whatever the flag says.
    ClipFormatPtr a = NewFormatClip("Old");
    a->SetLegacy(false);
    struct Kind
    {
        int version;
        bool withType;
        int32_t type;
        bool legacy;
    };
    // The clip's own flag is false in all four cases, so a true result can come only from the
    // version and kind. In the last case version 6 with kind 1 stays false, which shows that the
    // flag has taken over.
    for (const Kind& k : {Kind{5, false, 0, true}, Kind{5, true, 2, false}, Kind{5, true, 1, true}, Kind{6, true, 1, false}})
        EXPECT_EQ(ReadOlder(*a, k.version, k.withType, k.type)->IsLegacy(), k.legacy) << k.version << " " << k.withType << " " << k.type;

    // Version 4: a generic clip's motion curves on the animator read as root curves; a humanoid
    // clip (a muscle curve) keeps them, and so does version 5.
    FloatCurve motion;
    motion.classID = 95;
    motion.attribute = "MotionQ.w";
    motion.curve.m_Curve.push_back(KeyframeTpl<float>(0, 1));
    // The same attribute under another class, to show that the rename looks at the class as well
    // as the name.
    FloatCurve other = motion;
    other.classID = 4;
    a->GetFloatCurves() = {motion, other};
    ClipFormatPtr generic = ReadOlder(*a, 4, false, 1);
    ASSERT_EQ(generic->GetFloatCurves().size(), 2u);
    EXPECT_EQ(generic->GetFloatCurves()[0].attribute, "RootQ.w");
    EXPECT_EQ(generic->GetFloatCurves()[1].attribute, "MotionQ.w") << "only the animator's curves";
    EXPECT_EQ(ReadOlder(*a, 5, false, 1)->GetFloatCurves()[0].attribute, "MotionQ.w");
    FloatCurve muscle = motion;
    // Channels 0 to 13 are the Motion and Root names, so channel 20 is one the reader can take as
    // the mark of a humanoid clip. The name table must be built by now, or the attribute would not
    // match a channel.
    muscle.attribute = GetMuscleClipChannelName(20);
    a->GetFloatCurves().push_back(muscle);
    EXPECT_EQ(ReadOlder(*a, 4, false, 1)->GetFloatCurves()[0].attribute, "MotionQ.w");
    a->GetFloatCurves().clear();

    // Data without a binding constant: a binding a transform channel of the muscle clip's value
    // list (position: 3 values) and one a float.
    animation::ClipMuscleConstant* cmc = BuildMuscleClip(*a, 0, 2);
    animation::ValueArrayConstant* values = a->GetAllocator().Construct<animation::ValueArrayConstant>(8);
    animation::ValueConstant* list = a->GetAllocator().ConstructArray<animation::ValueConstant>(4, 4);
    // The three position names follow one another in the value name table, and they share the id 7
    // below, so they belong to one transform channel. The fourth value has an ordinary type and
    // its own id.
    const uint32_t types[] = {ValueNameID(kPositionXName), ValueNameID(kPositionXName + 1), ValueNameID(kPositionXName + 2), 12345u};
    const uint32_t ids[] = {7, 7, 7, 9};
    for (int i = 0; i < 4; ++i)
        list[i].m_ID = ids[i], list[i].m_TypeID = types[i];
    values->m_Count = 4;
    values->m_ValueArray = list;
    cmc->m_Clip->m_Binding = values;
    a->SetMuscleClip(cmc, 4096);
    ClipFormatPtr bound = ReadOlder(*a, 6, false, 1, false);
    ASSERT_NE(bound->GetRuntimeMuscleClip(), nullptr);
    // Four values become two bindings: the three position components collapse into one, and the
    // float stands alone.
    ASSERT_EQ(bound->GetGenericBindings().size(), 2u);
    const GenericBinding& position = bound->GetGenericBindings()[0];
    EXPECT_EQ(std::tuple(position.path, position.attribute, position.classID), std::tuple(7u, 1u, uint16_t(4)));
    const GenericBinding& value = bound->GetGenericBindings()[1];
    // For the float, the value's id 9 becomes the attribute and the path is 0, whereas the
    // position's id 7 became its path.
    EXPECT_EQ(std::tuple(value.path, value.attribute, value.classID), std::tuple(0u, 9u, uint16_t(95)));
    // With the constant stored its own bindings are read, nothing added.
    EXPECT_TRUE(ReadOlder(*a, 6, false, 1)->GetGenericBindings().empty());
}
} // namespace
