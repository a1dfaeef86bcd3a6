/*
 * Turns a host's calls on still image, login and mixer handles into calls on the objects behind
 * them. Most methods pass the handle through Hold, under their own name from __func__, and give
 * the outcome with a member pointer to Forward, whose result they return unchanged. Still image
 * and login sources are created by m_pContent in m_shared, the mixer as a unit of the veneer. All
 * three kinds feed send channels through the same pair of private templates, and a successful
 * disconnect also updates the records in CLinks. The class adds no fields of its own.
 */
#pragma once

#include "veneer/room/send_unit.h"
#include "veneer/video/device_facade.h"
#include "veneer/video/mixer_unit.h"

namespace vantu {

// The second layer of CVeneer_VideoCapture: the sources that need no camera, which feed room systems.
class CSourceFacade : public CDeviceFacade
{
    using Mixer = CVeneer_VideoMixer_Unit;

public:
    KvResult CreateStillImageSource(const uint8_t* pImageData, const VideoFormat* pFormat, const VideoRegion* pRegion,
                                    float fFramesPerSecond, IStillImageSource** phSource) override
    {
        // The text names the call that the lambda makes, so the two have to change together.
        // __func__ is passed from out here because inside the lambda it would name operator() and
        // not this method. The false and the nullptr are fixed, so a host has no say in them.
        return CreateHandle(__func__, "m_pContent->CreateStillImageSource", phSource, [&] {
            return m_shared.m_pContent->CreateStillImageSource(pImageData, pFormat, pRegion, fFramesPerSecond, false,
                                                               nullptr, phSource);
        });
    }
    KvResult DestroyStillImageSource(IStillImageSource* hSource) override { return ReleaseHandle(__func__, hSource); }
    KvResult StartStillImageSource(IStillImageSource* hSource) override
    {
        return Forward(Hold(__func__, hSource), &IStillImageSource::Start);
    }
    KvResult StopStillImageSource(IStillImageSource* hSource) override
    {
        return Forward(Hold(__func__, hSource), &IStillImageSource::Stop);
    }

    KvResult HBLoginSource_Create(IHBLoginSource** phSource) override
    {
        return CreateHandle(__func__, "m_pContent->CreateHBLoginSource", phSource,
                            [&] { return m_shared.m_pContent->CreateHBLoginSource(nullptr, phSource); });
    }
    KvResult HBLoginSource_Destroy(IHBLoginSource* hSource) override { return ReleaseHandle(__func__, hSource); }
    KvResult HBLoginSource_Start(IHBLoginSource* hSource) override
    {
        return Forward(Hold(__func__, hSource), &IHBLoginSource::Start);
    }
    KvResult HBLoginSource_Stop(IHBLoginSource* hSource) override
    {
        return Forward(Hold(__func__, hSource), &IHBLoginSource::Stop);
    }
    KvResult HBLoginSource_UIEnterMeetingID(IHBLoginSource* hSource, const char* szMeetingID, const char* szPairingCode,
                                            uint32_t msgtype) override
    {
        // The strings share one type, so swapped arguments would still compile. The meeting ID
        // comes first and the pairing code after whatever the user typed; this call carries no
        // such entry, which puts the pairing code second.
        return Forward(Hold(__func__, hSource), &IHBLoginSource::UIEnterMeetingID, szMeetingID, szPairingCode, msgtype);
    }
    KvResult HBLoginSource_UIEnterMeetingIDError(IHBLoginSource* hSource, const char* szMeetingID,
                                                 const char* szPairingCode) override
    {
        return Forward(Hold(__func__, hSource), &IHBLoginSource::UIEnterMeetingIDError, szMeetingID, szPairingCode);
    }
    KvResult HBLoginSource_UIEnterPassword(IHBLoginSource* hSource, const char* szMeetingID, const char* szPassword,
                                           bool bShowPassword, const char* szPairingCode, uint32_t msgtype) override
    {
        // The error variant below takes the same list without msgtype, as with the meeting ID; the
        // host key calls have no msgtype in either form.
        return Forward(Hold(__func__, hSource), &IHBLoginSource::UIEnterPassword, szMeetingID, szPassword,
                       bShowPassword, szPairingCode, msgtype);
    }
    KvResult HBLoginSource_UIEnterPasswordError(IHBLoginSource* hSource, const char* szMeetingID,
                                                const char* szPassword, bool bShowPassword,
                                                const char* szPairingCode) override
    {
        return Forward(Hold(__func__, hSource), &IHBLoginSource::UIEnterPasswordError, szMeetingID, szPassword,
                       bShowPassword, szPairingCode);
    }
    KvResult HBLoginSource_UIEnterHostKey(IHBLoginSource* hSource, const char* szMeetingID, const char* szHostKey,
                                          const char* szPairingCode) override
    {
        return Forward(Hold(__func__, hSource), &IHBLoginSource::UIEnterHostKey, szMeetingID, szHostKey, szPairingCode);
    }
    KvResult HBLoginSource_UIEnterHostKeyError(IHBLoginSource* hSource, const char* szMeetingID, const char* szHostKey,
                                               const char* szPairingCode) override
    {
        return Forward(Hold(__func__, hSource), &IHBLoginSource::UIEnterHostKeyError, szMeetingID, szHostKey,
                       szPairingCode);
    }

