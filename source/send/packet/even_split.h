#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace vantu {

constexpr size_t CountPieces(size_t nTotal, size_t nMaxPiece)
{
    return (nTotal + nMaxPiece - 1) / nMaxPiece;
}

// Cuts a run into pieces whose sizes differ by at most one, the longer ones first.
struct EvenSplit
{
    size_t nTotal;
    size_t nPieces;

    constexpr size_t Start(size_t nIndex) const
    {
        return nIndex * (nTotal / nPieces) + std::min(nIndex, nTotal % nPieces);
    }

    template <class T>
    constexpr std::span<T> Piece(std::span<T> run, size_t nIndex) const
    {
        return run.subspan(Start(nIndex), Start(nIndex + 1) - Start(nIndex));
    }
};

} // namespace vantu
