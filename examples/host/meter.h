// Measures a stream from end to end. A real host needs none of this.
#pragma once

#include "vantu/video_frame.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct Measurements
{
    uint32_t ulSent = 0;
    uint32_t ulCorrupt = 0;
    // One entry for each picture shown.
    std::vector<double> psnr;
    std::vector<uint32_t> latencyMs;

    Measurements& operator+=(const Measurements& other);
    // "sent=N shown=N corrupt=N psnr=DB latency_ms=MEDIAN"
    void Print() const;
};

// The brightness of a picture's valid region.
struct Luma
{
    static Luma OfPlanar(const uint8_t* pData, uint32_t ulPitch, const vantu::VideoRegion& region);
    static Luma OfBgra(const uint8_t* pData, uint32_t ulPitchPixels, const vantu::VideoRegion& region);

    vantu::VideoSize size;
    std::vector<uint8_t> pixels;
};

// Finds each received picture among the recent source pictures, and compares the two. For any thread.
class CMeter
{
public:
    void OnSource(const Luma& picture);
    void OnShown(const Luma& picture);
    Measurements Read() const;

private:
    struct Source
    {
        Luma picture;
        Luma thumbnail;
        uint32_t ulTimeMs;
    };

    std::shared_ptr<const Source> FindSource(const Luma& thumbnail) const;

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Source>> m_sources; // The newest first.
    Measurements m_measurements;
};
