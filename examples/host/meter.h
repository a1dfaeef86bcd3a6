// Measures a stream from end to end. A real host needs none of this.
#pragma once

#include "vantu/video_frame.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A corrupt picture, told well enough to find it in the engine's traces.
struct Corruption
{
    std::string stream;
    uint32_t ulAtMs;             // since the first picture captured
    uint32_t ulNearestReference; // the reference's picture most like it, counted from 1
    double dPsnr;                // against that picture, at the size of a thumbnail

    // "corrupt: STREAM at S s, nearest reference picture N at DB dB", and a new line.
    void Print() const;
};

// The pictures sent of a stream that its reference was never shown, told well enough to find them in the engine's
// traces.
struct Shortfall
{
    std::string stream;
    uint32_t ulMissed;
    // Since the first picture captured: the last time that the reference was fewer behind the sender's count, as read
    // once it was shown. The pictures missed were sent after it.
    uint32_t ulAfterMs;

    // "unjudged: the reference was never shown N of the pictures of STREAM sent after S s", and a new line.
    void Print() const;
};

// Totals rather than one entry for each picture shown, since they are read every second of a call of any length.
struct Measurements
{
    uint32_t ulSent = 0;
    uint32_t ulShown = 0;
    uint32_t ulCorrupt = 0;  // shown, but none of the pictures that the sender's stream decodes to
    uint32_t ulUnjudged = 0; // shown, and no match for the reference, which was not shown as far or may have skipped it
    uint32_t ulInFlight = 0; // of those unjudged, the pictures that still waited for the reference at the end
    uint32_t ulReferenceMissed = 0; // sent, and never shown to the reference: it fell behind, or stopped being shown
    double dPsnrSum = 0; // against the pictures captured: their quality, which a low rate lowers without damage
    std::map<uint32_t, uint32_t> latencyMs; // how many pictures took that long
    std::vector<Corruption> corruptions;    // as many as ulCorrupt: they are rare
    std::vector<Shortfall> shortfalls;      // one for each stream whose reference missed pictures

    void AddShown(double dPsnr, uint32_t ulLatencyMs);
    Measurements& operator+=(const Measurements& other);
    // "sent=N shown=N corrupt=N unjudged=N psnr=DB latency_ms=MEDIAN"
    void Print() const;
    // Of a run that has ended: pictures were shown, none was corrupt, and all were judged but those still on their way
    // at the end, by a reference that was shown every picture sent. Says on a line of its own what was not judged.
    bool WentWell() const;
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
// loses nothing, the reference, is shown in their order. That is certain only once the reference has been shown every
// picture sent up to the one shown: until then the picture waits, however far the reference falls behind, and what is
// never judged so is counted apart. A reference whose channel falls behind skips pictures too, so a picture that it was
// not shown may be sound when it is most like a source picture between two of the reference's. So is one that the
// sender never sent, and a wrong picture that mixes the two around it: such a picture is corrupt once the reference is
// known to have skipped nothing, when it has been shown as many pictures as were sent, and unjudged if it never is.
// For any thread.
// Pictures come many times a second, and are lent only for a moment: the meter reads them into blocks that it keeps,
// since a new block for each would leave the heap full of holes. It judges those shown on a thread of its own, and in
// the engine's delivery only copies them: a channel whose deliveries take long skips pictures once a few wait behind
// them, and what the reference skips cannot be judged.
class CMeter
{
public:
    using Clock = std::function<uint32_t()>; // in milliseconds
    // The number of pictures that the sender has sent: read once the picture shown is among them, or later.
    using SentCount = std::function<uint32_t()>;

    // The stream's name is for what the meter says of a corrupt picture.
    explicit CMeter(std::string stream);
    CMeter(std::string stream, Clock now);
    ~CMeter();
    CMeter(const CMeter&) = delete;
    CMeter& operator=(const CMeter&) = delete;

