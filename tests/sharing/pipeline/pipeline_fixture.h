/*
 * Wraps painted video frames as sharing frames and cursors, and supplies the calls that send them
 * into a pipeline and join its elements. The wrapped data points into the painted pixels, so a
 * TestScreen or TestCursor has to outlive the use of its frame or cursor. Every converter made
 * here delivers to the same m_pSink.
 */
#pragma once

#include "core/frames/sharing_frame.h"
#include "vantu/sharing_filters.h"
#include "video/element_fixture.h"

namespace vantu {

// A sharing frame with the pixels of a painted video frame.
struct TestScreen
{
    TestScreen(ASType astype, const RefPtr<IVideoFrame>& pPainted) : pPixels(pPainted)
    {
        const FrameView view = ViewOf(pPixels);
        // The logical size below equals the valid region's, so one logical unit is one pixel until
        // a test changes it.
        const ASRgn valid = view.Content();
        frame = {1,
                 {view.pData, view.ulLength},
                 {astype, view.format.ulWidth, view.format.ulHeight},
                 valid,
                 {},
                 {valid.ulWidth, valid.ulHeight},
                 77};
    }

    RefPtr<IVideoFrame> pPixels;
    ASFrame frame;
};

// An opaque 16 x 16 cursor showing Quadrants, with its hot spot in the middle.
struct TestCursor
{
    explicit TestCursor(ASPoint position)
    {
        const FrameView view = ViewOf(pPixels);
        cursor = {1, {8, 8, 16, 16, 20 * 4, 1, 32, nullptr, 0, view.pData, view.ulLength}, {16, 16}, position, 88};
    }

    // Four columns more than the cursor shows: a reader that takes the width for the row length,
    // 64 bytes instead of 80, gets slanted pixels.
    RefPtr<IVideoFrame> pPixels = PaintFrame({vtBGRA, 20, 16}, Quadrants({0, 0, 16, 16}));
    ASCursor cursor;
};

class PipelineTest : public ElementTest
{
protected:
    template <class Element, class Data>
    static KvResult Send(const Element& pElement, const Data& data)
    {
        return data.DeliverTo(*Query<IASInput>(pElement));
    }

    template <class First, class Second>
    static void Link(const First& pFirst, const Second& pSecond)
    {
        EXPECT_EQ(Query<IASOutput>(pFirst)->ConnectInput(Query<IASInput>(pSecond).Get()), kOk);
    }

    RefPtr<IKvUnknown> CreateConverter(IASRegionCB_RealTime* pCallback = nullptr)
    {
        RefPtr<IKvUnknown> pConverter;
        EXPECT_EQ(m_content.CreateASData2VideoFrameConverter(pCallback, nullptr, pConverter.Put()), kOk);
        Connect(pConverter, m_pSink);
        return pConverter;
    }
};

} // namespace vantu
