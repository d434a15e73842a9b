/*
 * Keeps the books of an immediate-mode pass: which ID a control gets, who has the keyboard, and
 * which event type a control sees. BeginGUIState resets the display's values and rewinds the list,
 * GetControlID then hands out IDs and, on a key press, notes the neighbours of the focused
 * control, and EndGUIState detaches the list. NextKeyboardControl reads those notes, so it has to
 * run before the lists are reset for another pass.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "ScriptApi/GUIEvent.h"

GUISharedState& GetGUISharedState()
{
    // Allocated once and not deleted, so it stays usable while other statics are destroyed at
    // exit.
    static GUISharedState* shared = new GUISharedState();
    return *shared;
}

void GUIDisplayState::AdoptEvent(OrvanEngine::Event& e)
{
    InputEvent& record = e.Record();
    master = &e;
    // The same record again changes only master. Otherwise the state's own record is freed and
    // m_Event moved in one go, so it does not dangle; the event must then outlive its use here.
    if (m_Event == &record)
        return;
    m_Own.reset();
    m_Event = &record;
}

bool GUIRectContains(const GUIRect& r, Vector2f p) { return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height; }

void BeginGUIState(GUIDisplayState& s, ControlIDList* list)
{
    s.color = s.backgroundColor = s.contentColor = GUIColor();
    s.enabled = 1;
    s.changed = 0;
    s.depth = 1;
    // With a null list, GetControlID hands out fresh numbers. Reset rewinds the list but keeps its
    // entries, which is how controls get the same IDs in the next pass.
    s.idList = list;
    if (list)
        list->Reset();
    ++s.nestingDepth;
}

void EndGUIState(GUIDisplayState& s)
{
    // A name no control claimed must not stick to the first control of the next pass.
    s.nextControlName.clear();
    s.hasNextControlName = false;
    s.mouseTooltip.clear();
    s.keyboardTooltip.clear();
    s.idList = nullptr;
    if (s.nestingDepth > 0)
        --s.nestingDepth;
}

int32_t GetControlID(GUIDisplayState& s, int32_t hint, int32_t focusType, const GUIRect* rect)
{
    GUISharedState& shared = GetGUISharedState();
    ControlIDList* list = s.idList;
    if (!list)
        return shared.nextControlID++;
    const int32_t type = s.EventType();
    // Leaves the list position and the pending name as they are.
    if (type == InputEvent::kUsed)
        return -1;
    const bool focusable = focusType == kFocusKeyboard || focusType > kFocusPassive;
    // The list's size stands for "not found". With hints 5, 7, 5 and position 1, a request for 5
    // finds index 2, moves the position to 3 and passes over the 7.
    size_t index = list->entries.size();
    for (size_t i = list->position; i < list->entries.size(); ++i)
        if (list->entries[i].hint == hint)
        {
            index = i;
            break;
        }
    int32_t id;
    if (index < list->entries.size())
    {
        id = list->entries[index].id;
        list->position = index + 1;
    }
    else
    {
        id = shared.nextControlID++;
        ControlIDEntry e;
        e.hint = hint;
        e.id = id;
        e.focusable = focusable;
        list->entries.push_back(e);
        index = list->entries.size() - 1;
        list->position = list->entries.size();
    }
    // Notes tab neighbours among enabled focusable controls. With IDs 4, 5, 6 and the keyboard on
    // 5: first 4, previous 4, next 6, last 6.
    if (type == InputEvent::kKeyDown && s.enabled && focusable)
    {
        if (list->tabState == ControlIDList::kFoundFocused)
        {
            list->next = id;
            list->tabState = ControlIDList::kFoundNext;
        }
        else if (list->tabState == ControlIDList::kSearching)
        {
            if (list->first == -1)
                list->first = id;
            if (id == s.keyboardControl)
            {
                list->tabState = ControlIDList::kFoundFocused;
                list->hasKeyboardControl = true;
            }
            else
                list->previous = id;
        }
        list->last = id;
    }
    if (rect && type != InputEvent::kLayout && focusable)
        list->entries[index].rect = *rect;
    // Leaves before the name is claimed, so a pending name waits for the next control that is not
    // passive.
    if (focusType == kFocusPassive)
        return id;
    if (s.hasNextControlName)
    {
        if (!s.namedControls)
            s.namedControls = std::make_unique<NamedControlTable>();
        // An ID carries one name at a time: its earlier names go before the new one is stored.
        for (auto it = s.namedControls->begin(); it != s.namedControls->end();)
            it = it->second.id == id ? s.namedControls->erase(it) : std::next(it);
        // Windows are not drawn through here yet: a named control is outside any window.
        (*s.namedControls)[s.nextControlName] = NamedControl{id, -1};
        s.nextControlName.clear();
        s.hasNextControlName = false;
    }
    return id;
}

int32_t NextKeyboardControl(const std::vector<ControlIDList*>& lists, bool forward)
{
    const int n = static_cast<int>(lists.size());
    if (n == 0)
        return 0;
    int owner = -1;
    for (int i = 0; i < n; ++i)
        if (lists[static_cast<size_t>(i)]->hasKeyboardControl)
        {
            owner = i;
            break;
        }
    if (forward)
    {
        if (owner >= 0 && lists[static_cast<size_t>(owner)]->next != -1)
            return lists[static_cast<size_t>(owner)]->next;
        // Starts at the list after the owner and wraps round to the owner itself, so a single list
        // goes from its last control back to its first.
        const int start = owner >= 0 ? (owner + 1) % n : 0;
        for (int k = 0; k < n; ++k)
        {
            const ControlIDList* l = lists[static_cast<size_t>((start + k) % n)];
            if (l->first != -1)
                return l->first;
        }
        return 0;
    }
    if (owner >= 0 && lists[static_cast<size_t>(owner)]->previous != -1)
        return lists[static_cast<size_t>(owner)]->previous;
    // The mirror image: with three lists and owner 0 the order is 2, 1, 0, taking the last control
    // of each. Adding n keeps the remainder from going negative.
    const int start = owner >= 0 ? (owner - 1 + n) % n : n - 1;
    for (int k = 0; k < n; ++k)
    {
        const ControlIDList* l = lists[static_cast<size_t>((start - k + n) % n)];
        if (l->last != -1)
            return l->last;
    }
    return 0;
}

void SetNextControlName(GUIDisplayState& s, const std::string& name)
{
    s.nextControlName = name;
    s.hasNextControlName = true;
}

int32_t FocusControl(GUIDisplayState& s, const std::string& name)
{
    if (s.namedControls)
    {
        auto it = s.namedControls->find(name);
        if (it != s.namedControls->end())
        {
            s.keyboardControl = it->second.id;
            return it->second.windowID;
        }
    }
    // An unknown name takes the keyboard away from whichever control had it.
    s.keyboardControl = 0;
    return -1;
}

int32_t GetNameOfFocusedControlID(const GUIDisplayState& s, std::string& name)
{
    name.clear();
    // The table is keyed by name, so finding an ID means walking it.
    if (s.namedControls && s.keyboardControl != 0)
        for (const auto& [n, c] : *s.namedControls)
            if (c.id == s.keyboardControl)
            {
                name = n;
                return c.id;
            }
    return 0;
}

int32_t GetFilteredType(const GUIDisplayState& s, int32_t t)
{
    const bool inside = s.clip.PointerInside();
    if (s.enabled)
    {
        if (inside || t > 16)
            return t;
        // Outside the clip only these types turn into ignore; others still get through, key events
        // among them.
        const bool pointerBound = t == InputEvent::kMouseDown || t == InputEvent::kMouseUp || t == 9 || t == 10 || t == 16;
        return pointerBound ? InputEvent::kIgnore : t;
    }
    // A disabled GUI still lays out and paints, and a used event stays used.
    return t == InputEvent::kRepaint || t == InputEvent::kLayout || t == InputEvent::kUsed ? t : InputEvent::kIgnore;
}

int32_t GetTypeForControl(const GUIDisplayState& s, int32_t id)
{
    const int32_t t = s.EventType();
    const int32_t hot = GetGUISharedState().hotControl;
    if (hot == 0)
        return GetFilteredType(s, t);
    const bool inside = s.clip.PointerInside();
    // While a control is hot, keys and the wheel reach others only under the pointer or with the
    // keyboard.
    if (t == InputEvent::kKeyDown || t == InputEvent::kKeyUp || t == InputEvent::kScrollWheel)
        return s.enabled && (inside || id == hot || id == s.keyboardControl) ? t : InputEvent::kIgnore;
    // Keyboard control does not count for these types: outside the clip only the hot control gets
    // them.
    if (t < 4)
        return s.enabled && (inside || id == hot) ? t : InputEvent::kIgnore;
    return t;
}
