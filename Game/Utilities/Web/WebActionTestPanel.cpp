/*
 * Draws six buttons that each send one web action through WebActionClient, and logs the data that
 * comes back. Subscribe hooks OnData to the client's data event and Unsubscribe takes it off;
 * without the hook the buttons still send, but this panel logs no answer. Both directions share
 * two static values: subject tags the outgoing actions other than the bare ping and picks out
 * answers, while testRecord is both the record sent and the place where a single-record answer is
 * stored.
 */
#include "Game/Utilities/Web/WebActionTestPanel.h"

#include <vector>

#include "Game/Base/Text.h"
#include "Game/Generic/SmallHelpers.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GUI.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
void Log(const std::string& text) { OrvanEngine::Debug::Log(OrvanEngine::String::New(text)); }
std::string At(const Ref<WebActionClient::TextList>& list, int32_t i) { return OrvanEngine::ToUTF8((*list)[i]); }

constexpr const char* kLineEnd = "\n";

std::string RecordText(const WebActionTestRecord& r)
{
    return "Record: name " + r.name + ", number " + ToText(r.number) + ", amount " + ToText(r.amount) + ", note " + r.note;
}

bool IsSubject(const Ref<WebActionClient::TextList>& keys)
{
    // The count is tested first so that an empty key list never reaches index 0. The subject is
    // read at call time, so changing it also changes which answers match.
    return keys->Count() > 0 && At(keys, 0) == WebActionTestPanel::subject;
}
} // namespace

void WebActionTestPanel::Subscribe() { WebActionClient::dataEvent()->AddListener(OrvanEngine::ScriptAction<int32_t, Ref<WebActionClient::TextList>, Ref<WebActionClient::TextList>>(&OnData)); }

void WebActionTestPanel::Unsubscribe()
{
    WebActionClient::dataEvent()->RemoveListener(OrvanEngine::ScriptAction<int32_t, Ref<WebActionClient::TextList>, Ref<WebActionClient::TextList>>(&OnData));
}

void WebActionTestPanel::DrawGui()
{
    auto button = [](float y, const char* label) { return OrvanEngine::GUI::Button(OrvanEngine::Rect(20.0f, y, 140.0f, 25.0f), label); };
    if (button(20.0f, "Send list"))
    {
        Log("Sending a list");
        WebActionClient::SendListAction({"first", "second", "third", "fourth"}, subject, true);
    }
    if (button(60.0f, "Send record"))
    {
        // The record is serialised at the click, so once an answer has replaced testRecord this
        // button sends the received record.
        const std::string json = JsonWrite(testRecord);
        Log("Sending the record " + json);
        WebActionClient::SendValueAction(json, subject, true);
    }
    if (button(100.0f, "Send four"))
    {
        Log("Sending four texts");
        WebActionClient::SendQuadAction(subject, "north", "east", "south", "west", true);
    }
    if (button(140.0f, "Send field"))
    {
        Log("Sending a field");
        WebActionClient::SendFieldAction(subject, "colour", "teal", true);
    }
    if (button(180.0f, "Fetch subject"))
    {
        Log("Fetching the subject");
        WebActionClient::SendSubjectAction(subject, true);
    }
    if (button(220.0f, "Ping"))
    {
        Log("Pinging");
        WebActionClient::SendBareAction(true);
    }
}

void WebActionTestPanel::OnData(int32_t kind, const Ref<WebActionClient::TextList>& keys, const Ref<WebActionClient::TextList>& values)
{
    for (int32_t i = 0; i < keys->Count(); ++i)
        Log("Answer key: " + At(keys, i));
    if (kind == 2 && IsSubject(keys))
    {
        const std::vector<WebActionTestRecord> records = FromJsonArray<WebActionTestRecord>(At(values, 0));
        // An empty array is rejected before records[0] is read, and testRecord keeps its earlier
        // value.
        if (records.empty())
            ThrowIndexOutOfRange();
        testRecord = records[0];
        Log(RecordText(testRecord) + kLineEnd);
    }
    else if (kind == 3 && IsSubject(keys))
    {
        // Unlike the single record, an empty array is accepted here and logs "Records: 0";
        // testRecord stays as it was.
        const std::vector<WebActionTestRecord> records = FromJsonArray<WebActionTestRecord>(At(values, 0));
        std::string text = "Records: " + ToText(static_cast<int64_t>(records.size())) + kLineEnd;
        for (const WebActionTestRecord& r : records)
            text += "- " + r.name + ", number " + ToText(r.number) + ", amount " + ToText(r.amount) + ", note " + r.note + kLineEnd;
        Log(text);
    }
    else if (kind == 4)
    {
        // This kind is logged whatever its first key is. Keys and values are paired by position,
        // so values needs at least as many entries as keys.
        std::string text = "List answer:" + std::string(kLineEnd);
        for (int32_t i = 0; i < keys->Count(); ++i)
            text += "key " + At(keys, i) + " value " + At(values, i) + kLineEnd;
        Log(text);
    }
}
} // namespace Game
