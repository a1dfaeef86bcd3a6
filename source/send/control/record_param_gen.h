#pragma once

#include "send/control/encode_config.h"

#include <bitset>

namespace vantu {

using SpatialLayerSet = std::bitset<kMaxSpatialLayers>;

// While the user records their own video and the layers sent are too small for that, adds a layer on top of the
// controller's configuration, which the channel gives only to its bit-stream observer. Whenever the recorder has to
// change to a layer that is already running, that layer needs an IDR picture.
class CRecordParamGen
{
public:
    virtual ~CRecordParamGen() = default;

    virtual void SetEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info);
    // The controller's record, which must outlive this object.
    void SetCurrentEncodeConfig(const EncodeConfig& config);
    void UpdateRawVideoFormat(Resolution size, float fFps);
    void SetRecordSelfFlag(bool bFlag);
    void SetPerfProfile(uint32_t ulProfile);

    // Catches up with the changes above. True when the encoder needs a new configuration because of them.
    bool GetRecordEncodeCofig();
    // Null without an extra layer.
    const EncodeConfig* GetRecordConfig() const { return HasExtraLayer() ? &m_recordConfig : nullptr; }
    SpatialLayerSet TakeIdrRequests();

    bool IsRecordLayer(uint8_t uSpatialId) const;
    bool IsExtraRecordLayer(uint8_t uSpatialId) const { return HasExtraLayer() && IsRecordLayer(uSpatialId); }

protected:
    enum AddedSpatialMode
    {
        kAddedNone = 0,
        kAddedLarge = 1,
        kAddedSmall = 2,
    };

    struct ExtraLayer
    {
        AddedSpatialMode mode = kAddedNone;
        Resolution size{};
        float fMaxFps = 0;
        uint32_t ulBitrate = 0;
    };

    virtual const char* Name() const { return "CRecordParamGen"; }
    virtual ExtraLayer ChooseExtraLayer(const EncodeConfig& base) const;

    float m_fRawFps = 0;
    bool m_bOverloaded = false;

private:
    bool HasExtraLayer() const { return m_extra.mode != kAddedNone; }
    void BuildRecordConfig();
    void TraceRecordConfig() const;
    void CheckSpatialForceIdrStatus(const EncodeConfig& next);
    void CheckRecordSpatialChangeForceIdrStatus(const EncodeConfig& next);
    bool EncoderHasSize(Resolution size) const;
    void RequestIdr(size_t layer, const char* szOperation);

    const EncodeConfig* m_pBaseConfig = nullptr;
    Resolution m_rawSize;
    uint32_t m_ulConnectType = kConnectMultiLayer;
    bool m_bRecordSelf = false;
    bool m_bChanged = false;

    ExtraLayer m_extra;
    COwnedEncodeConfig m_recordConfig;
    COwnedEncodeConfig m_encoderConfig; // what the encoder was last given
    SpatialLayerSet m_idrRequests;
};

// For sharing as video: the extra layer has the ladder's size nearest to 640x360.
class CShareVideoRecordParamGen final : public CRecordParamGen
{
public:
    void SetEncodeParamList(std::span<const EncodeParam> levels, const EncodeControllerInfo& info) override;

private:
    const char* Name() const override { return "CShareVideoRecordParamGen"; }
    ExtraLayer ChooseExtraLayer(const EncodeConfig& base) const override;

    std::array<Resolution, 3> m_sizes; // small, middle, large; empty where the ladder has none
    uint32_t m_uiMaxSubSpatialNum = 0;
};

} // namespace vantu
