/*
 * Shared base for tests that run an element made by GContent and check what reaches a collecting
 * sink. A test creates an element, links it in front of m_pSink, feeds frames by hand or lets a
 * source run, and then takes the deliveries from the sink. Through suits elements that deliver
 * before Feed returns, while Await polls for those that deliver on a thread of their own. The
 * limited collector stands behind an element that asks its consumers how large a frame may be.
 */
#pragma once

#include "core/frames/graph.h"
#include "support/engine_fixture.h"
#include "support/wait.h"
#include "vantu/video_mixer.h"
#include "vantu/video_sources.h"
#include "video/test_pictures.h"

namespace vantu {

using Received = CFrameCollector::Received;

// Fed to elements to see whether they pass the repeat mark on or clear it.
constexpr VideoFrameExtraInfo kRepeat{30, kFrameRepeated};

// A collector that states a limit, as no component of the engine does.
class CLimitedCollector final : public CImplements<CFrameCollector, IVideoInputQuery>
{
public:
    explicit CLimitedCollector(VideoSize limit, KvResult answer = kOk) : m_limit(limit), m_answer(answer) {}

    // The size is filled in even when the answer is a failure, so a caller that ignores the result
    // would pick up a limit it must not use.
    KvResult QueryMaxSize(VideoSize* pSize) override
    {
        *pSize = m_limit;
        return m_answer;
    }

private:
    const VideoSize m_limit;
    const KvResult m_answer;
};

// For elements that come from GContent and deliver into m_pSink.
class ElementTest : public EngineTest
{
protected:
    template <class I>
    RefPtr<I> Create(KvResult (GContent::*pfnCreate)(I**))
    {
        RefPtr<I> pElement;
        EXPECT_EQ((m_content.*pfnCreate)(pElement.Put()), kOk);
        return pElement;
    }

    // The factory's signature selects the overload, so tests name the factory and need not care
    // whether it takes an allocator.
    template <class I>
    RefPtr<I> Create(KvResult (GContent::*pfnCreate)(IVideoFrameAllocator*, I**))
    {
        RefPtr<I> pElement;
        EXPECT_EQ((m_content.*pfnCreate)(nullptr, pElement.Put()), kOk) << m_log.Errors();
        return pElement;
    }

    template <class Factory>
    auto CreateBeforeSink(Factory pfnCreate)
    {
        const auto pElement = Create(pfnCreate);
        Connect(pElement, m_pSink);
        return pElement;
    }

    RefPtr<IStillImageSource> CreateStill(const RefPtr<IVideoFrame>& pImage, float fRate, bool bSharing = false)
    {
        const FrameView image = ViewOf(pImage);
        RefPtr<IStillImageSource> pSource;
        EXPECT_EQ(m_content.CreateStillImageSource(image.pData, &image.format, nullptr, fRate, bSharing, nullptr,
                                                   pSource.Put()),
                  kOk);
        return pSource;
    }

    // Links neighbours pairwise: (a, b, c) connects a to b and then recurses with b and c.
    template <class First, class Second, class... Others>
    static void Connect(const First& pFirst, const Second& pSecond, const Others&... others)
    {
        EXPECT_TRUE(ConnectVideoComponent(Query<IKvUnknown>(pFirst).Get(), Query<IKvUnknown>(pSecond).Get()));
        if constexpr (sizeof...(others) != 0)
            Connect(pSecond, others...);
    }

    // The extra info is taken by value so that its address can be handed on, also for the default.
    template <class Element>
    static KvResult Feed(const Element& pElement, const RefPtr<IVideoFrame>& pFrame, VideoFrameExtraInfo extra = {})
    {
        return Query<IVideoInput>(pElement)->ReceiveVideoFrame(pFrame.Get(), kTimestamp, &extra);
    }

    // What a filter makes of one frame.
    template <class Element>
    Received Through(const Element& pElement, const RefPtr<IVideoFrame>& pFrame, VideoFrameExtraInfo extra = {})
    {
        EXPECT_EQ(Feed(pElement, pFrame, extra), kOk) << m_log.Errors();
        // Needs a synchronous element and an empty sink: at(0) throws if nothing has arrived, and
        // an older delivery would be returned in place of the new one.
        const Received received = m_pSink->Take().at(0);
        EXPECT_EQ(received.ulTimestamp, kTimestamp);
        return received;
    }

    // The next delivery that meets the condition; those before it are dropped.
    template <class Condition>
    Received Await(Condition condition)
    {
        Received found{};
        // The first match wins. Whatever was taken in the same batch after it is lost too, and on
        // a timeout the result has a null pFrame.
        EXPECT_TRUE(Eventually([&] {
            for (const Received& received : m_pSink->Take()) {
                if (!found.pFrame && condition(received))
                    found = received;
            }
            return bool(found.pFrame);
        })) << m_log.Errors();
        return found;
    }

    // Looks at the repeat bit alone, so a frame that also shares its content still counts as news.
    Received AwaitNews()
    {
        return Await([](const Received& received) { return !(received.extra.ulFlags & kFrameRepeated); });
    }

    static constexpr uint32_t kTimestamp = 1234;
    // Being a base class member, the sink exists before the members of a derived fixture, whose
    // initialisers may therefore call CreateBeforeSink.
    const RefPtr<CFrameCollector> m_pSink = MakeComponent<CFrameCollector>();
};

} // namespace vantu
