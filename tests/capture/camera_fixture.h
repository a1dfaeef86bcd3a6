/*
 * Lets capture tests run the engine against cameras that exist only in memory. Plug adds a camera
 * and returns its model, Device finds it through the engine's own device list, and Open makes the
 * capturer and joins it to the frame collector. The test must still call Start before it sends
 * pictures through the model. Capturers must be released before their cameras go, and the
 * destructor then checks that no filter of a camera is left alive.
 */
#pragma once

#include <deque>

#include "support/engine_fixture.h"
#include "support/frames.h"
#include "vantu/video_capturer.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/virtual_camera.h"

namespace vantu {

using Bytes = std::vector<uint8_t>;

// No two neighbouring bytes alike, and different for each seed.
inline Bytes Pattern(size_t size, size_t seed = 0)
{
    // The values run from 0 to 250 and start again, so the repeat does not line up with rows of an
    // even length. Each seed shifts the start by 7: seed 1 begins with 7.
    Bytes bytes(size);
    for (size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<uint8_t>((index + seed * 7) % 251);
    return bytes;
}

struct FrameContent
{
    explicit FrameContent(const RefPtr<IVideoFrame>& pFrame)
    {
        uint32_t ulLength = 0;
        pFrame->GetDataPointer(&pData);
        pFrame->GetDataLength(&ulLength);
        pFrame->GetVideoFormat(&format);
        pFrame->GetValidRegion(&region);
        pFrame->GetRotation(&ulRotation);
        bytes.assign(pData, pData + ulLength);
    }

    // Kept to compare addresses, which shows whether a picture was copied. It may be read only
    // while the frame is held; bytes is a copy that lasts.
    uint8_t* pData = nullptr;
    Bytes bytes;
    VideoFormat format{};
    VideoRegion region{};
    uint32_t ulRotation = 0;
};

// The engine with virtual cameras, reached through GContent.
class CameraTest : public EngineTest
{
protected:
    ~CameraTest() override
    {
        // The capturer holds filters of the camera, so it must go first for the count to reach 0.
        m_pCapturer.Reset();
        for (const CVirtualCamera& camera : m_cameras)
            EXPECT_EQ(camera.Model()->nLiveFilters, 0);
    }

    CameraModel& Plug(std::vector<CameraFormat> formats = {{MEDIASUBTYPE_YUY2, 64, 48}})
    {
        // A deque does not move its elements as it grows, and the model is held by a shared
        // pointer, so references from earlier calls stay good until the cameras are cleared.
        CameraModel& model = *m_cameras.emplace_back(std::make_shared<CameraModel>()).Model();
        model.formats = std::move(formats);
        return model;
    }

    CameraModel& PlugOnly(std::vector<CameraFormat> formats = {{MEDIASUBTYPE_YUY2, 64, 48}})
    {
        // Ends the old capturer while its camera still exists. References to earlier models must
        // not be used after this.
        m_pCapturer.Reset();
        m_cameras.clear();
        return Plug(std::move(formats));
    }

    RefPtr<IVideoCapDevice> Device(uint32_t ulIndex = 0)
    {
        RefPtr<IVideoCapDeviceMaker> pMaker;
        RefPtr<IVideoCapDevice> pDevice;
        if (m_content.CreateVideoCapDeviceMaker(pMaker.Put()) == kOk)
            pMaker->GetDevice(ulIndex, pDevice.Put());
        return pDevice;
    }

    // Makes m_pCapturer, which delivers to m_pFrames.
    KvResult Open(const RefPtr<IVideoCapDevice>& pDevice, std::optional<VideoFormat> format = {}, float fRate = 30)
    {
        // Without a format the engine gets a null pointer and chooses for itself.
        const KvResult result = m_content.CreateVideoCapturer(pDevice.Get(), format ? &*format : nullptr, fRate,
                                                              nullptr, m_pCapturer.Put());
        // Throws away what an earlier capturer delivered, so that the next Take returns frames of
        // this one alone.
        m_pFrames->Take();
        return Failed(result) ? result : m_pCapturer->ConnectInput(m_pFrames.Get());
    }

    std::pair<VideoFormat, float> Output() const
    {
        std::pair<VideoFormat, float> output{};
        EXPECT_EQ(m_pCapturer->GetOutputVideoFormat(&output.first, &output.second), kOk);
        return output;
    }

    // As "type:widthxheight@min-max".
    static std::string Capabilities(const RefPtr<IVideoCapDevice>& pDevice)
    {
        std::ostringstream text;
        // Four digits keep rates short: 29.97003 is written as 29.97.
        text.precision(4);
        VideoCapCapability c{};
        // The list has no count; the first index that does not return kOk ends it.
        for (uint32_t ulIndex = 0; pDevice->GetCapabilities(ulIndex, &c) == kOk; ++ulIndex)
            text << (ulIndex ? " " : "") << c.vt << ':' << c.ulWidth << 'x' << c.ulHeight << '@'
                 << c.fMinFramesPerSecond << '-' << c.fMaxFramesPerSecond;
        return text.str();
    }

    static std::string Name(const RefPtr<IVideoCapDevice>& pDevice)
    {
        char szName[MAX_PATH] = "";
        // Goes in as the size of the buffer, so it must be set before the call.
        uint32_t ulLength = sizeof(szName);
        pDevice->GetReadableName(szName, &ulLength);
        return szName;
    }

    std::deque<CVirtualCamera> m_cameras;
    RefPtr<CFrameCollector> m_pFrames = MakeComponent<CFrameCollector>();
    RefPtr<IVideoCapturer> m_pCapturer;
};

} // namespace vantu
