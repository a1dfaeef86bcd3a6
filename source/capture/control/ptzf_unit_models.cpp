#include "capture/control/ptzf_unit_models.h"

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

// One little-endian word: a block of codes for setting, and after it one for going.
constexpr PresetProtocol k046dPresets{
    .szClass = "CPTZFControllor_vid_046d_pid_0853",
    .unit = KvIid("FFE52D21-8030-4E2C-82D9-F587D00540BD"),
    .ulPresetCount = 8,
    .ulSelector = 2,
    .payload = [](PresetAction action, uint8_t ucIndex) {
        constexpr uint8_t kFirstSetCode = 4;
        constexpr uint8_t kFirstGotoCode = 12;
        return Bytes{static_cast<uint8_t>(ucIndex + (action == PresetAction::kSet ? kFirstSetCode : kFirstGotoCode)), 0,
                     0, 0};
    }};

// Whether to go, then the index in 16 bits.
constexpr PresetProtocol k2574Presets{.szClass = "CPTZFControllor_vid_2574_pid_0910",
                                      .unit = KvIid("366966CB-266E-47A0-8451-96ECF60330D6"),
                                      .ulPresetCount = 100,
                                      .ulSelector = 18,
                                      .payload = [](PresetAction action, uint8_t ucIndex) {
                                          return Bytes{action == PresetAction::kGoto, ucIndex, 0};
                                      }};

// The index, then whether to set.
constexpr PresetProtocol k2b93Presets{.szClass = "CPTZFControllor_vid_2b93",
                                      .unit = KvIid("6131BC65-3AE8-4ABB-A027-72977A0C9EFC"),
                                      .ulPresetCount = 9,
                                      .ulSelector = 16,
                                      .payload = [](PresetAction action, uint8_t ucIndex) {
                                          return Bytes{ucIndex, action == PresetAction::kSet};
                                      }};

constexpr uint32_t kZoomSupportedSelector = 2;
constexpr uint32_t kZoomEnabledSelector = 3;

} // namespace

CPTZFControllor_vid_046d_pid_0853::CPTZFControllor_vid_046d_pid_0853() : CPTZFUnitPresets(k046dPresets) {}

CPTZFControllor_vid_2574_pid_0910::CPTZFControllor_vid_2574_pid_0910() : CPTZFUnitPresets(k2574Presets) {}

CPTZFControllor_vid_2b93::CPTZFControllor_vid_2b93() : CImplements(k2b93Presets) {}

bool CPTZFControllor_vid_2b93::InitializePTZFParameter()
{
    if (m_unit.Open(m_pVideoCameraPTZF.Get(), "PrepareXU", kTraceWarning)) {
        const std::optional<bool> bSupported = m_unit.ReadFlag("GetSupportIntelligentZoom", kZoomSupportedSelector);
        if (!bSupported)
            m_unit.Site("InitializePTZFParameter").Warning("GetSupportIntelligentZoom failed!");
        m_bIntelligentZoom = bSupported.value_or(false);
    }
    // Past the presets' own, which would refuse a camera without its unit.
    return CPTZFControllorStandard::InitializePTZFParameter(); // NOLINT(bugprone-parent-virtual-call)
}

KvResult CPTZFControllor_vid_2b93::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    // Without the intelligent zoom, past the list that names its interface.
    if (!m_bIntelligentZoom)
        return CPTZFControllor::NonDelegatingQueryInterface(iid, ppOut); // NOLINT(bugprone-parent-virtual-call)
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CPTZFControllor_vid_2b93::SupportIntelligentZoom(bool* pbSupported)
{
    return AnswerFlag("SupportIntelligentZoom", "GetSupportIntelligentZoom", kZoomSupportedSelector, pbSupported);
}

KvResult CPTZFControllor_vid_2b93::GetIntelligentZoom(bool* pbEnabled)
{
    return AnswerFlag("GetIntelligentZoom", "DoGetIntelligentZoom", kZoomEnabledSelector, pbEnabled);
}

KvResult CPTZFControllor_vid_2b93::SetIntelligentZoom(bool bEnable)
{
    const CallSite site = m_unit.Site("SetIntelligentZoom");
    site.Info("bEnable = %d", bEnable);
    return ToResult(site.Check(m_unit.Write("DoSetIntelligentZoom", kZoomEnabledSelector, Bytes{bEnable}),
                               "DoSetIntelligentZoom failed!"));
}

KvResult CPTZFControllor_vid_2b93::AnswerFlag(const char* szOperation, const char* szStep, uint32_t ulSelector,
                                              bool* pbFlag) const
{
    if (const std::optional<bool> bFlag = m_unit.ReadFlag(szStep, ulSelector))
        return StoreResult(m_unit.Site(szOperation), *bFlag, pbFlag);
    m_unit.Site(szOperation).Error("%s failed!", szStep);
    return kFailed;
}

} // namespace vantu
