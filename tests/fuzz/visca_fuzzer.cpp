// A VISCA camera that answers whatever it likes. The front of the input is what it replies, byte by byte; the back
// chooses the commands, each a byte of property and a byte of value.
#include "capture/control/visca_control.h"
#include "fuzz/discarding_trace.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace vantu;

namespace {

class CFuzzedLine final : public ISerialLine
{
public:
    explicit CFuzzedLine(FuzzedDataProvider& input) : m_input(input) {}

    bool Create(uint32_t) override { return true; }
    void Purge() override {}
    std::optional<size_t> TransmitData(std::span<const uint8_t> data) override { return data.size(); }

    // A byte at a time, as the camera's user asks for them; once the replies run out, the line stays silent.
    std::optional<size_t> ReceiveData(std::span<uint8_t> buffer) override
    {
        const std::vector<uint8_t> bytes = m_input.ConsumeBytes<uint8_t>(buffer.size());
        std::ranges::copy(bytes, buffer.begin());
        return bytes.size();
    }

private:
    FuzzedDataProvider& m_input;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    constexpr uint8_t kCommands = 16;
    const CDiscardingTrace trace;
    FuzzedDataProvider input(pData, size);
    RefPtr<IKvUnknown> pCamera;
    if (Failed(CVISCAControl::CreateInstance(std::make_unique<CFuzzedLine>(input), 1, pCamera.Put())))
        return 0;
    const auto pControl = Query<IVideoCameraPTZF>(pCamera);
    const auto pPresets = Query<IPTZFFeaturePreset>(pCamera);
    for (uint8_t uCommand = 0; uCommand < kCommands && input.remaining_bytes() > 0; ++uCommand) {
        const uint8_t uWhat = input.ConsumeIntegral<uint8_t>();
        const int32_t lValue = input.ConsumeIntegral<int8_t>();
        if (uWhat & 0x80)
            (uWhat & 1 ? pPresets->GotoPreset(lValue) : pPresets->SetPreset(lValue));
        else
            pControl->VideoCameraPTZFSet(uWhat % (kPTZFFocusRelative + 2), lValue);
    }
    return 0;
}
