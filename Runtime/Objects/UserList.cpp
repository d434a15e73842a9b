/*
 * Keeps two-way links between entries and their targets. An entry with index -1 points at a node,
 * which stores its own position; any other index is the position of the matching entry in another
 * list. Whatever moves an entry has to go through SetBackIndex, or the far end would later remove
 * the wrong one.
 */
#include "Runtime/Objects/UserList.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"

void UserListNode::Clear()
{
    if (m_List)
        m_List->RemoveAt(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

// Tells the target at position i where its back entry now is.
void UserList::SetBackIndex(int i)
{
    Entry& e = m_Entries[static_cast<size_t>(i)];
    if (e.index == -1)
        static_cast<UserListNode*>(e.target)->m_Index = i;
    else
        static_cast<UserList*>(e.target)->m_Entries[static_cast<size_t>(e.index)].index = i;
}

// Drops one end of a link; the caller deals with the other end. With four entries, removing 1
// copies entry 3 into slot 1, tells its target 1, and shrinks to three.
void UserList::RemoveAt(int i)
{
    const int last = GetSize() - 1;
    if (i < 0 || i > last)
        return;
    if (i != last)
    {
        m_Entries[static_cast<size_t>(i)] = m_Entries[static_cast<size_t>(last)];
        SetBackIndex(i);
    }
    m_Entries.resize_uninitialized(static_cast<size_t>(last));
}

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = GetSize();
    m_Entries.push_back(Entry{&node, -1});
}

// Each side records the other's size before its push: with sizes 2 and 5, the new entries are
// here[2] = {other, 5} and other[5] = {this, 2}.
void UserList::AddUser(UserList& other)
{
    const int here = GetSize();
    m_Entries.push_back(Entry{&other, other.GetSize()});
    other.m_Entries.push_back(Entry{this, here});
}

void UserList::Clear()
{
    while (!m_Entries.empty())
    {
        // Taking the last entry leaves the remaining positions, and so their back references,
        // unchanged.
        const Entry e = m_Entries.back();
        m_Entries.pop_back();
        if (e.index == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(e.target);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<UserList*>(e.target)->RemoveAt(e.index);
    }
    m_Entries.clear_dealloc();
}

Object* UserList::GetTargetOwner(int i) const
{
    if (i < 0 || i >= GetSize())
        return nullptr;
    const Entry& e = m_Entries[static_cast<size_t>(i)];
    return e.index == -1 ? static_cast<UserListNode*>(e.target)->GetOwner() : static_cast<UserList*>(e.target)->GetOwner();
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    int i = GetSize() - 1;
    while (i >= 0)
    {
        if (Object* owner = GetTargetOwner(i))
        {
            MessageHandler& handler = GetMessageHandler();
            if (handler.WillHandleMessage(owner, owner->GetClassID(), message.messageID))
                handler.HandleMessage(owner->GetClassID(), owner, message.messageID, data);
        }
        // The delivery may have removed entries: go on below, within what is left.
        const int next = i - 1;
        // If i was 5 and the list shrank to 3, next is 4 and the walk resumes at 2; an emptied
        // list gives -1 and ends it.
        i = next < GetSize() ? next : GetSize() - 1;
    }
}