    // Creation and destruction have to use matching helpers: a mixer comes from CreateUnit and
    // goes to DestroyUnit, whereas the sources above pair CreateHandle with ReleaseHandle.
    KvResult VideoMixer_Create(Mixer** phMixer) override { return CreateUnit("VideoMixer_Create", phMixer); }
    KvResult VideoMixer_Destroy(Mixer* hMixer) override { return DestroyUnit(__func__, hMixer); }
    KvResult VideoMixer_Start(Mixer* hMixer) override { return Forward(Hold(__func__, hMixer), &IVideoMixer::Start); }
    KvResult VideoMixer_Stop(Mixer* hMixer) override { return Forward(Hold(__func__, hMixer), &IVideoMixer::Stop); }
    KvResult VideoMixer_DelPicture(Mixer* hMixer, uint32_t ulId) override
    {
        return Forward(Hold(__func__, hMixer), &IVideoMixer::DelPicture, ulId);
    }
    KvResult VideoMixer_SetFrameRate(Mixer* hMixer, uint32_t ulFramePerSec) override
    {
        return Forward(Hold(__func__, hMixer), &IVideoMixer::SetFrameRate, ulFramePerSec);
    }
    KvResult VideoMixer_SetBackground(Mixer* hMixer, const uint8_t* pbgData, uint32_t ulbgWidth,
                                      uint32_t ulbgHeight) override
    {
        return Forward(Hold(__func__, hMixer), &Mixer::SetBackground, pbgData, ulbgWidth, ulbgHeight);
    }
    KvResult VideoMixer_AddPicture(Mixer* hMixer, uint32_t ulId, const uint8_t* pPicData, uint32_t ulWidth,
                                   uint32_t ulHeight, float fLeft, float fTop, float fRight, float fBottom) override
    {
        // Packs the flat parameters into a size and a rectangle: 640 by 360 travels as {640, 360},
        // and the edges go left, top, right, bottom. A braced list has no type that a template
        // could deduce, so Forward has to take its parameter types from the member pointer. The
        // edges are all floats, so a wrong order would compile.
        return Forward(Hold(__func__, hMixer), &Mixer::AddPicture, ulId, pPicData, {ulWidth, ulHeight},
                       {fLeft, fTop, fRight, fBottom});
    }
    KvResult VideoMixer_GetPicture(Mixer* hMixer, uint32_t ulId, const uint8_t** ppPicData, uint32_t* pulWidth,
                                   uint32_t* pulHeight, float* pfLeft, float* pfTop, float* pfRight,
                                   float* pfBottom) override
    {
        // The braces hold the caller's own pointers in the same edge order as in AddPicture.
        // Nothing is copied back here, so any output has to be written through them during the
        // call.
        return Forward(Hold(__func__, hMixer), &Mixer::GetPicture, ulId, ppPicData, pulWidth, pulHeight,
                       {pfLeft, pfTop, pfRight, pfBottom});
    }
    KvResult VideoMixer_AddInputPort(Mixer* hMixer, uint32_t ulInputPortId) override
    {
        return Forward(Hold(__func__, hMixer), &Mixer::AddInputPort, ulInputPortId);
    }
    KvResult VideoMixer_DelInputPort(Mixer* hMixer, uint32_t ulInputPortId) override
    {
        return Forward(Hold(__func__, hMixer), &Mixer::DelInputPort, ulInputPortId);
    }
    KvResult VideoMixer_InputPort_Set(Mixer* hMixer, uint32_t ulInputPortId, bool bShow, float fLeft, float fTop,
                                      float fRight, float fBottom) override
    {
        // Only the four edges are grouped; bShow stays a separate argument, so visibility and
        // position are set by one call.
        return Forward(Hold(__func__, hMixer), &Mixer::InputPort_Set, ulInputPortId, bShow,
                       {fLeft, fTop, fRight, fBottom});
    }
    KvResult VideoMixer_InputPort_Get(Mixer* hMixer, uint32_t ulInputPortId, bool* pbShow, float* pfLeft, float* pfTop,
                                      float* pfRight, float* pfBottom) override
    {
        return Forward(Hold(__func__, hMixer), &Mixer::InputPort_Get, ulInputPortId, pbShow,
                       {pfLeft, pfTop, pfRight, pfBottom});
    }
    KvResult VideoMixer_InputPort_ClearFrame(Mixer* hMixer, uint32_t ulInputPortId) override
    {
        return Forward(Hold(__func__, hMixer), &Mixer::InputPort_ClearFrame, ulInputPortId);
    }

