#include "Game/Gameplay/Operations/DropTableRoll.h"

#include <limits>

#include "Game/Base/GameRandom.h"

namespace Game
{
namespace
{
// A list that keeps its first N items inline: a roll allocates nothing for
// the tables the configuration has.
template <class T, size_t N>
class InlineList
{
public:
    void push_back(T v)
    {
        if (m_Count < N)
            m_Inline[m_Count] = v;
        else
            m_More.push_back(v);
        ++m_Count;
    }
    T& operator[](size_t i) { return i < N ? m_Inline[i] : m_More[i - N]; }
    size_t size() const { return m_Count; }
    T pop_back()
    {
        --m_Count;
        if (m_Count < N)
            return m_Inline[m_Count];
        T v = m_More.back();
        m_More.pop_back();
        return v;
    }

private:
    T m_Inline[N];
    std::vector<T> m_More;
    size_t m_Count = 0;
};

// Every entry of the table tree, with a stack of its own (a deep table cannot
// exhaust the stack); a cyclic tree ends after a bounded number of tables.
template <class F>
void EachEntry(WeightedTable& root, F&& f)
{
    InlineList<WeightedTable*, 8> stack;
    stack.push_back(&root);
    for (int tables = 0; stack.size() > 0 && tables < 4096; ++tables)
        for (WeightedTable::Entry& e : stack.pop_back()->Entries)
        {
            f(e);
            if (e.Table)
                stack.push_back(e.Table.get());
        }
}

// A draw from [1, sum].
int64_t DrawRoll(int64_t sum)
{
    if (sum < std::numeric_limits<int32_t>::max())
        return GameRandom::RangeInt(1, static_cast<int32_t>(sum) + 1);
    const int64_t r = 1 + static_cast<int64_t>(static_cast<double>(GameRandom::Value()) * static_cast<double>(sum));
    return r > sum ? sum : r;
}
} // namespace

int64_t DropTableRoll::Sum(const WeightedTable& table)
{
    int64_t sum = 0;
    for (const WeightedTable::Entry& e : table.Entries)
        if (e.Weight > 0)
            sum += e.Weight;
    return sum;
}

const WeightedTable::Entry* DropTableRoll::Pick(WeightedTable& table, int32_t mode)
{
    WeightedTable* current = &table;
    // A nested table is entered at most as deep as the tree is; a cycle ends with the last pick.
    for (int depth = 0; depth < 64; ++depth)
    {
        const int64_t sum = Sum(*current);
        if (sum <= 0)
            return nullptr;
        const int64_t roll = DrawRoll(sum);
        int64_t running = 0;
        WeightedTable::Entry* picked = nullptr;
        for (WeightedTable::Entry& e : current->Entries)
        {
            if (e.Weight <= 0)
                continue;
            running += e.Weight;
            if (running >= roll)
            {
                picked = &e;
                break;
            }
        }
        if (mode == kPickOnce)
            picked->Weight = 0;
        if (!picked->Table || depth == 63)
            return picked;
        current = picked->Table.get();
    }
    return nullptr;
}

int32_t DropTableRoll::SetWeightOfId(WeightedTable& table, const std::string& id, int32_t weight, bool nested)
{
    int32_t count = 0;
    auto set = [&](WeightedTable::Entry& e) {
        if (e.Name == id)
        {
            e.Weight = weight;
            ++count;
        }
    };
    if (nested)
        EachEntry(table, set);
    else
        for (WeightedTable::Entry& e : table.Entries)
            set(e);
    return count;
}

ScopedTableWeights::ScopedTableWeights(TableRef table) : m_Table(std::move(table))
{
    if (m_Table)
        EachEntry(*m_Table, [&](WeightedTable::Entry& e) {
            if (m_Count < kInline)
                m_Inline[m_Count] = {&e, e.Weight};
            else
                m_More.push_back({&e, e.Weight});
            ++m_Count;
        });
}

void ScopedTableWeights::Restore()
{
    const size_t inlineCount = m_Count < kInline ? m_Count : kInline;
    for (size_t i = 0; i < inlineCount; ++i)
        m_Inline[i].entry->Weight = m_Inline[i].weight;
    for (const Kept& k : m_More)
        k.entry->Weight = k.weight;
}
} // namespace Game
