#pragma once

#include "tov/encode/avc_encoder.h"

namespace vantu::codec {

// Decides, for one spatial layer, which frames become pictures and how those depend on each other.
class CLayerCoder
{
public:
    struct Settings
    {
        CAvcEncoder::Settings codec;
        float inputRate = 0;
        float temporalRates[kTovMaxTemporalLayers] = {}; // sharing data only
        uint32_t keyPeriodSeconds = 0;
        int8_t idrFlag = kTovIFlagVideoIdr;
        int8_t periodicKeyFlag = kTovIFlagVideoIdr;
    };

    struct Output
    {
        CAvcEncoder::CodedPicture coded;
        BsExt info; // the caller fills in the ids of the picture and its layer
        uint8_t chain = 0;
    };

    virtual ~CLayerCoder() = default;

    virtual tovResult Configure(const Settings& settings) = 0;

    // Requests stay pending until a picture has answered them.
    virtual void RequestIdr() = 0;
    virtual void RequestKeyPicture(const tovKeyPictureRequest& request) = 0;

    // Once for every frame. True: the layer wants it, and Encode must follow.
    [[nodiscard]] virtual bool Offer(bool bChanged) = 0;
    virtual tovResult Encode(const Picture& picture, Output& output) = 0;

protected:
    // A still screen gets a tiny picture this often, or a receiver that lost the last one would never find out.
    static constexpr double kHeartbeatSeconds = 2;

    // Counts time in frames.
    struct Clock
    {
        double sinceKey = 0;
        double sincePicture = 0;

        void Advance(const Settings& settings)
        {
            sinceKey += 1.0 / settings.inputRate;
            sincePicture += 1.0 / settings.inputRate;
        }
        bool IsKeyDue(const Settings& settings) const
        {
            return settings.keyPeriodSeconds && Reached(sinceKey, settings.keyPeriodSeconds);
        }
        bool IsHeartbeatDue() const { return Reached(sincePicture, kHeartbeatSeconds); }

        static bool Reached(double time, double limit) { return time >= limit - 1e-6; }
    };
};

} // namespace vantu::codec
