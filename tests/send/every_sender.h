// What every send channel must do. Each area instantiates this for its own rigs.
#pragma once

#include "core/byte_stream.h"
#include "send/rigs.h"

namespace vantu::test {

template <class Rig>
class EverySender : public Rig
{
};

TYPED_TEST_SUITE_P(EverySender);

TYPED_TEST_P(EverySender, SendsOnlyWhenConfiguredAndGivenBandwidth)
{
    EXPECT_TRUE(this->Frames(2).empty());
    EXPECT_EQ(this->m_log.Count("ProcessOneFrame() pCurrentEncodeCfg is NULL"), 2u);

    this->Start();
    EXPECT_EQ(this->IdrLayers(this->Frames(5)), std::vector{0});
    this->Report(0, 0);
    EXPECT_TRUE(this->Frames(3).empty());
    EXPECT_EQ(this->m_lastResult, kOk);

    this->Report(kFastLink, 0);
    this->m_pChannel->ForceIDRFrame();
    EXPECT_EQ(this->IdrLayers(this->Frames(5)), std::vector{0});
    EXPECT_EQ(Decode(this->kCodec, this->SentStream(0)), kSize180p);

    Query<IDumpInfo>(this->m_pChannel)->DumpToLog("tag");
    EXPECT_TRUE(this->m_log.Has("SendChannel::DumpToLog() [tag],ssrc = 4660"));
}

TYPED_TEST_P(EverySender, EncryptsTheLayersOfItsStrategy)
{
    this->Start();
    EXPECT_EQ(this->m_pChannel->SetBitstreamEncryption(kEncryptEveryLayer, nullptr), kInvalidArgument);
    for (const uint32_t ulStrategy : {kEncryptEveryLayer, kEncryptBaseLayers, 3u, kEncryptNothing}) {
        ASSERT_EQ(this->m_pChannel->SetBitstreamEncryption(ulStrategy, &this->m_host), kOk);
        const std::span layers = this->Frames(12);
        ASSERT_FALSE(layers.empty());
        for (const SentLayer& layer : layers) {
            const bool bSecret =
                ulStrategy == kEncryptEveryLayer || (ulStrategy == kEncryptBaseLayers && layer.IsBase());
            EXPECT_EQ(layer.Protection().bs_enc_method, bSecret ? 2 : 0);
        }
    }
    EXPECT_EQ(Decode(this->kCodec, this->SentStream(0)), kSize180p);
}

TYPED_TEST_P(EverySender, SendsNothingThatItCouldNotEncrypt)
{
    const std::pair<CSenderHost::Cipher, const char*> cases[] = {
        {{.estimateResult = kNothingDone}, "m_pEncryption->EncryptEstimate failed!  sr = 0x1."},
        {{.uEstimatedMethod = 0}, "bs enc method1 invalid, method1 = 0."},
        {{.encryptResult = kOutOfMemory}, "m_pEncryption->Encrypt failed!  sr = 0x80000002."},
        {{.ulOverstatedBy = 2}, "m_pEncryption->Encrypt failed!  sr = 0x80000001."},
        {{.bWritesNothing = true}, "m_pEncryption->Encrypt failed!  sr = 0x80000001."},
        {{.uMethod = 4}, "bs enc method2 invalid, method2 = 4."},
        {{.uMethod = 3}, "bs enc method1 != method2, method1 = 2, method2 = 3."},
    };
    this->Start();
    this->m_pChannel->SetBitstreamEncryption(kEncryptEveryLayer, &this->m_host);
    for (const auto& [cipher, szTrace] : cases) {
        this->m_host.cipher = cipher;
        EXPECT_TRUE(this->Frames(3).empty());
        EXPECT_TRUE(this->m_log.Has(szTrace)) << szTrace;
    }
}

TYPED_TEST_P(EverySender, ReportsItsClockAndCountsPeriodically)
{
    this->m_ulIntervalMs = 250;
    this->Start();
    this->Frames(2);
    EXPECT_TRUE(this->m_host.reports.empty());

    const uint64_t ullNtp = GetNtpTime();
    const uint32_t ulPackets = this->m_host.ulPackets;
    const uint64_t ullBytes = this->m_host.ullBytes;
    this->m_pChannel->UpdateNTPTimestamp(ullNtp);
    const uint32_t ulTimestamp = this->Frames(1).front().ulTimestamp;
    EXPECT_EQ(ulTimestamp - this->m_host.layers.front().ulTimestamp, 500u * 90);

    ASSERT_EQ(this->m_host.reports.size(), 1u);
    const uint8_t* pReport = this->m_host.reports[0].data();
    EXPECT_EQ(LoadBigEndian<uint32_t>(pReport + 4), kSsrc);
    EXPECT_EQ(LoadBigEndian<uint64_t>(pReport + 8), ullNtp + (uint64_t{1} << 30));
    EXPECT_EQ(LoadBigEndian<uint32_t>(pReport + 16), ulTimestamp);
    EXPECT_EQ(LoadBigEndian<uint32_t>(pReport + 20), ulPackets);
    EXPECT_EQ(LoadBigEndian<uint32_t>(pReport + 24), ullBytes);

    this->Frames(this->kReportPeriodMs / 250);
    EXPECT_EQ(this->m_host.reports.size(), 1u);
    this->Frames(1);
    EXPECT_EQ(this->m_host.reports.size(), 2u);
}

TYPED_TEST_P(EverySender, SendsFecUntilAMinuteHasPassedWithoutLoss)
{
    const auto fecOfAKeyPicture = [this] {
        this->m_pChannel->ForceIDRFrame();
        return this->FecPackets(this->Frames(3));
    };
    uint32_t ulEnable = 1;
    uint8_t uPayloadType = 0;
    EXPECT_EQ(this->m_pChannel->SetFecConfig(1, -1), kInvalidArgument);
    this->m_pChannel->GetFecConfig(&ulEnable, nullptr);
    this->m_pChannel->GetFecConfig(nullptr, &uPayloadType);
    EXPECT_TRUE(ulEnable == 0 && uPayloadType == 110);

    this->m_size = kSize360p;
    this->Start();
    this->Report(kFastLink, 400);
    EXPECT_EQ(fecOfAKeyPicture(), 0u);
    ASSERT_EQ(this->m_pChannel->SetFecConfig(1, 111), kOk);
    this->Report(kFastLink, 400);
    EXPECT_GT(fecOfAKeyPicture(), 0u);
    EXPECT_EQ(this->m_host.uLastFecPayloadType, 111);

    this->Report(kFastLink, 0);
    this->m_clock.Advance(59'000);
    this->Report(kFastLink, 0);
    EXPECT_GT(fecOfAKeyPicture(), 0u);
    this->m_clock.Advance(1000);
    EXPECT_EQ(fecOfAKeyPicture(), 0u);
    EXPECT_TRUE(this->m_host.layers.back().Protection().b_protect);
    this->Report(kFastLink, 400);
    EXPECT_GT(fecOfAKeyPicture(), 0u);
}

REGISTER_TYPED_TEST_SUITE_P(EverySender, SendsOnlyWhenConfiguredAndGivenBandwidth, EncryptsTheLayersOfItsStrategy,
                            SendsNothingThatItCouldNotEncrypt, ReportsItsClockAndCountsPeriodically,
                            SendsFecUntilAMinuteHasPassedWithoutLoss);

} // namespace vantu::test
