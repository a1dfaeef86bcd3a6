// DirectShow objects written to the trace, for the logs that come back from users.
#pragma once

#include <dshow.h>

#include <string>

namespace vantu {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GuidText(const GUID& guid);

void Dump_AM_MEDIA_TYPE(const AM_MEDIA_TYPE* pType);
void Dump_VIDEO_STREAM_CONFIG_CAPS(const VIDEO_STREAM_CONFIG_CAPS* pCaps);
void Dump_Graph(IFilterGraph* pGraph);

} // namespace vantu
