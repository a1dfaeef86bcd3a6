// Measures a stream from end to end. A real host needs none of this.
#pragma once

#include "vantu/video_frame.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Totals rather than one entry for each picture shown, since they are read every second of a call of any length.
struct Measurements
{
    uint32_t ulSent = 0;
    uint32_t ulShown = 0;
    uint32_t ulCorrupt = 0; // shown, but none of the pictures that the sender's stream decodes to
    double dPsnrSum = 0;    // against the pictures captured: their quality, which a low rate lowers without damage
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

// Finds each received picture among the recent source pictures, and compares the two for quality and latency.
// A picture shown is corrupt when it is none of those that the sender's own stream decodes to, which a viewer who
// loses nothing, the reference, is shown. For any thread.
// Pictures come many times a second, and are lent only for a moment: the meter reads them into blocks that it keeps,
// since a new block for each would leave the heap full of holes.
class CMeter
{
public:
    using Clock = std::function<uint32_t()>; // in milliseconds

    CMeter();
    explicit CMeter(Clock now);

    void OnSource(const PictureBytes& picture);
    void OnShown(const PictureBytes& picture);
    void OnReference(const PictureBytes& picture);
    // Once the last pictures have come: judges those shown that still wait for the reference.
    void Conclude();
    Measurements Read() const;

private:
    struct Source
    {
        Luma picture;
        Luma thumbnail;
        uint32_t ulTimeMs;
    };
    struct Seen
    {
        uint64_t ullFingerprint;
        uint32_t ulTimeMs;
    };

    std::shared_ptr<const Source> FindSource(const Luma& thumbnail) const;
    std::shared_ptr<Source> TakeOldest(size_t nKept);
    void Add(std::deque<Seen>& seen, const Luma& picture, uint32_t ulNowMs);
    void Judge(uint32_t ulNowMs, uint32_t ulPatienceMs);

    const Clock m_now;
    // Guards what follows, up to the next lock.
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Source>> m_sources; // The newest first.
    std::deque<Seen> m_referenceShown;             // Since the last picture that both have shown.
    std::deque<Seen> m_unjudged;
    Measurements m_measurements;

    std::mutex m_shownMutex; // Guards what follows: the latest picture shown, and what it is compared with.
    Luma m_shown;
    Luma m_shownThumbnail;
    Luma m_scaledSource;

    std::mutex m_referenceMutex; // Guards the reference's latest picture.
    Luma m_reference;
};
