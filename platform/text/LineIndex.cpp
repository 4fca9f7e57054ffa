/*
 * Keeps the document's blocks as an implicit treap held in one vector of nodes: a node's place in
 * order comes from the counts of left subtrees, not from a stored key. Every edit goes through
 * replace, which splits the run out by count, frees its nodes for make to reuse, builds the new
 * run and merges the three parts back. update must run on each node whose children change, so that
 * its count and sums stay right for the lookups, which descend from the root subtracting
 * left-subtree sums.
 */
#include "platform/text/LineIndex.h"

LineIndex::LineIndex()
{
    clear();
}

void LineIndex::clear()
{
    m_nodes.clear();
    m_free.clear();
    m_root = -1;
    // An empty document still has its one block, whose length 1 is its end, so the index is never
    // empty after a clear.
    const Block empty;
    append(&empty, 1);
}

void LineIndex::update(int node)
{
    // Sums come from the children's own sums, so children must be updated before their parent.
    Node &n = m_nodes[node];
    n.count = 1;
    n.sumLength = n.block.length;
    n.sumBreaks = n.block.breaks;
    n.sumCuts = n.block.cuts;
    for (const int child : {n.left, n.right}) {
        if (child >= 0) {
            const Node &c = m_nodes[child];
            n.count += c.count;
            n.sumLength += c.sumLength;
            n.sumBreaks += c.sumBreaks;
            n.sumCuts += c.sumCuts;
        }
    }
}

int LineIndex::merge(int left, int right)
{
    if (left < 0)
        return right;
    if (right < 0)
        return left;
    // The root of higher priority stays on top, and the other tree merges into its inner side, so
    // left's blocks stay before right's; on equal priorities right's root wins.
    if (m_nodes[left].priority > m_nodes[right].priority) {
        m_nodes[left].right = merge(m_nodes[left].right, right);
        update(left);
        return left;
    }
    m_nodes[right].left = merge(left, m_nodes[right].left);
    update(right);
    return right;
}

// The first count blocks of node's tree go left, the rest right.
void LineIndex::split(int node, int count, int *left, int *right)
{
    if (node < 0) {
        *left = *right = -1;
        return;
    }
    const int leftCount = sizeOf(m_nodes[node].left);
    // Example: with 2 blocks in the left subtree, count 2 sends this node right, while count 3
    // keeps it left and splits the right subtree at 0.
    if (count <= leftCount) {
        int inner = -1;
        split(m_nodes[node].left, count, left, &inner);
        m_nodes[node].left = inner;
        update(node);
        *right = node;
    } else {
        int inner = -1;
        split(m_nodes[node].right, count - leftCount - 1, &inner, right);
        m_nodes[node].right = inner;
        update(node);
        *left = node;
    }
}

int LineIndex::make(const Block &block)
{
    // xorshift: priorities need only look random to keep the tree shallow.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    Node node;
    node.block = block;
    node.priority = m_seed;
    node.sumLength = block.length;
    node.sumBreaks = block.breaks;
    node.sumCuts = block.cuts;
    // Slots freed by release are reused before the vector grows.
    if (!m_free.empty()) {
        const int at = m_free.back();
        m_free.pop_back();
        m_nodes[at] = node;
        return at;
    }
    m_nodes.push_back(node);
    return int(m_nodes.size()) - 1;
}

// A treap of blocks in their order, in linear time: each block goes onto the
// right spine of the tree so far, below the last node of higher priority.
int LineIndex::build(const Block *blocks, int count)
{
    m_spine.clear();
    for (int i = 0; i < count; ++i) {
        const int node = make(blocks[i]);
        int last = -1;
        // Spine nodes of lower priority can gain no more children, so each is updated as it
        // leaves, deepest first; the last to leave becomes the new node's left child.
        while (!m_spine.empty() && m_nodes[m_spine.back()].priority < m_nodes[node].priority) {
            last = m_spine.back();
            m_spine.pop_back();
            update(last);
        }
        m_nodes[node].left = last;
        if (!m_spine.empty())
            m_nodes[m_spine.back()].right = node;
        m_spine.push_back(node);
    }
    // The spine's sums are made from the bottom up.
    for (auto it = m_spine.rbegin(); it != m_spine.rend(); ++it)
        update(*it);
    // The spine's first node has the highest priority and is the root; no blocks give -1.
    return m_spine.empty() ? -1 : m_spine.front();
}

