// Cameras that keep presets, or an intelligent zoom, in an extension unit.
#pragma once

#include "capture/control/extension_unit.h"
#include "capture/control/ptzf_motion_models.h"

namespace vantu {

// Adds a unit's presets to a controller, which by default cannot be made without the unit.
template <class Base>
class CPTZFUnitPresets : public Base
{
public:
    explicit CPTZFUnitPresets(const PresetProtocol& protocol) : m_unit(this, protocol) {}

    KvResult GetPresetCount(uint32_t* pulCount) final
    {
        return StoreResult(m_unit.Site("GetPresetCount"), m_unit.PresetCount(), pulCount);
    }
    KvResult SetPreset(uint32_t ulIndex) final { return m_unit.UsePreset(PresetAction::kSet, ulIndex); }
    KvResult GotoPreset(uint32_t ulIndex) final { return m_unit.UsePreset(PresetAction::kGoto, ulIndex); }

protected:
    [[nodiscard]] bool InitializePTZFParameter() override
    {
        return m_unit.Open(this->m_pVideoCameraPTZF.Get(), "InitializePTZFParameter", kTraceError) &&
               Base::InitializePTZFParameter();
    }

    bool HasPresets() const override { return m_unit.IsOpen(); }

    CExtensionUnit m_unit;
};

class CPTZFControllor_vid_046d_pid_0853 final : public CPTZFUnitPresets<CPTZFControllor_vid_046d>
{
public:
    CPTZFControllor_vid_046d_pid_0853();
};

class CPTZFControllor_vid_2574_pid_0910 final : public CPTZFUnitPresets<CPTZFControllorStandard>
{
public:
    CPTZFControllor_vid_2574_pid_0910();
};

// Has presets or an intelligent zoom, never both; without its unit it has neither, but still moves.
class CPTZFControllor_vid_2b93 final
    : public CImplements<CPTZFUnitPresets<CPTZFControllorStandard>, IPTZFFeatureIntelligentZoom>
{
public:
    CPTZFControllor_vid_2b93();

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult SupportIntelligentZoom(bool* pbSupported) override;
    KvResult GetIntelligentZoom(bool* pbEnabled) override;
    KvResult SetIntelligentZoom(bool bEnable) override;

private:
    [[nodiscard]] bool InitializePTZFParameter() override;
    bool HasPresets() const override { return m_unit.IsOpen() && !m_bIntelligentZoom; }
    [[nodiscard]] KvResult AnswerFlag(const char* szOperation, const char* szStep, uint32_t ulSelector,
                                      bool* pbFlag) const;

    bool m_bIntelligentZoom = false;
};

} // namespace vantu
