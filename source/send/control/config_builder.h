#pragma once

#include "core/trace.h"
#include "send/control/encode_config.h"

namespace vantu {

// Builds the encode controller's one configuration record from a level, the ladder's info and the owner's hints, and
// keeps it for the owner to read. The controller owns it, calls it from its owner's one thread, and lets it trace on
// its behalf.
class CConfigBuilder
{
public:
    // What the owner tells of sender, receivers and source; a change brings a new configuration.
    struct Hints
    {
        uint32_t ulWorstReceiverProfile = 0;
        uint32_t ulWorstReceiverPerfType = 3;
        uint32_t ulVideoSourceProfile = 1;
        bool bSender3G = false;
        bool bReceiver3G = false;
        bool bFaceBeautification = false;
        bool bPeriodIdr = false;
        bool bRecordSelf = false; // only traced
    };

    // What the controller's state asks of every layer.
    struct LayerMode
    {
        bool bLowComplexity;
        bool bQualityMode;
    };

    CConfigBuilder(const EncodeControllerInfo& info, const TraceSite& site) : m_info(info), m_trace(site) {}

    const Hints& GetHints() const { return m_hints; }
    // True when the hint changed.
    template <class T>
    bool SetHint(T Hints::*pHint, T value)
    {
        const bool bChanged = m_hints.*pHint != value;
        m_hints.*pHint = value;
        return bChanged;
    }

    const COwnedEncodeConfig& Config() const { return m_config; }
    // Whether there is a configuration of the current ladder.
    bool IsValid() const { return m_bValid; }
    void Invalidate() { m_bValid = false; }

    // What a camera's source is worth: beautified, clean or plain.
    int64_t SourceLevel(Resolution rawSize) const;
    // Sets the header and leaves no layers.
    void Start(int64_t llSourceLevel, float fRawFps);
    // Appends a layer at no more than the capture's rate.
    LayerEncodeConfig& AddLayer(const EncodeParam& level, uint32_t ulLayer, float fFps, float fRawFps,
                                const LayerMode& mode);
    // The temporal layers and the complexity of a camera's layer.
    void SetCoding(LayerEncodeConfig& layer, uint32_t ulLayer, int8_t iGopTemporalLayers, bool bMobileSender) const;
    void Finish() { m_bValid = true; }

    // True when a layer's new rate calls for another number of temporal layers.
    bool RateChangesTemporalLayers(float fFps, const EncodeParam& level) const;
    // A change of rate alone needs no new configuration: the owner hands the live one to SetEncodeFps.
    void RefreshFrameRates(float fRawFps, const EncodeParam& level);

    void TraceLayer(const char* szOperation, uint32_t ulLayer) const;

private:
    uint32_t Complexity(uint32_t ulLayer, Resolution size, bool bMobileSender) const;

    const EncodeControllerInfo& m_info;
    const TraceSite m_trace;
    Hints m_hints;
    COwnedEncodeConfig m_config;
    bool m_bValid = false;
};

} // namespace vantu