void LineIndex::release(int node)
{
    if (node < 0)
        return;
    // Every node of the subtree goes on the free list; its contents stay until make overwrites
    // them.
    std::vector<int> pending{node};
    while (!pending.empty()) {
        const int at = pending.back();
        pending.pop_back();
        for (const int child : {m_nodes[at].left, m_nodes[at].right}) {
            if (child >= 0)
                pending.push_back(child);
        }
        m_free.push_back(at);
    }
}

void LineIndex::replace(int first, int count, const Block *blocks, int blockCount)
{
    int before = -1;
    int rest = -1;
    int replaced = -1;
    int after = -1;
    // Example: first 2 and count 1 over five blocks leave blocks 0-1 in before, 2 in replaced and
    // 3-4 in after; count 0 only inserts.
    split(m_root, first, &before, &rest);
    split(rest, count, &replaced, &after);
    release(replaced);
    m_root = merge(merge(before, build(blocks, blockCount)), after);
}

LineIndex::Block LineIndex::at(int index) const
{
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[node];
        const int leftCount = sizeOf(n.left);
        if (index < leftCount) {
            node = n.left;
        } else if (index == leftCount) {
            return n.block;
        } else {
            index -= leftCount + 1;
            node = n.right;
        }
    }
    return {};
}

int LineIndex::blockAt(int position) const
{
    int index = 0;
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[node];
        // Example: lengths 3 and 2 put positions 0-2 in block 0 and 3-4 in block 1; a position
        // past the end stops at the rightmost node.
        const int leftLength = n.left < 0 ? 0 : m_nodes[n.left].sumLength;
        if (position < leftLength) {
            node = n.left;
            continue;
        }
        position -= leftLength;
        index += sizeOf(n.left);
        if (position < n.block.length || n.right < 0)
            return index;
        position -= n.block.length;
        ++index;
        node = n.right;
    }
    return index;
}

int LineIndex::blockOfBreak(int n, int *breaksBefore) const
{
    int index = 0;
    int breaks = 0;
    for (int node = m_root; node >= 0;) {
        const Node &at = m_nodes[node];
        const int leftBreaks = at.left < 0 ? 0 : m_nodes[at.left].sumBreaks;
        // n counts from 1, so a left subtree holding exactly n breaks holds the nth; with blocks
        // holding 0, 1 and 2 breaks, n = 2 ends at block 2 with breaksBefore 1.
        if (n <= leftBreaks) {
            node = at.left;
            continue;
        }
        n -= leftBreaks;
        breaks += leftBreaks;
        index += sizeOf(at.left);
        if (n <= at.block.breaks || at.right < 0)
            break;
        n -= at.block.breaks;
        breaks += at.block.breaks;
        ++index;
        node = at.right;
    }
    *breaksBefore = breaks;
    return index;
}

int LineIndex::blockAtOffset(int offset) const
{
    int index = 0;
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[node];
        // A block spans length - cuts offsets; lengths 4 and 3, the second with a cut, give
        // offsets 0-3 to block 0 and 4-5 to block 1.
        const int leftOffsets = n.left < 0 ? 0 : m_nodes[n.left].sumLength - m_nodes[n.left].sumCuts;
        if (offset < leftOffsets) {
            node = n.left;
            continue;
        }
        offset -= leftOffsets;
        index += sizeOf(n.left);
        const int own = n.block.length - n.block.cuts;
        if (offset < own || n.right < 0)
            return index;
        offset -= own;
        ++index;
        node = n.right;
    }
    return index;
}

LineIndex::Before LineIndex::before(int index) const
{
    Before before;
    for (int node = m_root; node >= 0;) {
        const Node &n = m_nodes[node];
        const int leftCount = sizeOf(n.left);
        // This node and its right side lie at or after index; before(0) gives zeros,
        // before(blockCount()) the totals.
        if (index <= leftCount) {
            node = n.left;
            continue;
        }
        if (n.left >= 0) {
            before.position += m_nodes[n.left].sumLength;
            before.breaks += m_nodes[n.left].sumBreaks;
            before.cuts += m_nodes[n.left].sumCuts;
        }
        before.position += n.block.length;
        before.breaks += n.block.breaks;
        before.cuts += n.block.cuts;
        index -= leftCount + 1;
        node = n.right;
    }
    return before;
}
