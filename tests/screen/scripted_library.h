#pragma once

#include "core/global_share.h"
#include "core/libraries/rux_share_wrapper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vantu {

// Takes the place of ruxshare.dll's two entry points, to bring about the failures that the real one never has.
// Its objects do nothing but note each call, and answer as the script says.
class CScriptedLibrary
{
public:
    CScriptedLibrary()
    {
        s_pInstance = this;
        EXPECT_TRUE(m_pWrapper.Rob());
        m_pWrapper->rux_create_capturer = [](rux_capturer** pp) {
            return Give("rux_create_capturer", pp, s_pInstance->m_capturer);
        };
        m_pWrapper->rux_create_viewer = [](rux_viewer** pp) {
            return Give("rux_create_viewer", pp, s_pInstance->m_viewer);
        };
    }

    std::map<std::string, ruxret> answers; // By the name of the call; otherwise rux_ok.
    std::vector<std::string> calls;
    int nReferences = 0;

    rux_sharing_sink* pSharingSink = nullptr;
    rux_ms_sink* pMirrorSink = nullptr;
    rux_filter filter;

private:
    static ruxret Call(const std::string& strName)
    {
        s_pInstance->calls.push_back(strName);
        return s_pInstance->answers[strName];
    }

    static bool Ask(const std::string& strName) { return Call(strName) == rux_ok; }

    template <class T, class Object>
    static ruxret Give(const char* szName, T** pp, Object& object)
    {
        const ruxret result = Call(szName);
        *pp = result == rux_ok ? &object : nullptr;
        s_pInstance->nReferences += result == rux_ok;
        return result;
    }

    template <class I>
    struct Object : I
    {
        uint32_t add_ref() override { return ++s_pInstance->nReferences; }
        uint32_t release() override { return --s_pInstance->nReferences; }
        ruxret queryinterface(uint32_t id, void** pp) override
        {
            return id == rux_captured_data::id ? Give("queryinterface", pp, s_pInstance->m_data) : rux_error;
        }
    };

    struct : Object<rux_captured_data>
    {
        ruxret set_sink(rux_captured_data_sink* pSink) override { return Call(pSink ? "set_sink" : "clear_sink"); }
    } m_data;

    struct : Object<rux_control_player>
    {
        ruxret create(rux_window, rux_remote_control_sink*, uint32_t) override { return Call("player.create"); }
        ruxret destroy() override { return Call("player.destroy"); }
        ruxret start() override { return Call("player.start"); }
        ruxret stop() override { return Call("player.stop"); }
        ruxret playback(const void*, uint32_t) override { return Call("playback"); }
        ruxret enable_clipboard(uint32_t) override { return Call("enable_clipboard"); }
    } m_player;

    struct : Object<rux_mirror_server>
    {
        ruxret create_ms(rux_ms_sink* pSink) override
        {
            s_pInstance->pMirrorSink = pSink;
            return Call("create_ms");
        }
        ruxret set_server_settings(uint32_t, uint32_t, const void*, uint32_t) override
        {
            return Call("set_server_settings");
        }
        ruxret set_window_style(uint32_t, uint32_t) override { return Call("set_window_style"); }
        ruxret set_screen_rect(rux_rect) override { return rux_error; }
        ruxret create_video_window(uint32_t*, rux_rect) override { return rux_error; }
        ruxret attach_video_window(uint32_t) override { return rux_error; }
        ruxret detach_video_window(uint32_t) override { return rux_error; }
        ruxret destroy_video_window(uint32_t) override { return rux_error; }
        ruxret move_video_window(uint32_t, rux_rect) override { return rux_error; }
        ruxret start_ms(uint32_t) override { return rux_error; }
        ruxret publish_ms(uint32_t) override { return rux_error; }
        ruxret show_ms(uint32_t) override { return rux_error; }
        ruxret stop_ms() override { return Call("stop_ms"); }
        ruxret destroy_ms() override { return Call("destroy_ms"); }
    } m_server;

    struct : Object<rux_capturer>
    {
        ruxret init(const rux_init_param* pParam) override
        {
            s_pInstance->pSharingSink = pParam->sink;
            return Call("init");
        }
        ruxret uninit() override { return Call("uninit"); }
        ruxret start(const rux_capturer_start*) override { return Call("start"); }
        ruxret stop() override { return Call("stop"); }
        bool set_caps(uint32_t ulCap, uintptr_t value) override
        {
            if (ulCap == rux_cap_filter_object)
                s_pInstance->filter = *reinterpret_cast<const rux_filter*>(value);
            return Ask("set_caps");
        }
        bool share_device(const rux_device_name*) override { return false; }
        bool share_window(rux_window) override { return false; }
        bool share_frame(const rux_edges*) override { return false; }
        bool share_process(uint32_t, uint32_t) override { return false; }
        bool share_data(rux_sharing_data**) override { return false; }
        bool share_wifi_device(rux_mirror_server*) override { return false; }
        bool share_wired_device() override { return false; }
        bool pause() override { return false; }
        bool resume(bool) override { return false; }
        ruxret get_annotation(rux_annotation**, void**) override { return rux_error; }
        bool get_control_player(rux_control_player** pp) override
        {
            return Give("get_control_player", pp, s_pInstance->m_player) == rux_ok;
        }
        ruxret get_mirror_server(rux_mirror_server** pp) override
        {
            return Give("get_mirror_server", pp, s_pInstance->m_server);
        }
    } m_capturer;

    struct : Object<rux_viewer>
    {
        ruxret init(const rux_init_param*) override { return Call("viewer.init"); }
        ruxret uninit() override { return rux_ok; }
        ruxret start(const rux_viewer_start*) override { return Call("viewer.start"); }
        ruxret stop() override { return rux_ok; }
        ruxret get_annotation(rux_annotation**, void**) override { return rux_error; }
        ruxret get_recorder(rux_recorder**) override { return rux_error; }
    } m_viewer;

    static inline CScriptedLibrary* s_pInstance = nullptr;
    CSharedService<CRuxShareWrapper> m_pWrapper;
};

} // namespace vantu
