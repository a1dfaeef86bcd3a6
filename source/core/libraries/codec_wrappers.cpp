#include "core/libraries/codec_wrappers.h"

namespace vantu {
namespace {

TraceLevel EngineLevel(int32_t nCodecLevel)
{
    constexpr int32_t kCodecNotice = 16;
    switch (nCodecLevel) {
    case kTraceInfo:
    case kTraceWarning:
    case kTraceError: return static_cast<TraceLevel>(nCodecLevel);
    case kCodecNotice: return kTraceWarning;
    default: return kTraceDetail;
    }
}

} // namespace

tovResult CCodecTrace::OnTrace(int32_t nLevel, const char* szText, uint32_t ulLength)
{
    TraceRaw(EngineLevel(nLevel), m_module, szText, ulLength);
    return Code_Ok;
}

bool CTovWrapper::Init()
{
    const bool bComplete =
        Load("tov.dll") && Resolve("CreateEncoderInterface", CreateEncoderInterface) &&
        Resolve("DestroyEncoderInterface", DestroyEncoderInterface) &&
        Resolve("EncoderSpecialFeature", EncoderSpecialFeature) &&
        Resolve("CreateDecoderInterface", CreateDecoderInterface) &&
        Resolve("DestroyDecoderInterface", DestroyDecoderInterface) &&
        Resolve("DecoderSpecialFeature", DecoderSpecialFeature) && Resolve("CreateVppInterface", CreateVppInterface) &&
        Resolve("DestroyVppInterface", DestroyVppInterface) && Resolve("VppSpecialFeature", VppSpecialFeature) &&
        Resolve("CreateGltPlatform", CreateGltPlatform) && Resolve("DestroyGltPlatform", DestroyGltPlatform) &&
        KeepLoaded();
    if (bComplete)
        DecoderSpecialFeature(kTovFeatureTraceCallBack, static_cast<tovITraceCallBack*>(this), nullptr);
    return bComplete;
}

void CTovWrapper::Uninit()
{
    Free();
    Forget<TovEntryPoints>(*this);
}

bool CPexWrapper::Init()
{
    const bool bComplete = Load("pex.dll") && Resolve("pexCreateDecoderInterface", pexCreateDecoderInterface) &&
                           Resolve("pexDestroyDecoderInterface", pexDestroyDecoderInterface) &&
                           Resolve("pexDecoderSpecialFeature", pexDecoderSpecialFeature) &&
                           Resolve("pexCreateEncoderInterface", pexCreateEncoderInterface) &&
                           Resolve("pexDestroyEncoderInterface", pexDestroyEncoderInterface) &&
                           Resolve("pexEncoderSpecialFeature", pexEncoderSpecialFeature) && KeepLoaded();
    if (bComplete) {
        pexDecoderSpecialFeature(kTovFeatureTraceCallBack, static_cast<tovITraceCallBack*>(this), nullptr);
        pexEncoderSpecialFeature(kTovFeatureTraceCallBack, static_cast<tovITraceCallBack*>(this), nullptr);
    }
    return bComplete;
}

void CPexWrapper::Uninit()
{
    Free();
    Forget<PexEntryPoints>(*this);
}

bool CTovGltWrapper::Init()
{
    const TraceSite site{this, kName, "Init"};
    if (!m_tov.Rob(site))
        return false;

    const tovCallBacks callBacks{.pEvent = this};
    const tovResult tovrt = m_tov->CreateGltPlatform(&m_pPlatform, &callBacks);
    if (tovrt != Code_Ok)
        site.Error("CreateGltPlatform failed! tovrt = %d.", tovrt);
    return tovrt == Code_Ok;
}

void CTovGltWrapper::Uninit()
{
    if (m_pPlatform)
        m_tov->DestroyGltPlatform(std::exchange(m_pPlatform, nullptr));
    m_tov.Rel();
}

tovResult CTovGltWrapper::Notify(int32_t nEvent, void* pRecord)
{
    if (nEvent == kTovEventError && pRecord) {
        const auto* p = static_cast<const tovErrorEvent*>(pRecord);
        TraceObj(kTraceError, this, "CTovGltWrapper::Notify() p->size = %d,p->err_stream : %s.", p->size,
                 p->err_stream);
        ReportToMonitor(kMonitorGpuPlatform, p, p->size);
    }
    return Code_Ok;
}

} // namespace vantu
