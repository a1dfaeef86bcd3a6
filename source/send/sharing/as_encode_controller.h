#pragma once

#include "send/control/encode_config.h"

#include <vector>

namespace vantu {

// How many receivers there are in each frame-rate class: about 1 fps, about 5 fps, and two of the full rate.
using Subscriptions = std::array<uint8_t, 4>;

// For each temporal layer that the subscriptions call for, lowest first: the lowest class that needs it.
std::vector<uint8_t> TemporalLayerClasses(const Subscriptions& uiSubNum);

// Configures sharing data: constant quality, and one temporal layer for each frame-rate class that has receivers.
class CASEncodeController
{
public:
    void UpdateRawVideoFormat(Resolution size, float fFps);
    void UpdateSubscriptionInfo(const Subscriptions& uiSubNum);
    void UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType);
    void EnablePeriodKeyFrames(bool bEnable) { Set(m_bPeriodKeyFrames, bEnable); }
    void EnableOneAttendeeRecord(bool bEnable) { Set(m_bOneAttendeeRecord, bEnable); }
    void EnableCMR(bool bEnable) { Set(m_bCMR, bEnable); }

    // Both give the controller's one configuration record or null: the first only when it has just been rebuilt.
    const EncodeConfig* GetNewEncodeParam();
    const EncodeConfig* GetCurrentEncodeConfig() const { return Layers(m_config).empty() ? nullptr : &m_config; }

private:
    template <class T>
    void Set(T& setting, const T& value)
    {
        setting = value;
        m_bChanged = true;
    }

    void AddLayer(std::span<const uint8_t> classes);

    Resolution m_size;
    float m_fFps = 0;
    Subscriptions m_uiSubNum{};
    uint32_t m_WorstReceiverProfile = 0;
    uint32_t m_WorstReceiverPerfType = 3;
    bool m_bPeriodKeyFrames = false;
    bool m_bOneAttendeeRecord = false;
    bool m_bCMR = false;
    bool m_bChanged = false;
    COwnedEncodeConfig m_config;
};

} // namespace vantu
