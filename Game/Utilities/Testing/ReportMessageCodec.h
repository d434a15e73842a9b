#pragma once
// The wire form of the in-scene test framework's reports: one ReportMessage per
// TCP connection, fields in network byte order, no framing (the message ends
// with the stream). One routine walks the fields for both directions: the
// writer reads each field, the reader fills it.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
enum class ReportMessageKind : uint8_t
{
    Ping = 0,
    RunBegin = 1,
    RunEnd = 2,
    TestBegin = 3,
    TestEnd = 4,
    SceneListDone = 6,
};

// A finished test's state on the wire.
enum class TestResultState : uint8_t
{
    Pending = 2,
    Skipped = 3,
    Passed = 4,
    CheckFailed = 5,
    ErrorRaised = 6,
    TimedOut = 7,
};

// The flat copy of a test's result that travels in a TestEnd message.
struct TestResultSnapshot
{
    TestResultState state = TestResultState{0};
    std::string messages;
    bool ran = false;
    std::string name;
    std::string fullName;
    std::string id;
    bool passed = false;
    double duration = 0;
    std::string stackTrace;
    bool skipped = false;   // not sent
};

struct ReportMessage
{
    ReportMessageKind kind = ReportMessageKind::Ping;
    int32_t sceneCount = 0;
    int32_t sceneBuildIndex = 0;
    std::string sceneName;
    std::string testFullName;
    float testTimeLimit = 0;
    std::shared_ptr<TestResultSnapshot> result;
};

class IFieldSerializer
{
public:
    virtual ~IFieldSerializer() = default;
    virtual void Serialize(ReportMessageKind& value) = 0;
    virtual void Serialize(TestResultState& value) = 0;
    virtual void Serialize(uint8_t& value) = 0;
    virtual void Serialize(bool& value) = 0;
    virtual void Serialize(int32_t& value) = 0;
    virtual void Serialize(float& value) = 0;
    virtual void Serialize(double& value) = 0;
    virtual void Serialize(std::string& value) = 0;
};

// The stream is not owned; a null stream fails at the first field.
class NetworkOrderWriter final : public IFieldSerializer
{
public:
    explicit NetworkOrderWriter(std::ostream* stream) : m_Stream(stream) {}
    void WriteBytes(std::vector<uint8_t>& bytes);
    void Serialize(ReportMessageKind& value) override;
    void Serialize(TestResultState& value) override;
    void Serialize(uint8_t& value) override;
    void Serialize(bool& value) override;
    void Serialize(int32_t& value) override;
    void Serialize(float& value) override;
    void Serialize(double& value) override;
    void Serialize(std::string& value) override;

private:
    void WriteByte(uint8_t value);
    std::ostream* m_Stream;
};

// A short read leaves the missing bytes of a number at zero; a text cut short
// by the end of the stream is the end-of-stream error.
class NetworkOrderReader final : public IFieldSerializer
{
public:
    explicit NetworkOrderReader(std::istream* stream) : m_Stream(stream) {}
    std::vector<uint8_t> ReadBytes(int32_t count);
    void Serialize(ReportMessageKind& value) override;
    void Serialize(TestResultState& value) override;
    void Serialize(uint8_t& value) override;
    void Serialize(bool& value) override;
    void Serialize(int32_t& value) override;
    void Serialize(float& value) override;
    void Serialize(double& value) override;
    void Serialize(std::string& value) override;

private:
    uint8_t ReadByte();
    size_t ReadSome(uint8_t* data, size_t count);
    std::istream* m_Stream;
};

struct ReportMessageCodec
{
    static void Serialize(ReportMessage& message, IFieldSerializer& serializer);
    static void WriteTo(std::ostream& stream, const ReportMessage& message);
    static ReportMessage ReadFrom(std::istream& stream);
};
} // namespace Game