    KvResult ConnectMixerToSendChannel2(Mixer* hSource, VideoSend2Handle hSender) override
    {
        // Works for a mixer, a still image and a login source alike, because each can be called
        // through the ConnectInput member of IVideoOutput.
        return ConnectSource(__func__, hSource, hSender);
    }
    KvResult DisconnectMixerFromSendChannel2(Mixer* hSource, VideoSend2Handle hSender) override
    {
        return DisconnectCameraSource(__func__, hSource, hSender);
    }
    KvResult ConnectStillImageToSendChannel2(IStillImageSource* hSource, VideoSend2Handle hSender) override
    {
        return ConnectSource(__func__, hSource, hSender);
    }
    KvResult DisconnectStillImageFromSendChannel2(IStillImageSource* hSource, VideoSend2Handle hSender) override
    {
        return DisconnectCameraSource(__func__, hSource, hSender);
    }
    KvResult ConnectHBLoginToSendChannel2(IHBLoginSource* hSource, VideoSend2Handle hSender) override
    {
        return ConnectSource(__func__, hSource, hSender);
    }
    KvResult DisconnectHBLoginFromSendChannel2(IHBLoginSource* hSource, VideoSend2Handle hSender) override
    {
        return DisconnectCameraSource(__func__, hSource, hSender);
    }

protected:
    using CDeviceFacade::CDeviceFacade;

private:
    // Pairs the held source with the held sender for the inherited ConnectCameraSource. The
    // language does not fix which of the two arguments is evaluated first, so nothing may depend
    // on the source being looked up before the sender.
    template <class Source>
    [[nodiscard]] KvResult ConnectSource(const char* szOperation, Source* hSource, VideoSend2Handle hSender) const
    {
        return ConnectCameraSource(Hold(szOperation, hSource), &IVideoOutput::ConnectInput,
                                   HoldPeer(szOperation, hSender));
    }

    // A source feeds one sender at a time, and lets go of whichever it feeds.
    template <class Source>
    [[nodiscard]] KvResult DisconnectCameraSource(const char* szOperation, Source* hSource,
                                                  VideoSend2Handle hSender) const
    {
        // Kept in a local because it is needed twice: for the call itself and, through Get, as the
        // key of the record to remove.
        const auto source = Hold(szOperation, hSource);
        // The sender is only checked, not used to choose a connection. If a source feeds sender A
        // and the call names a valid sender B, B passes this test and the source still lets go of
        // A. A sender that cannot be held ends the call before anything is disconnected.
        if (!HoldPeer(szOperation, hSender))
            return kInvalidArgument;
        const KvResult result = Forward(source, &IVideoOutput::DisconnectInput);
        // The record goes only once the source has really let go. After a failure it stays, so
        // CLinks still knows of a connection that may exist. The null takes the sender's place, in
        // line with DisconnectInput, which is not told of a sender either.
        if (Succeeded(result))
            CLinks::Instance().Remove(source.Get(), nullptr);
        return result;
    }
};

} // namespace vantu
