#pragma once

#include "tov/tov.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vantu::test {

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

using Painter = std::function<Rgb(int x, int y)>;

// A picture that notices trespassers. Each plane ends where an inaccessible page begins, which catches the assembly
// code that sanitizers cannot see, and has guard bytes before it and between its rows.
class CTestPicture
{
public:
    enum Rows
    {
        kTopDown,
        kBottomUp,
    };

    CTestPicture(tovFormat format, int width, int height, Rows rows = kTopDown);
    CTestPicture(tovFormat format, int width, int height, const Painter& painter, Rows rows = kTopDown);
    // A copy of an I420 picture's valid region.
    explicit CTestPicture(const tovPic& pic);

    int Width() const { return m_pic.Size.Width; }
    int Height() const { return m_pic.Size.Height; }
    tovPic* Pic() { return &m_pic; }
    const tovPic* Pic() const { return &m_pic; }

    template <class T>
    void Attach(T& extension)
    {
        m_pic.UsrData = &extension;
        m_pic.UsrDataSize = sizeof extension;
    }

    uint8_t& At(int plane, int x, int y) const { return m_pic.Data[plane][y * m_pic.Stride[plane] + x]; }
    void Fill(int plane, const std::function<int(int x, int y)>& value);

    // Colour arithmetic of the tests' own, for every format.
    Rgb ColourAt(int x, int y) const;
    // The largest difference of any component from the painter's.
    int WorstError(const Painter& expected) const;

    bool GuardsIntact() const;
    // The planes without their gaps.
    std::vector<uint8_t> Bytes() const;

private:
    struct Memory;

    void Paint(int x, int y, Rgb colour);

    tovPic m_pic;
    std::vector<std::shared_ptr<Memory>> m_planes;
};

int Distance(Rgb a, Rgb b);

// Of the luma planes, in dB.
double Psnr(const CTestPicture& a, const CTestPicture& b);

} // namespace vantu::test
