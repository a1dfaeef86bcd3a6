/*
 * Maps a session's channel type to its format's unpacker, as a pointer that callers cannot delete,
 * since the interface's destructor is protected.
 */
#include "receive/room/unpacker2_plugin.h"

#include "core/trace.h"
#include "vantu/session.h"

namespace vantu {

const IVideoUnpacker2Plugin* GetVideoUnpacker2Plugin(uint32_t ulType)
{
    switch (ulType) {
    case kVideoChannelTypeH264: return &H264UnpackerPlugin();
    case kVideoChannelTypeH263: return &H263UnpackerPlugin();
    default: Trace(kTraceError, "GetVideoUnpacker2Plugin() unknown plugin type! type = %d.", ulType); return nullptr;
    }
}

} // namespace vantu
