#include "veneer/engine.h"
#include "veneer/sharing/capture_facade.h"
#include "veneer/sharing/channel_facades.h"
#include "veneer/sharing/view_facade.h"
#include "veneer/veneer.h"

namespace vantu {
namespace {

class CVeneer_ASEngine final : public CEngine<ASEngine, CVeneer_ASSharedData>,
                               public CVeneer_ASSendChannel,
                               public CVeneer_ASRecvChannel,
                               public CVeneer_ASParseChannel,
                               public CVeneer_ASVideoRecvChannel,
                               public CVeneer_ASVideoSendChannel,
                               public CVeneer_ASVideoParseChannel,
                               public CVeneer_ASView,
                               public CVeneer_ASCapture
{
public:
    CVeneer_ASEngine(Sink* pSink, GContent& content)
        : CEngine(pSink, content), CVeneer_ASSendChannel(m_data), CVeneer_ASRecvChannel(m_data),
          CVeneer_ASParseChannel(m_data), CVeneer_ASVideoRecvChannel(m_data), CVeneer_ASVideoSendChannel(m_data),
          CVeneer_ASVideoParseChannel(m_data), CVeneer_ASView(m_data), CVeneer_ASCapture(m_data)
    {}

    // What the host has left goes in the order in which a host lets go of it, each feeder before what it feeds: the
    // captures first, then the receive and parse channels, then the send channels, then the views. A Destroy
    // disconnects what is still connected anyway (see CLinks).
    ~CVeneer_ASEngine() override
    {
        CVeneer_ASCapture::LetGoOfLeftOvers();
        CVeneer_ASRecvChannel::LetGoOfLeftOvers();
        CVeneer_ASParseChannel::LetGoOfLeftOvers();
        CVeneer_ASVideoRecvChannel::LetGoOfLeftOvers();
        CVeneer_ASVideoParseChannel::LetGoOfLeftOvers();
        CVeneer_ASSendChannel::LetGoOfLeftOvers();
        CVeneer_ASVideoSendChannel::LetGoOfLeftOvers();
        CVeneer_ASView::LetGoOfLeftOvers();
    }

    bool Init() { return InitSession("CVeneer_ASEngine", "m_pContent->CreateASSession", &GContent::CreateASSession); }

    ASSendChannel* GetASSendChannel() override { return this; }
    ASRecvChannel* GetASRecvChannel() override { return this; }
    ASParseChannel* GetASParseChannel() override { return this; }
    ASVideoRecvChannel* GetASVideoRecvChannel() override { return this; }
    ASVideoSendChannel* GetASVideoSendChannel() override { return this; }
    ASVideoParseChannel* GetASVideoParseChannel() override { return this; }
    ASView* GetASView() override { return this; }
    ASCapture* GetASCapture() override { return this; }
};

} // namespace

KvResult CVeneer::CreateASEngine(ASEngineSink* pSink, ASEngine** ppEngine)
{
    return HandOut(CreateEngine<CVeneer_ASEngine>({this, "CVeneer", __func__}, pSink, m_content, ppEngine), ppEngine);
}

} // namespace vantu
