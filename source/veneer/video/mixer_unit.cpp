#include "veneer/video/mixer_unit.h"

#include <algorithm>
#include <cmath>

namespace vantu {
namespace {

// Added before an edge is cut to whole pixels. Hosts have laid out their pictures and ports around this difference.
constexpr float kTruncate = 0.0F;
constexpr float kRound = 0.5F;

int32_t ToPixel(float fFraction, uint32_t ulExtent, float fBias)
{
    constexpr float kFarOutside = 1 << 30;
    const float fPixel = static_cast<float>(ulExtent) * fFraction + fBias;
    return std::isnan(fPixel) ? 0 : static_cast<int32_t>(std::clamp(fPixel, -kFarOutside, kFarOutside));
}

template <class Desc>
Desc Placed(Desc desc, const CVeneer_VideoMixer_Unit::Edges& edges, VideoSize background, float fBias)
{
    desc.lLeft = ToPixel(edges.fLeft, background.ulWidth, fBias);
    desc.lTop = ToPixel(edges.fTop, background.ulHeight, fBias);
    desc.lRight = ToPixel(edges.fRight, background.ulWidth, fBias);
    desc.lBottom = ToPixel(edges.fBottom, background.ulHeight, fBias);
    return desc;
}

template <class T>
void Store(T* pOut, T value)
{
    if (pOut)
        *pOut = value;
}

template <class Desc>
void StoreEdges(const CVeneer_VideoMixer_Unit::EdgesOut& edges, const Desc& desc, VideoSize background)
{
    const auto fraction = [](int32_t lPixel, uint32_t ulExtent) {
        return ulExtent == 0 ? 0.0F : static_cast<float>(lPixel) / static_cast<float>(ulExtent);
    };
    Store(edges.pfLeft, fraction(desc.lLeft, background.ulWidth));
    Store(edges.pfTop, fraction(desc.lTop, background.ulHeight));
    Store(edges.pfRight, fraction(desc.lRight, background.ulWidth));
    Store(edges.pfBottom, fraction(desc.lBottom, background.ulHeight));
}

} // namespace

KvResult CVeneer_VideoMixer_Unit::Init()
{
    return Traced(Site("Init"), "m_pContent->CreateVideoMixer", m_pContent->CreateVideoMixer(nullptr, m_p.Put()));
}

void CVeneer_VideoMixer_Unit::Uninit()
{
    m_mapInputPorts.clear();
    m_p.Reset();
}

KvResult CVeneer_VideoMixer_Unit::SetBackground(const uint8_t* pbgData, uint32_t ulbgWidth, uint32_t ulbgHeight)
{
    const KvResult result = m_p->SetBackground(pbgData, ulbgWidth, ulbgHeight);
    if (Succeeded(result))
        m_background = {ulbgWidth, ulbgHeight};
    return result;
}

KvResult CVeneer_VideoMixer_Unit::AddPicture(uint32_t ulId, const uint8_t* pPicData, VideoSize size, Edges edges)
{
    const auto desc = Placed(MixerPicDesc{pPicData, size.ulWidth, size.ulHeight}, edges, m_background, kTruncate);
    return m_p->AddPicture(ulId, &desc);
}

KvResult CVeneer_VideoMixer_Unit::GetPicture(uint32_t ulId, const uint8_t** ppPicData, uint32_t* pulWidth,
                                             uint32_t* pulHeight, EdgesOut edges)
{
    MixerPicDesc desc{};
    const KvResult result = m_p->GetPicture(ulId, &desc);
    if (result == kOk) {
        Store(ppPicData, desc.pPicData);
        Store(pulWidth, desc.ulPicWidth);
        Store(pulHeight, desc.ulPicHeight);
        StoreEdges(edges, desc, m_background);
    }
    return result;
}

KvResult CVeneer_VideoMixer_Unit::AddInputPort(uint32_t ulInputPortId)
{
    if (m_mapInputPorts.contains(ulInputPortId)) {
        Site("AddInputPort").Error("InputPort already exist.ulInputPortId = %u", ulInputPortId);
        return kFailed;
    }
    RefPtr<IVideoMixerInputPort> pPort;
    const KvResult result = m_p->CreateInputPort(pPort.Put());
    if (Succeeded(result))
        m_mapInputPorts.emplace(ulInputPortId, std::move(pPort));
    return result;
}

KvResult CVeneer_VideoMixer_Unit::DelInputPort(uint32_t ulInputPortId)
{
    if (!FindPort("DelInputPort", ulInputPortId))
        return kFailed;
    m_mapInputPorts.erase(ulInputPortId);
    return kOk;
}

KvResult CVeneer_VideoMixer_Unit::InputPort_Set(uint32_t ulInputPortId, bool bShow, Edges edges)
{
    TraceObj(kTraceInfo, this,
             "CVeneer_VideoMixer_Unit::InputPort_Set(), ulInputPortId = %u,bShow = %u,fLeft = %f,fTop = %f,fRight = "
             "%f,fBottom = %f",
             ulInputPortId, bShow, edges.fLeft, edges.fTop, edges.fRight, edges.fBottom);
    IVideoMixerInputPort* pPort = FindPort("InputPort_Set", ulInputPortId);
    const auto desc = Placed(MixerInputPortDesc{bShow}, edges, m_background, kRound);
    return pPort ? pPort->Set(&desc) : kFailed;
}

KvResult CVeneer_VideoMixer_Unit::InputPort_Get(uint32_t ulInputPortId, bool* pbShow, EdgesOut edges)
{
    IVideoMixerInputPort* pPort = FindPort("InputPort_Get", ulInputPortId);
    MixerInputPortDesc desc{};
    const KvResult result = pPort ? pPort->Get(&desc) : kFailed;
    if (result == kOk) {
        Store(pbShow, desc.bShow);
        StoreEdges(edges, desc, m_background);
    }
    return result;
}

KvResult CVeneer_VideoMixer_Unit::InputPort_ClearFrame(uint32_t ulInputPortId)
{
    IVideoMixerInputPort* pPort = FindPort("InputPort_ClearFrame", ulInputPortId);
    return pPort ? pPort->ClearFrame() : kFailed;
}

IVideoMixerInputPort* CVeneer_VideoMixer_Unit::FindPort(const char* szOperation, uint32_t ulInputPortId) const
{
    if (const auto it = m_mapInputPorts.find(ulInputPortId); it != m_mapInputPorts.end())
        return it->second.Get();
    TraceObj(kTraceError, this, "CVeneer_VideoMixer_Unit::%s(), can not find InputPort on map!!! ulInputPortId = %u",
             szOperation, ulInputPortId);
    return nullptr;
}

} // namespace vantu
