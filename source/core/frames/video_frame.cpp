/*
 * Implements a frame as accessors over the memory of a CSimpleBuffer and a few fields that
 * describe the picture. Getters copy out through CopyTo, which refuses a null destination in one
 * place. Setters for the format, region, rotation and user data store what they are given, without
 * comparing it with the buffer's size; the accessors here take no lock.
 */
#include "core/frames/video_frame.h"

#include "core/unknown.h"

namespace vantu {
namespace {

template <class T>
KvResult CopyTo(const T& value, T* pOut)
{
    if (!pOut)
        return kInvalidArgument;
    *pOut = value;
    return kOk;
}

} // namespace

KvResult CVideoFrame::QueryInterface(const KvIid& iid, void** ppOut)
{
    if (!ppOut)
        return kNullPointer;
    // Both ids yield the same IVideoFrame pointer, so comparing two IKvUnknown pointers tells
    // whether they are the same frame.
    if (iid == IVideoFrame::kIid || iid == IKvUnknown::kIid)
        return AssignInterface<IVideoFrame>(this, ppOut);
    *ppOut = nullptr;
    return kNoInterface;
}

KvResult CVideoFrame::GetBufferSize(uint32_t* pulSize)
{
    return CopyTo(Length(), pulSize);
}

KvResult CVideoFrame::GetBufferPointer(uint8_t** ppBuffer)
{
    return CopyTo(Data(), ppBuffer);
}

KvResult CVideoFrame::GetDataPointer(uint8_t** ppData)
{
    return CopyTo(m_pPicture, ppData);
}

KvResult CVideoFrame::GetDataLength(uint32_t* pulLength)
{
    return CopyTo(DataLength(), pulLength);
}

KvResult CVideoFrame::GetVideoFormat(VideoFormat* pFormat)
{
    return CopyTo(m_format, pFormat);
}

KvResult CVideoFrame::GetValidRegion(VideoRegion* pRegion)
{
    return CopyTo(m_rgnValid, pRegion);
}

KvResult CVideoFrame::GetRotation(uint32_t* pulDegrees)
{
    return CopyTo(m_ulRotation, pulDegrees);
}

KvResult CVideoFrame::GetUserData(uint32_t* pulValue)
{
    return CopyTo(m_ulUserData, pulValue);
}

KvResult CVideoFrame::SetDataPointer(uint8_t* pData)
{
    // The end itself is allowed: in a buffer of 100 bytes offset 100 is accepted and 101 is
    // refused.
    if (!pData || pData < Data() || pData > Data() + Length())
        return kInvalidArgument;
    m_pPicture = pData;
    return kOk;
}

KvResult CVideoFrame::SetDataLength(uint32_t ulLength)
{
    // The base must be named, or this override would call itself without end.
    return CSimpleBuffer::SetDataLength(ulLength) ? kOk : kInvalidArgument;
}

KvResult CVideoFrame::SetVideoFormat(const VideoFormat* pFormat)
{
    return pFormat ? CopyTo(*pFormat, &m_format) : kInvalidArgument;
}

KvResult CVideoFrame::SetValidRegion(const VideoRegion* pRegion)
{
    return pRegion ? CopyTo(*pRegion, &m_rgnValid) : kInvalidArgument;
}

KvResult CVideoFrame::SetRotation(uint32_t ulDegrees)
{
    m_ulRotation = ulDegrees;
    return kOk;
}

KvResult CVideoFrame::SetUserData(uint32_t ulValue)
{
    m_ulUserData = ulValue;
    return kOk;
}

} // namespace vantu
