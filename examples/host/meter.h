// Measures a stream from end to end. A real host needs none of this.
#pragma once

#include "vantu/video_frame.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Totals rather than one entry for each picture shown, since they are read every second of a call of any length.
struct Measurements
{
    uint32_t ulSent = 0;
    uint32_t ulShown = 0;
    uint32_t ulCorrupt = 0;
    double dPsnrSum = 0;
    std::map<uint32_t, uint32_t> latencyMs; // how many pictures took that long

    void AddShown(double dPsnr, uint32_t ulLatencyMs);
    Measurements& operator+=(const Measurements& other);
    // "sent=N shown=N corrupt=N psnr=DB latency_ms=MEDIAN"
    void Print() const;
};

// A picture's valid region, where the engine lends it for the length of a callback.
struct PictureBytes
{
    enum class Layout
    {
        kPlanar, // its first plane is the brightness
        kBgra,
    };

    const uint8_t* pData;
    uint32_t ulPitchPixels;
    vantu::VideoRegion region;
    Layout layout = Layout::kPlanar;
};

// The brightness of a picture's valid region.
struct Luma
{
    // Keeps the block of pixels when it is large enough.
    void Read(const PictureBytes& picture);

    vantu::VideoSize size;
    std::vector<uint8_t> pixels;
};

// Finds each received picture among the recent source pictures, and compares the two. For any thread.
// Pictures come many times a second, and are lent only for a moment: the meter reads them into blocks that it keeps,
// since a new block for each would leave the heap full of holes.
class CMeter
{
public:
    void OnSource(const PictureBytes& picture);
    void OnShown(const PictureBytes& picture);
    Measurements Read() const;

private:
    struct Source
    {
        Luma picture;
        Luma thumbnail;
        uint32_t ulTimeMs;
    };

    std::shared_ptr<const Source> FindSource(const Luma& thumbnail) const;
    std::shared_ptr<Source> TakeOldest(size_t nKept);

    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Source>> m_sources; // The newest first.
    Measurements m_measurements;

    std::mutex m_shownMutex; // Guards what follows: the latest picture shown, and what it is compared with.
    Luma m_shown;
    Luma m_shownThumbnail;
    Luma m_scaledSource;
};
