#pragma once

#include <optional>
#include <vector>

#include "capture/call_site.h"
#include "core/ref_ptr.h"
#include "vantu/camera_control.h"

namespace vantu {

enum class PresetAction
{
    kSet,
    kGoto,
};

// How one camera model keeps its presets.
struct PresetProtocol
{
    const char* szClass; // the controller's, for traces
    KvIid unit;
    uint32_t ulPresetCount;
    uint32_t ulSelector;
    std::vector<uint8_t> (*payload)(PresetAction action, uint8_t ucIndex);
};

// The vendor extension unit of a USB camera. It is used on the host's thread, and does not change once it is open.
class CExtensionUnit
{
public:
    CExtensionUnit(const void* pOwner, const PresetProtocol& protocol) : m_pOwner(pOwner), m_protocol(protocol) {}

    // A camera without the unit is traced at the given level.
    [[nodiscard]] bool Open(IKvUnknown* pCamera, const char* szOperation, TraceLevel level);
    bool IsOpen() const { return static_cast<bool>(m_pVideoCameraXU); }

    uint32_t PresetCount() const { return m_protocol.ulPresetCount; }
    [[nodiscard]] KvResult UsePreset(PresetAction action, uint32_t ulIndex) const;

    std::optional<bool> ReadFlag(const char* szOperation, uint32_t ulSelector) const;
    [[nodiscard]] bool Write(const char* szOperation, uint32_t ulSelector, std::vector<uint8_t> payload) const;

    CallSite Site(const char* szOperation) const { return {m_pOwner, m_protocol.szClass, szOperation}; }

private:
    const void* const m_pOwner;
    const PresetProtocol& m_protocol;
    RefPtr<IVideoCameraXU> m_pVideoCameraXU;
    uint32_t m_ulNodeId = 0;
};

} // namespace vantu
