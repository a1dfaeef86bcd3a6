#pragma once

#include "core/memory/simple_buffer.h"
#include "vantu/video_frame.h"

#include <vector>

namespace vantu {

// Values of BsRecord::i_flag.
constexpr uint8_t kPredictedPicture = 0;
constexpr uint8_t kKeyPicture = 1;
constexpr uint8_t kIdrPicture = 2;

// One coded picture as a depacketiser hands it out. A picture that was given up keeps its description, so that the
// decodability rules see the gap.
struct BsRecord
{
    uint32_t timestamp_90K = 0;
    BufferPtr pBitstream; // null unless every packet arrived
    uint8_t bs_enc_method = 0;
    uint16_t layer_id = 0;
    uint16_t ref_layer_id = 0; // the picture it is predicted from, which sharing data calls last_valid_pic_id
    bool bBaseLayer = false;
    bool bIDRLayer = false;

    // Layered video only.
    uint8_t spatial_id = 0;
    uint8_t rotation = 0; // quarter turns
    uint16_t logical_width = 0;
    uint16_t logical_height = 0;

    // Sharing data only.
    uint8_t i_flag = kPredictedPicture;
    uint8_t temporal_id = 0;
    uint16_t ref_i_id = 0;

    bool IsIntegrated() const { return static_cast<bool>(pBitstream); }
    uint32_t Size() const { return pBitstream ? pBitstream->DataLength() : 0; }
    bool RefersToItself() const { return layer_id == ref_layer_id; }
    uint32_t RotationDegrees() const { return rotation * kQuarterTurn; }

    // Both take the size of the decoded picture.
    VideoSize ShownSize(VideoSize size) const { return rotation % 2 ? VideoSize{size.ulHeight, size.ulWidth} : size; }
    VideoSize LogicalSize(VideoSize size) const
    {
        return logical_width && logical_height ? VideoSize{logical_width, logical_height} : size;
    }

    static constexpr uint32_t kQuarterTurn = 90;
};

using BsRecordList = std::vector<BsRecord>;

} // namespace vantu
