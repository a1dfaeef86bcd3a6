#include "core/huffman.h"

#include "core/byte_stream.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

namespace vantu {
namespace {

constexpr size_t kSymbols = 256;
constexpr size_t kHeaderBytes = 8;      // The number of entries, then the original length.
constexpr size_t kEntryHeaderBytes = 2; // The symbol, then the length of its code.

struct Node
{
    static constexpr uint32_t kNone = UINT32_MAX;

    std::array<uint32_t, 2> children{kNone, kNone};
    std::optional<uint8_t> symbol{}; // Set in leaves.
};
using Tree = std::vector<Node>;

// Bit 0 is the branch at the root. Counts that sum to less than 2^32 cannot make a code longer than 46 bits.
struct Code
{
    uint64_t ullBits = 0;
    uint8_t ucLength = 0;
};
using CodeTable = std::array<std::optional<Code>, kSymbols>;

constexpr size_t BytesForBits(size_t nBits)
{
    return (nBits + 7) / 8;
}

uint32_t BitAt(std::span<const uint8_t> bytes, uint64_t ullIndex)
{
    return (bytes[static_cast<size_t>(ullIndex / 8)] >> (ullIndex % 8)) & 1U;
}

// Fills each byte from its least significant bit.
class CBitWriter
{
public:
    explicit CBitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void Write(const Code& code)
    {
        m_ullPending |= code.ullBits << m_nPending;
        for (m_nPending += code.ucLength; m_nPending >= 8; m_nPending -= 8, m_ullPending >>= 8)
            m_out.push_back(static_cast<uint8_t>(m_ullPending));
    }

    void PadToByte() { Write({0, static_cast<uint8_t>((8 - m_nPending) % 8)}); }

private:
    std::vector<uint8_t>& m_out;
    uint64_t m_ullPending = 0;
    uint32_t m_nPending = 0;
};

// The root is the last node.
Tree BuildTree(std::span<const uint8_t> input)
{
    std::array<uint32_t, kSymbols> counts{};
    for (const uint8_t ucSymbol : input)
        ++counts[ucSymbol];

    Tree tree;
    using CountAndNode = std::pair<uint32_t, uint32_t>;
    std::priority_queue<CountAndNode, std::vector<CountAndNode>, std::greater<>> rarest;
    const auto add = [&](uint32_t ulCount, const Node& node) {
        rarest.emplace(ulCount, static_cast<uint32_t>(tree.size()));
        tree.push_back(node);
    };
    const auto take = [&] {
        const CountAndNode top = rarest.top();
        rarest.pop();
        return top;
    };

    for (size_t nSymbol = 0; nSymbol < kSymbols; ++nSymbol) {
        if (counts[nSymbol] != 0)
            add(counts[nSymbol], {.symbol = static_cast<uint8_t>(nSymbol)});
    }
    while (rarest.size() > 1) {
        const auto [ulZeroCount, ulZero] = take();
        const auto [ulOneCount, ulOne] = take();
        add(ulZeroCount + ulOneCount, {.children = {ulZero, ulOne}});
    }
    return tree;
}

void AssignCodes(const Tree& tree, const Node& node, Code path, CodeTable& table)
{
    if (node.symbol) {
        table[*node.symbol] = path;
        return;
    }
    for (const uint32_t ulBit : {0U, 1U}) {
        const Code longer{path.ullBits | (uint64_t{ulBit} << path.ucLength), static_cast<uint8_t>(path.ucLength + 1)};
        AssignCodes(tree, tree[node.children[ulBit]], longer, table);
    }
}

// The root is the first node. False when a shorter code is a prefix of this one.
bool AddCode(Tree& tree, uint8_t ucSymbol, std::span<const uint8_t> bits, size_t nLength)
{
    uint32_t ulNode = 0;
    for (size_t i = 0; i < nLength; ++i) {
        if (tree[ulNode].symbol)
            return false;
        const uint32_t ulBit = BitAt(bits, i);
        if (tree[ulNode].children[ulBit] == Node::kNone) {
            tree[ulNode].children[ulBit] = static_cast<uint32_t>(tree.size());
            tree.push_back(i + 1 == nLength ? Node{.symbol = ucSymbol} : Node{});
        }
        ulNode = tree[ulNode].children[ulBit];
    }
    return true;
}

// Takes bytes off the front, provided that at least one stays behind.
std::optional<std::span<const uint8_t>> TakeTableBytes(std::span<const uint8_t>& rest, size_t nCount)
{
    if (rest.size() <= nCount)
        return std::nullopt;
    const auto taken = rest.first(nCount);
    rest = rest.subspan(nCount);
    return taken;
}

std::optional<Tree> ReadTable(std::span<const uint8_t>& rest, uint32_t ulEntries)
{
    Tree tree(1);
    for (uint32_t i = 0; i < ulEntries; ++i) {
        const auto entry = TakeTableBytes(rest, kEntryHeaderBytes);
        if (!entry)
            return std::nullopt;
        const uint8_t ucLength = (*entry)[1];
        const auto bits = TakeTableBytes(rest, BytesForBits(ucLength));
        if (!bits || !AddCode(tree, (*entry)[0], *bits, ucLength))
            return std::nullopt;
    }
    return tree;
}

} // namespace

std::optional<std::vector<uint8_t>> huffman_encode_memory(std::span<const uint8_t> input)
{
    if (input.empty())
        return std::nullopt;

    const Tree tree = BuildTree(input);
    CodeTable table;
    AssignCodes(tree, tree.back(), {}, table);

    std::vector<uint8_t> block(kHeaderBytes);
    const auto nEntries = std::ranges::count_if(table, [](const auto& code) { return code.has_value(); });
    CByteStream(block.data())
        .WriteUInt32(static_cast<uint32_t>(nEntries))
        .WriteUInt32(static_cast<uint32_t>(input.size()));

    CBitWriter writer(block);
    for (size_t nSymbol = 0; nSymbol < kSymbols; ++nSymbol) {
        if (const auto& code = table[nSymbol]) {
            block.push_back(static_cast<uint8_t>(nSymbol));
            block.push_back(code->ucLength);
            writer.Write(*code);
            writer.PadToByte();
        }
    }
    for (const uint8_t ucSymbol : input)
        writer.Write(*table[ucSymbol]);
    writer.PadToByte();
    return block;
}

std::optional<std::vector<uint8_t>> huffman_decode_memory(std::span<const uint8_t> block)
{
    const auto header = TakeTableBytes(block, kHeaderBytes);
    if (!header)
        return std::nullopt;
    CByteStream fields(header->data());
    const uint32_t ulEntries = fields.ReadUInt32();
    const uint32_t ulDeclaredLength = fields.ReadUInt32();
    const std::optional<Tree> tree = ReadTable(block, ulEntries);
    if (!tree)
        return std::nullopt;

    // The declared length is a peer's word; each symbol takes at least one bit.
    const uint64_t ullPackedBits = uint64_t{block.size()} * 8;
    std::vector<uint8_t> output;
    output.reserve(static_cast<size_t>(std::min<uint64_t>(ulDeclaredLength, ullPackedBits)));

    uint32_t ulNode = 0;
    for (uint64_t i = 0; i < ullPackedBits && output.size() < ulDeclaredLength; ++i) {
        ulNode = (*tree)[ulNode].children[BitAt(block, i)];
        if (ulNode == Node::kNone)
            return std::nullopt;
        if (const auto& symbol = (*tree)[ulNode].symbol) {
            output.push_back(*symbol);
            ulNode = 0;
        }
    }
    return output;
}

} // namespace vantu
