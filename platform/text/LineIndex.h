#pragma once

#include <QtGlobal>

#include <vector>

// The blocks of a document in their order, each with its length, the line
// breaks it holds, whether a seam comes before it, and where a load took its
// text from, with running totals, so that a position, an offset, a line or a
// block's number is found in logarithmic time
// and any run of blocks is replaced in time logarithmic in the document's
// size, plus the run's own. A Fenwick tree over block numbers would answer as
// fast, but a break typed or deleted moves every block number after it, and
// the tree would have to be built again; here the blocks are the nodes of a
// treap ordered by place, whose sums ride along when it splits and merges.
class LineIndex
{
public:
    struct Block
    {
        int length = 1;  // its characters and the break after it (or the end)
        int breaks = 0;  // line breaks it holds, the one before it included
        int origin = -1; // where its text began in the text loaded, or -1
        int cuts = 0;    // 1 when it continues the line of the block before
    };

    LineIndex();

    // The blocks of a document that is empty but for its one block.
    void clear();

    int blockCount() const { return sizeOf(m_root); }
    int totalLength() const { return m_root < 0 ? 0 : m_nodes[m_root].sumLength; }
    int totalBreaks() const { return m_root < 0 ? 0 : m_nodes[m_root].sumBreaks; }
    int totalCuts() const { return m_root < 0 ? 0 : m_nodes[m_root].sumCuts; }

    // Blocks first to first + count - 1 give way to blocks.
    void replace(int first, int count, const Block *blocks, int blockCount);
    void append(const Block *blocks, int count) { replace(blockCount(), 0, blocks, count); }

    Block at(int index) const;
    // The number of the block that position lies in; past the end, the last.
    int blockAt(int position) const;
    // The block that holds the nth line break (from 1), and how many breaks
    // the blocks before it hold.
    int blockOfBreak(int n, int *breaksBefore) const;
    // The first block whose positions, less the cuts up to it and its own,
    // reach past offset: the block that holds the character at offset, or
    // whose end is there.
    int blockAtOffset(int offset) const;

    struct Before
    {
        int position = 0;
        int breaks = 0;
        int cuts = 0;
    };
    // What the blocks before the indexth hold.
    Before before(int index) const;

    // Every block in order.
    template <typename Take>
    void forEach(Take take) const
    {
        std::vector<int> path;
        for (int node = m_root; node >= 0 || !path.empty();) {
            if (node >= 0) {
                path.push_back(node);
                node = m_nodes[node].left;
                continue;
            }
            node = path.back();
            path.pop_back();
            take(m_nodes[node].block);
            node = m_nodes[node].right;
        }
    }

private:
    struct Node
    {
        Block block;
        int left = -1;
        int right = -1;
        quint32 priority = 0;
        int count = 1;
        int sumLength = 0;
        int sumBreaks = 0;
        int sumCuts = 0;
    };

    int sizeOf(int node) const { return node < 0 ? 0 : m_nodes[node].count; }
    void update(int node);
    int merge(int left, int right);
    void split(int node, int count, int *left, int *right);
    int build(const Block *blocks, int count);
    int make(const Block &block);
    void release(int node);

    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    std::vector<int> m_spine; // reused by build
    int m_root = -1;
    quint32 m_seed = 0x9E3779B9u;
};
