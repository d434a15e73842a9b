/*
 * Converts report messages to and from bytes on a stream. ReportMessageCodec::Serialize walks the
 * fields in one fixed order and hands each to a serializer, which either writes it or fills it in.
 * The kind travels first because it decides how many of the later fields are present. Numbers are
 * reversed on little-endian hosts, while texts go out as a byte count followed by their bytes
 * unchanged.
 */
#include "Game/Utilities/Testing/ReportMessageCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
// Fixed at compile time; when false, number bytes are already in network order and are not
// reversed.
constexpr bool kReportLittleEndian = std::endian::native == std::endian::little;

template <class T>
std::vector<uint8_t> ReportBytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

template <class T>
T ReportValueOf(const std::vector<uint8_t>& bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

// Of the named kinds only TestEnd (4) passes. An unnamed value read from a stream, such as 7,
// passes too.
bool ReportHasResultFields(ReportMessageKind kind)
{
    const auto k = static_cast<uint8_t>(kind);
    return !(k <= 3 || k == 5 || k == 6);
}

// Adds TestBegin (3) to the kinds above, so a kind with result fields has test fields as well.
bool ReportHasTestFields(ReportMessageKind kind)
{
    const auto k = static_cast<uint8_t>(kind);
    return !(k <= 2 || k == 5 || k == 6);
}
} // namespace

// ---- writer ------------------------------------------------------------------

void NetworkOrderWriter::WriteBytes(std::vector<uint8_t>& bytes)
{
    if (!m_Stream)
        ThrowNullReference();
    // Reverses the caller's vector in place. The integer 1 is held as 01 00 00 00 on a
    // little-endian host and leaves as 00 00 00 01.
    if (kReportLittleEndian)
        std::reverse(bytes.begin(), bytes.end());
    m_Stream->write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void NetworkOrderWriter::WriteByte(uint8_t value)
{
    if (!m_Stream)
        ThrowNullReference();
    m_Stream->put(static_cast<char>(value));
}

void NetworkOrderWriter::Serialize(ReportMessageKind& value) { WriteByte(static_cast<uint8_t>(value)); }
void NetworkOrderWriter::Serialize(TestResultState& value) { WriteByte(static_cast<uint8_t>(value)); }
void NetworkOrderWriter::Serialize(uint8_t& value) { WriteByte(value); }
void NetworkOrderWriter::Serialize(bool& value) { WriteByte(value ? 1 : 0); }
void NetworkOrderWriter::Serialize(int32_t& value)
{
    std::vector<uint8_t> bytes = ReportBytesOf(value);
    WriteBytes(bytes);
}
void NetworkOrderWriter::Serialize(float& value)
{
    std::vector<uint8_t> bytes = ReportBytesOf(value);
    WriteBytes(bytes);
}
void NetworkOrderWriter::Serialize(double& value)
{
    std::vector<uint8_t> bytes = ReportBytesOf(value);
    WriteBytes(bytes);
}
void NetworkOrderWriter::Serialize(std::string& value)
{
    // Checked ahead of the length, so a null stream is reported as such whatever the text.
    if (!m_Stream)
        ThrowNullReference();
    if (value.size() > static_cast<size_t>(INT32_MAX))
        ThrowArgument("The text is too long for a report message.");
    // Counts bytes, not characters: "abc" becomes 00 00 00 03 61 62 63.
    int32_t count = static_cast<int32_t>(value.size());
    Serialize(count);
    // Written directly, since WriteBytes would reverse the text on a little-endian host.
    m_Stream->write(value.data(), static_cast<std::streamsize>(value.size()));
}

// ---- reader ------------------------------------------------------------------

size_t NetworkOrderReader::ReadSome(uint8_t* data, size_t count)
{
    if (!m_Stream)
        ThrowNullReference();
    if (count == 0)
        return 0;
    m_Stream->read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(count));
    const auto got = static_cast<size_t>(m_Stream->gcount());
    // A short read sets the fail and end-of-file bits. They are cleared so the stream is not left
    // failed, while the bad bit is kept.
    if (got < count)
        m_Stream->clear(m_Stream->rdstate() & ~(std::ios::failbit | std::ios::eofbit));
    return got;
}

