#include "capture/control/extension_unit.h"

namespace vantu {

bool CExtensionUnit::Open(IKvUnknown* pCamera, const char* szOperation, TraceLevel level)
{
    const auto pUnits = Query<IVideoCameraXU>(pCamera);
    if (!pUnits) {
        TraceObj(level, m_pOwner, "%s::%s() QI IVideoCameraXU failed!", m_protocol.szClass, szOperation);
        return false;
    }
    if (const KvResult result = pUnits->VideoCameraXURequireUnitId(&m_protocol.unit, &m_ulNodeId); result != kOk) {
        TraceObj(level, m_pOwner, "%s::%s() VideoCameraXURequireUnitId failed!  sr = 0x%x", m_protocol.szClass,
                 szOperation, result);
        return false;
    }
    m_pVideoCameraXU = pUnits;
    return true;
}

KvResult CExtensionUnit::UsePreset(PresetAction action, uint32_t ulIndex) const
{
    const CallSite site = Site(action == PresetAction::kSet ? "SetPreset" : "GotoPreset");
    const char* szStep = action == PresetAction::kSet ? "DoSetPreset" : "DoGotoPreset";
    site.Info("%u", ulIndex);
    if (ulIndex < m_protocol.ulPresetCount &&
        Write(szStep, m_protocol.ulSelector, m_protocol.payload(action, static_cast<uint8_t>(ulIndex))))
        return kOk;
    site.Error("%s failed!", szStep);
    return kFailed;
}

std::optional<bool> CExtensionUnit::ReadFlag(const char* szOperation, uint32_t ulSelector) const
{
    uint8_t ucFlag = 0;
    const KvResult result =
        m_pVideoCameraXU->VideoCameraXUGetProperty(&m_protocol.unit, m_ulNodeId, ulSelector, &ucFlag, sizeof(ucFlag));
    if (!Site(szOperation).Check(Succeeded(result), "VideoCameraXUGetProperty failed!"))
        return std::nullopt;
    return ucFlag != 0;
}

bool CExtensionUnit::Write(const char* szOperation, uint32_t ulSelector, std::vector<uint8_t> payload) const
{
    const KvResult result = m_pVideoCameraXU->VideoCameraXUSetProperty(
        &m_protocol.unit, m_ulNodeId, ulSelector, payload.data(), static_cast<uint32_t>(payload.size()));
    return Site(szOperation).Check(Succeeded(result), "VideoCameraXUSetProperty failed!");
}

} // namespace vantu