    void OnSource(const PictureBytes& picture);
    // Neither waits for the sender, whose count the meter's thread reads: a sender counts under the lock that it
    // encodes under.
    void OnShown(const PictureBytes& picture, SentCount sent);
    void OnReference(const PictureBytes& picture, SentCount sent);
    // For the host, once the sender has stopped: waits, in real time, until the reference has been shown as many
    // pictures as were sent, or has been shown none for a while.
    void WaitForReference(uint32_t ulSent);
    // Then, with the number sent in all, counts the pictures shown that still wait for the reference as unjudged, and
    // those sent that the reference was never shown. Pictures shown after it count for nothing, and their sender's
    // count is never read, so the sender may go.
    void Conclude(uint32_t ulSent);
    // Once the pictures shown so far are judged.
    Measurements Read() const;

private:
    // A picture shown, as it was read in the engine's delivery.
    struct Delivery
    {
        bool bReference;
        Luma picture;
        uint32_t ulTimeMs;
        SentCount sent;
    };
    struct Source
    {
        Luma picture;
        Luma thumbnail;
        uint32_t ulTimeMs;
        uint32_t ulNumber; // counted from 1
    };
    // A picture shown by either, with its thumbnail for telling what a corrupt one was like.
    struct Seen
    {
        uint64_t ullFingerprint;
        uint32_t ulTimeMs;
        uint32_t ulNumber; // of those sent when the view showed it; the reference's own, counted from 1
        Luma thumbnail;
        uint32_t ulSource = 0; // the number of the source picture most like it, or 0 when there was none
    };
    using SeenList = std::deque<Seen>;

    void Deliver(bool bReference, const PictureBytes& picture, SentCount sent);
    void JudgeDeliveries();
    void WaitUntilJudged() const;
    void JudgeShown(const Luma& picture, uint32_t ulTimeMs, uint32_t ulSent);
    void JudgeReference(const Luma& picture, uint32_t ulTimeMs, uint32_t ulSent);
    std::shared_ptr<const Source> FindSource(const Luma& thumbnail) const;
    std::shared_ptr<Source> TakeOldest(size_t nKept);
    void AddShown(Seen seen);
    void AddReference(Seen seen, uint32_t ulSent);
    void Judge();
    SeenList::iterator FindInWindow(uint64_t ullFingerprint);
    void Match(SeenList::iterator found);
    void CountUnmatched(bool bCertain);
    bool MaySkipByReference(const Seen& shown) const;
    Corruption Describe(const Seen& shown) const;
    void SettleDoubts(bool bCorrupt);
    void KeepHistory();
    void NoteLag(uint32_t ulSent, uint32_t ulTimeMs);
    uint32_t LastWithin(uint32_t ulLag) const;

    const std::string m_stream;
    const Clock m_now;
    // Guards what follows, up to the next lock.
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Source>> m_sources; // The newest first.
    std::optional<uint32_t> m_ulStartMs;           // when the first source picture came
    uint32_t m_ulSourcesSeen = 0;
    // The reference's recent pictures. The last m_nWindow are those since the last picture that both have shown,
    // among which the view's next must be; a few before them are kept only to say what a corrupt picture was like.
    // A view that shows nothing for long cannot keep the whole window.
    SeenList m_referenceSeen;
    size_t m_nWindow = 0;
    bool m_bWindowCut = false; // when the window grew too long, and lost its oldest
    uint32_t m_ulReferenceShown = 0;
    // Of the reference's pictures, each that was fewer behind the sender than every one after it, with its time: the
    // last one less than N behind says when it fell N behind for good. As many as the lags it rose through.
    std::vector<std::pair<uint32_t, uint32_t>> m_leastLags;
    SeenList m_awaited; // pictures shown, oldest first, that the reference has not been shown yet
    // Pictures shown, oldest first, that the reference may have skipped: corrupt unless it did.
    std::deque<Corruption> m_doubts;
    Measurements m_measurements;
    std::condition_variable m_referenceCame;

    // For the meter's thread alone: what the latest picture shown is compared with.
    Luma m_shownThumbnail;
    Luma m_scaledSource;

    // Guards what follows: the pictures shown that wait for the meter's thread, and the blocks that it has done with.
    mutable std::mutex m_deliveryMutex;
    mutable std::condition_variable m_deliveriesChanged;
    std::deque<Delivery> m_deliveries; // oldest first
    std::vector<Luma> m_spareBlocks;
    uint64_t m_ullDelivered = 0;
    uint64_t m_ullJudged = 0;
    bool m_bConcluded = false;
    bool m_bStopping = false;
    std::thread m_judge{&CMeter::JudgeDeliveries, this}; // last, so that it starts once all else is made
};
