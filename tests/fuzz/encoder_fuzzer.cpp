// Drives an encoder with any order of configurations, requests and frames. All that it produces must decode, and a
// viewer that misses pictures must see the same pixels in those whose references it has.
#include "tov/support/codecs.h"
#include "tov/support/scenes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

using namespace vantu;
using namespace vantu::test;

namespace {

// Also the length of the viewers array, which is indexed by layer, so pickLayer must stay below
// it.
constexpr int kMaxLayers = 2;
// Enough for every structure of layers to repeat, and few enough that a run stays short.
constexpr int kMaxPictures = 64;

// The two ends of one layer. One decoder gets every picture, the other only those that arrive and
// whose reference it has, and after each shared picture their buffers must be equal.
struct Viewers
{
    CTestDecoder lossless{kTovCodecScreen};
    CTestDecoder lossy{kTovCodecScreen};
    std::set<uint16_t> seenByLossy;
    uint16_t lastSeenByLossy = 0;
};

// Values that stand twice in a list are drawn more often: 64 fills two of four places, so half of
// all layers are that wide. The layer keeps the pointer to the rates and not a copy, so the array
// must outlive it.
LayerEncodeConfig RandomLayer(FuzzedDataProvider& input, float* pRates)
{
    LayerEncodeConfig layer = Layer(input.PickValueInArray({64, 64, 33, 2}), input.PickValueInArray({48, 48, 17, 1}),
                                    input.PickValueInArray({30.f, 8.f, 4.f, 0.1f, 120.f}),
                                    input.PickValueInArray({200'000u, 20'000u, 1u, UINT32_MAX}),
                                    input.ConsumeIntegralInRange(1, kTovMaxTemporalLayers));
    layer.temporal_fps = pRates;
    layer.profile = input.PickValueInArray({kTovProfileHigh, kTovProfileMain, kTovProfileBaseline});
    layer.nFixQp = input.PickValueInArray({kTovNoFixQp, kTovNoFixQp, 30, 51});
    layer.Ref.bLongTermRefEnabled = input.ConsumeBool();
    layer.nSliceBits = input.PickValueInArray({0u, 0u, 1u, 1100u});
    return layer;
}

// Drawn once for all runs.
const CTestPicture& SceneOf(int frame)
{
    // A map keeps its elements in place when others are added, so a reference handed out earlier
    // stays valid.
    static std::map<int, CTestPicture> s_scenes;
    const auto found = s_scenes.find(frame);
    return found != s_scenes.end() ? found->second : s_scenes.emplace(frame, MovingScene(64, 48, frame)).first->second;
}

void Show(const CodedLayer& picture, Viewers& viewers, bool bLost)
{
    // Loss is looked at only after this, because each picture has to decode for a viewer that
    // missed none.
    if (viewers.lossless.Decode(picture.stream) != Code_Ok)
        abort();
    // Suppose 2 is lost out of 1, 2 and 3. If 3 refers to 2 it is skipped, as 2 was never noted as
    // seen; if it refers to 1 it must decode, and to the same pixels.
    if (bLost || (!picture.StandsAlone() && !viewers.seenByLossy.contains(picture.info.RefPicId)))
        return;
    if (viewers.lossy.Decode(picture.stream) != Code_Ok || viewers.lossy.buffer != viewers.lossless.buffer)
        abort();
    // Noted only after a good decode, since later pictures and key picture requests rely on this
    // viewer really having it.
    viewers.seenByLossy.insert(viewers.lastSeenByLossy = picture.info.PicId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    FuzzedDataProvider input(pData, size);
    CTestEncoder encoder(input.PickValueInArray({kTovCodecCamera, kTovCodecScreenVideo, kTovCodecScreen}));
    const uint16_t mode = input.PickValueInArray({kTovConnectLayered, kTovConnectDesktop});
    float rates[] = {1, 5, 15};
    std::vector<LayerEncodeConfig> layers;
    // Made when their layer first appears.
    std::optional<Viewers> viewers[kMaxLayers];
    int frame = 0;
    int pictures = 0;

    const auto configure = [&] { encoder.Configure(layers, input.PickValueInArray({4.f, 8.f, 30.f}), mode); };
    const auto pickLayer = [&] { return input.ConsumeIntegralInRange<uint32_t>(0, kMaxLayers - 1); };
    const auto send = [&] {
        // Drawn once for the whole burst, so a loss takes one to six encodes in a row, in every
        // layer.
        const bool bLost = input.ConsumeIntegralInRange(0, 3) == 0;
        for (int count = input.ConsumeIntegralInRange(1, 6); count > 0 && pictures < kMaxPictures;
             --count, ++pictures) {
            // A step of 0 sends the same scene again and tells the encoder that nothing changed; 9
            // makes the scene jump.
            const int step = input.PickValueInArray({1, 0, 9});
            for (const CodedLayer& picture : encoder.Encode(SceneOf(frame += step), step != 0))
                Show(picture,
                     viewers[picture.position] ? *viewers[picture.position] : viewers[picture.position].emplace(),
                     bLost);
            // Not being ready is a fair answer, for example to frames that come before any
            // configuration. Any other error fails the run.
            if (encoder.lastResult != Code_Ok && encoder.lastResult != Code_NotReady)
                abort();
        }
    };
    const std::function<void()> actions[] = {
        send,
        send,
        send,
        [&] {
            // The list becomes one or two layers long and only its last layer is drawn at random.
            // From an empty list, a pick of 1 gives a plain layer 0 and a random layer 1.
            layers.resize(pickLayer() + 1, Layer(64, 48, 30, 100'000));
            layers.back() = RandomLayer(input, rates);
            configure();
        },
        [&] {
            // Changes the number of temporal layers and leaves the rest as it was. With no layers
            // yet, the encoder is configured with an empty list.
            for (LayerEncodeConfig& layer : layers)
                layer.temporal_num = input.ConsumeIntegralInRange(1, kTovMaxTemporalLayers);
            configure();
        },
        [&] { encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{pickLayer()}); },
        [&] {
            const uint32_t ulLayer = pickLayer();
            // An honest request: it names the picture that the lossy viewer decoded last, or 0 if
            // that layer has no viewer yet.
            encoder.Set(OPTION_KEY_PICTURE_REQUEST,
                        tovKeyPictureRequest{ulLayer, pickLayer(),
                                             viewers[ulLayer] ? viewers[ulLayer]->lastSeenByLossy : uint16_t{0}});
        },
        [&] {
            // Here the picture is any number from 0 to 255, whether or not such a picture was ever
            // sent.
            encoder.Set(OPTION_KEY_PICTURE_REQUEST,
                        tovKeyPictureRequest{pickLayer(), pickLayer(), input.ConsumeIntegral<uint8_t>()});
        },
    };
    while (input.remaining_bytes() > 0 && pictures < kMaxPictures)
        actions[input.ConsumeIntegralInRange<size_t>(0, std::size(actions) - 1)]();
    return 0;
}
