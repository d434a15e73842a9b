/*
 * Rewraps right-to-left texts so that a wrapped text keeps its first words on the top line. A
 * dirty-vertices callback leads to OnVerticesDirty, which decides whether the shown text needs
 * cutting and then runs Reflow and, one step later, Release. Reflow turns the text into reading
 * order, lets the text's own generator find the lines, reverses each piece back and hands the
 * result to Finish, which sets it. Setting a text raises the callback again, so m_LastText and
 * m_ReflowScale must be stored before set_text; they are how the wrapper recognises its own
 * output.
 */
#include "Game/AppServices/RtlTextWrapper.h"

#include <algorithm>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/Base/GameLog.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/TextGenerator.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::App
{
namespace
{
bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Both references are taken by value, so the coroutine's frame keeps the wrapper and the text
// referenced until the routine has run.
OrvanEngine::Enumerator RtlReflowRoutine(OrvanEngine::Ref<RtlTextWrapper> wrapper, OrvanEngine::Ref<OrvanEngine::String> text)
{
    if (wrapper)
        wrapper->Reflow(text);
    co_return;
}

OrvanEngine::Enumerator RtlReleaseRoutine(OrvanEngine::Ref<RtlTextWrapper> wrapper)
{
    // Waits one step of the host first, so m_Busy still covers callbacks that come in right after
    // the reflow.
    co_yield nullptr;
    if (wrapper)
        wrapper->Release();
}
} // namespace

void RtlTextWrapper::Setup(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, std::shared_ptr<const RtlTextProcessors> processors)
{
    m_Text = text;
    if (m_Text)
        m_Text->RegisterDirtyVerticesCallback(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RtlTextWrapper::OnVerticesDirty));
    // A null list keeps the empty default, so Reflow and Finish can walk m_Processors without a
    // check.
    if (processors)
        m_Processors = std::move(processors);
}

void RtlTextWrapper::OnDestroy()
{
    // Names the same target and method as Setup did, which is what identifies the registration to
    // remove.
    if (m_Text)
        m_Text->UnregisterDirtyVerticesCallback(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RtlTextWrapper::OnVerticesDirty));
}

OrvanEngine::UI::TextAnchor RtlTextWrapper::Mirrored(OrvanEngine::UI::TextAnchor anchor)
{
    using OrvanEngine::UI::TextAnchor;
    // Only the left anchors change. Right and centred ones come back as they are, so repeating
    // this on every reflow is harmless: UpperLeft becomes UpperRight and then stays there.
    switch (anchor)
    {
    case TextAnchor::UpperLeft: return TextAnchor::UpperRight;
    case TextAnchor::MiddleLeft: return TextAnchor::MiddleRight;
    case TextAnchor::LowerLeft: return TextAnchor::LowerRight;
    default: return anchor;
    }
}

void RtlTextWrapper::MirrorAlignment(OrvanEngine::UI::Text& text) { text.set_alignment(Mirrored(text.get_alignment())); }

std::u16string RtlTextWrapper::Reversed(std::u16string_view units)
{
    // Filled from the back while the input is read from the front. For the units a, high, low, the
    // a goes to index 2 and the pair to 0 and 1 with its high half still first. A surrogate
    // without its partner is moved like a plain unit.
    std::u16string out(units.size(), u'\0');
    size_t to = units.size();
    for (size_t i = 0; i < units.size(); ++i)
    {
        if (IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]))
        {
            to -= 2;
            out[to] = units[i];
            out[to + 1] = units[i + 1];
            ++i;
            continue;
        }
        out[--to] = units[i];
    }
    return out;
}

OrvanEngine::Ref<OrvanEngine::String> RtlTextWrapper::ReverseString(const OrvanEngine::Ref<OrvanEngine::String>& text)
{
    if (text.IsNullReference())
        OrvanEngine::RaiseArgumentNullException("text");
    return OrvanEngine::String::NewUTF16(Reversed(text->Units()));
}

std::u16string RtlTextWrapper::CopyRange(int32_t start, int32_t length, const std::u16string& units)
{
    // The signs are tested first because a negative value cast to size_t would become huge. The
    // sum is made in size_t, so two large int32 values can't overflow it. A length of 0 at the
    // very end is allowed and gives an empty piece.
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > units.size())
        OrvanEngine::RaiseOutOfRangeException("Index was outside the bounds of the array.");
    return units.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

