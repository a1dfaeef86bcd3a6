#include "veneer/engine.h"
#include "veneer/veneer.h"
#include "veneer/video/capture_facade.h"
#include "veneer/video/channel_facades.h"
#include "veneer/video/renderer_facades.h"

namespace vantu {
namespace {

class CVeneer_VideoEngine final : public CEngine<VideoEngine, CVeneer_VideoSharedData>,
                                  public CVeneer_VideoSendChannel,
                                  public CVeneer_VideoRecvChannel,
                                  public CVeneer_VideoParseChannel,
                                  public CVeneer_VideoRenderer,
                                  public CVeneer_VideoWallRenderer,
                                  public CVeneer_VideoCapture
{
public:
    CVeneer_VideoEngine(Sink* pSink, GContent& content)
        : CEngine(pSink, content), CVeneer_VideoSendChannel(m_data), CVeneer_VideoRecvChannel(m_data),
          CVeneer_VideoParseChannel(m_data), CVeneer_VideoRenderer(m_data), CVeneer_VideoWallRenderer(m_data),
          CVeneer_VideoCapture(m_data)
    {}

    // What the host has left goes in the order in which a host lets go of it, each feeder before what it feeds: the
    // cameras first, then the receive and parse channels, then the send channels, then what shows pictures, then the
    // rest. A Destroy disconnects what is still connected anyway (see CLinks).
    ~CVeneer_VideoEngine() override
    {
        CVeneer_VideoCapture::LetGoOfLeftOvers<CVeneer_VideoCapture_Unit>();
        CVeneer_VideoRecvChannel::LetGoOfLeftOvers();
        CVeneer_VideoParseChannel::LetGoOfLeftOvers();
        CVeneer_VideoSendChannel::LetGoOfLeftOvers();
        CVeneer_VideoRenderer::LetGoOfLeftOvers();
        CVeneer_VideoWallRenderer::LetGoOfLeftOvers();
        CVeneer_VideoCapture::LetGoOfLeftOvers();
    }

    bool Init()
    {
        return InitSession("CVeneer_VideoEngine", "m_pContent->CreateVideoSession", &GContent::CreateVideoSession);
    }

    VideoSendChannel* GetVideoSendChannel() override { return this; }
    VideoRecvChannel* GetVideoRecvChannel() override { return this; }
    VideoParseChannel* GetVideoParseChannel() override { return this; }
    VideoRenderer* GetVideoRenderer() override { return this; }
    VideoWallRenderer* GetVideoWallRenderer() override { return this; }
    VideoCapture* GetVideoCapture() override { return this; }
};

} // namespace

KvResult CVeneer::CreateVideoEngine(VideoEngineSink* pSink, VideoEngine** ppEngine)
{
    return HandOut(CreateEngine<CVeneer_VideoEngine>({this, "CVeneer", __func__}, pSink, m_content, ppEngine),
                   ppEngine);
}

} // namespace vantu
