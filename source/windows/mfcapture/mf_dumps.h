// Media Foundation objects written to the trace, for the logs that come back from users.
#pragma once

#include <mfapi.h>

#include <string>

namespace vantu {

// The name of a well-known identifier, or else its registry form.
std::string MFGuidName(const GUID& guid);

void Dump_MFMediaType(IMFMediaType* pType);
void Dump_IMFSample(IMFSample* pSample);
void Dump_IMFMediaBuffer(IMFMediaBuffer* pBuffer);
void Dump_IMF2DBuffer(IMF2DBuffer* pBuffer);

} // namespace vantu