void RtlTextWrapper::OnVerticesDirty()
{
    if (!m_Text || !m_Text->get_font())
        return;
    OrvanEngine::Ref<OrvanEngine::String> current = m_Text->get_text();
    if (current->Units() == m_LastText)
    {
        // Our own setting: its lines were cut for the canvas's scale of then (a window's canvas
        // is off while its content is filled in), so they are cut again only when it moved.
        if (m_Text->pixelsPerUnit() == m_ReflowScale)
            return;
        // Starts again from the text before the cut; the shown one already holds line breaks and
        // lines reversed one by one.
        current = OrvanEngine::String::NewUTF16(m_SourceText);
    }
    else
    {
        // The lines of the text as it is now: a text set before its first layout wraps too.
        const OrvanEngine::Rect rect = m_Text->get_rectTransform()->get_rect();
        const OrvanEngine::Ref<OrvanEngine::TextGenerator> generator = m_Text->cachedTextGenerator();
        generator->Populate(current, m_Text->GetGenerationSettings(OrvanEngine::Vector2(rect.width, rect.height)));
        // A single line is already right in drawing order, so nothing is mirrored or reversed.
        if (generator->get_lineCount() < 2)
            return;
    }
    if (m_Busy)
    {
        // One flag is enough for several missed changes, since Release looks at whatever text is
        // set by then.
        m_Missed = true;
        return;
    }
    // Set before the alignment changes, so a callback raised by that change is only noted as
    // missed and doesn't start a second reflow.
    m_Busy = true;
    MirrorAlignment(*m_Text);
    const OrvanEngine::Ref<RtlTextWrapper> self = OrvanEngine::RefTo(this);
    if (const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines())
    {
        host->RunCoroutine(StartWithCallback(RtlReflowRoutine(self, current), nullptr));
        host->RunCoroutine(StartWithCallback(RtlReleaseRoutine(self), nullptr));
        return;
    }
    Reflow(current);
    Release();
}

void RtlTextWrapper::Release()
{
    m_Busy = false;
    // The flag is cleared before the call because OnVerticesDirty may set it again.
    if (std::exchange(m_Missed, false))
        OnVerticesDirty();
}

void RtlTextWrapper::Finish(std::string text)
{
    // A false answer only ends the chain here; the text is still set, unlike a false from
    // PreProcess.
    for (const std::shared_ptr<IRtlTextProcessor>& processor : *m_Processors)
        if (!processor->PostProcess(text))
            break;
    const OrvanEngine::Ref<OrvanEngine::String> shown = OrvanEngine::String::New(text);
    // What was set is remembered, so the pass its own setting starts ends at once.
    m_LastText = shown->Units();
    if (m_Text)
        m_Text->set_text(shown);
}

void RtlTextWrapper::Reflow(const OrvanEngine::Ref<OrvanEngine::String>& current)
{
    if (!m_Text || current.IsNullReference())
        return;
    // Kept as it was before the processors, so a later cut for another scale runs them again on
    // the same input.
    m_SourceText = current->Units();
    m_ReflowScale = m_Text->pixelsPerUnit();
    std::string text = current->ToUTF8();
    for (const std::shared_ptr<IRtlTextProcessor>& processor : *m_Processors)
        if (!processor->PreProcess(text))
        {
            // The remaining processors and every PostProcess are skipped, but the text is
            // remembered as our own to stop the callback from starting over.
            const OrvanEngine::Ref<OrvanEngine::String> kept = OrvanEngine::String::New(text);
            m_LastText = kept->Units();
            m_Text->set_text(kept);
            return;
        }
    // Reading order, laid out in the rectangle less a margin.
    const std::u16string reading = Reversed(OrvanEngine::UTF8ToUTF16(text));
    const OrvanEngine::Ref<OrvanEngine::TextGenerator> generator = m_Text->cachedTextGenerator();
    // This is the generator OnVerticesDirty filled with the drawing-order text at full width, so
    // that layout is dropped before the new one.
    generator->Invalidate();
    const OrvanEngine::Rect rect = m_Text->get_rectTransform()->get_rect();
    generator->Populate(OrvanEngine::String::NewUTF16(reading), m_Text->GetGenerationSettings(OrvanEngine::Vector2(rect.width * kWidthShare, rect.height)));
    m_Lines.clear();
    if (const OrvanEngine::Ref<OrvanEngine::List<OrvanEngine::UILineInfo>> lines = generator->get_lines())
        for (int32_t i = 0; i < lines->Count(); ++i)
            m_Lines.push_back((*lines)[i]);
    if (m_Lines.size() < 2)
    {
        // Passes on the processed text, not the reading-order copy, as one line needs no cutting.
        Finish(std::move(text));
        return;
    }
    // One piece a line, each from its first character to the next line's; starts
    // outside the text or going back are the generator's, not the text's, and are cut.
    std::u16string result;
    result.reserve(reading.size() + m_Lines.size());
    const int32_t size = static_cast<int32_t>(reading.size());
    int32_t from = 0;
    for (size_t k = 0; k < m_Lines.size(); ++k)
    {
        // Clamping keeps from <= next <= size, so CopyRange can't raise here. The last line takes
        // all that remains.
        const int32_t next = k + 1 < m_Lines.size() ? std::clamp(m_Lines[k + 1].startCharIdx, from, size) : size;
        // A line ended by a hard break leaves the break out: the separator below stands for it.
        const int32_t end = k + 1 < m_Lines.size() && next > from && reading[next - 1] == u'\n' ? next - 1 : next;
        if (k > 0)
            result += u'\n';
        // With the drawing text "fed cba" the reading text is "abc def". Lines starting at 0 and 4
        // give "abc " and "def", which are reversed and joined as " cba", a break and "fed".
        result += Reversed(CopyRange(from, end - from, reading));
        from = next;
    }
    // Counts only texts really cut into lines; the early returns above leave it alone.
    ++m_Reflows;
    const std::string name = get_gameObject() ? OrvanEngine::ToUTF8(get_gameObject()->get_name()) : std::string();
    Log("Right-to-left texts: " + name + " reads in " + std::to_string(m_Lines.size()) + " lines");
    Finish(OrvanEngine::UTF16ToUTF8(result));
}
} // namespace Game::App
