/*
 * Writes the input into a file in memory, lets the login screen load all its images from that one
 * file, and composes a password screen with them. Input that does not load ends the run quietly,
 * but once loading succeeds, composing has to succeed too.
 */
#include "core/frames/video_frame_allocator.h"
#include "fuzz/discarding_trace.h"
#include "video/sources/login_screen.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

using namespace vantu;

// The input is every image file at once; if it loads, a full screen is drawn with it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The file is shared by all runs, so it is cut to nothing before each write; otherwise the
    // tail of a longer earlier input would remain.
    static const int s_nFile = memfd_create("login_image", 0);
    const std::string strPath = "/proc/self/fd/" + std::to_string(s_nFile);
    if (ftruncate(s_nFile, 0) != 0 || pwrite(s_nFile, pData, nSize, 0) != ssize_t(nSize))
        abort();

    const CDiscardingTrace trace;
    CLoginScreen screen(pData);
    if (!screen.Load([&](const std::string&) { return strPath; }))
        return 0;

    RefPtr<IVideoFrameAllocator> pAllocator;
    CFrameMaker frames(CFrameMaker::Wording::kUlSize);
    if (Failed(CVideoFrameAllocator::CreateInstance(0, pAllocator.Put())) || !frames.Init({}, pAllocator.Get()))
        std::abort();
    RefPtr<IVideoFrame> pFrame;
    const LoginState state{LoginState::Step::kPassword,
                           false,
                           "0123456789012345678901234567890123456789",
                           "Az09",
                           "987",
                           false,
                           kLoginPleaseWait};
    if (Failed(screen.Compose("UIEnterPassword", state, frames, pFrame)))
        abort();
    return 0;
}