std::vector<uint8_t> NetworkOrderReader::ReadBytes(int32_t count)
{
    if (count < 0)
        ThrowOverflow();
    // The vector starts zeroed, so bytes that never arrive stay zero. They are the low-order ones:
    // an int32 cut off after 00 01 reads as 65536.
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    ReadSome(bytes.data(), bytes.size());
    if (kReportLittleEndian)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

uint8_t NetworkOrderReader::ReadByte()
{
    // At the end of the stream this stays 0, which reads as false or as the kind Ping.
    uint8_t b = 0;
    ReadSome(&b, 1);
    return b;
}

void NetworkOrderReader::Serialize(ReportMessageKind& value) { value = static_cast<ReportMessageKind>(ReadByte()); }
void NetworkOrderReader::Serialize(TestResultState& value) { value = static_cast<TestResultState>(ReadByte()); }
void NetworkOrderReader::Serialize(uint8_t& value) { value = ReadByte(); }
void NetworkOrderReader::Serialize(bool& value) { value = ReadByte() != 0; }
void NetworkOrderReader::Serialize(int32_t& value) { value = ReportValueOf<int32_t>(ReadBytes(4)); }
void NetworkOrderReader::Serialize(float& value) { value = ReportValueOf<float>(ReadBytes(4)); }
void NetworkOrderReader::Serialize(double& value) { value = ReportValueOf<double>(ReadBytes(8)); }
void NetworkOrderReader::Serialize(std::string& value)
{
    int32_t count = 0;
    Serialize(count);
    if (count < 0)
        ThrowOverflow();
    // The count is not trusted: the text grows only as its bytes arrive.
    std::string text;
    constexpr size_t chunk = 64 * 1024;
    const auto total = static_cast<size_t>(count);
    // The body runs once even for a count of 0, where nothing is wanted and no error is raised. A
    // count of 100000 asks for 65536 bytes and then 34464.
    do
    {
        const size_t at = text.size();
        const size_t want = std::min(chunk, total - at);
        text.resize(at + want);
        const size_t got = ReadSome(reinterpret_cast<uint8_t*>(text.data() + at), want);
        // Cut back to what arrived, so the next pass continues right after it. A partial read is
        // retried, and only a read of nothing raises the error.
        text.resize(at + got);
        if (got == 0 && want > 0)
            OrvanEngine::RaiseScriptException(nullptr, "System.IO", "EndOfStreamException", "The report message ended inside a text.");
    } while (text.size() < total);
    // Assigned only once complete, so a failed read leaves the caller's text as it was.
    value = std::move(text);
}

// ---- codec -------------------------------------------------------------------

void ReportMessageCodec::Serialize(ReportMessage& message, IFieldSerializer& serializer)
{
    // The order of these calls is the wire format. Adding, removing or moving one changes what
    // both directions expect.
    serializer.Serialize(message.kind);
    serializer.Serialize(message.sceneCount);
    serializer.Serialize(message.sceneBuildIndex);
    serializer.Serialize(message.sceneName);
    if (!ReportHasTestFields(message.kind))
        return;
    serializer.Serialize(message.testFullName);
    serializer.Serialize(message.testTimeLimit);
    if (!ReportHasResultFields(message.kind))
        return;
    // A reader gets a fresh result to fill. With any other serializer the caller must have set the
    // result for a kind that carries one, or the null-reference error follows.
    if (dynamic_cast<NetworkOrderReader*>(&serializer))
        message.result = std::make_shared<TestResultSnapshot>();
    if (!message.result)
        ThrowNullReference();
    TestResultSnapshot& r = *message.result;
    serializer.Serialize(r.state);
    serializer.Serialize(r.messages);
    serializer.Serialize(r.ran);
    serializer.Serialize(r.name);
    serializer.Serialize(r.fullName);
    serializer.Serialize(r.id);
    serializer.Serialize(r.passed);
    serializer.Serialize(r.duration);
    serializer.Serialize(r.stackTrace);
}

void ReportMessageCodec::WriteTo(std::ostream& stream, const ReportMessage& message)
{
    // The walk takes fields by reference; the writer only reads them.
    ReportMessage copy = message;
    NetworkOrderWriter writer(&stream);
    Serialize(copy, writer);
}

// An empty stream gives a Ping with zero counts and an empty scene name, not an error.
ReportMessage ReportMessageCodec::ReadFrom(std::istream& stream)
{
    ReportMessage message;
    NetworkOrderReader reader(&stream);
    Serialize(message, reader);
    return message;
}
} // namespace Game
