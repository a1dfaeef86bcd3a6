#include "tov/h264/nal.h"

#include <cstring>

namespace vantu::codec {
namespace {

// The position of the 1 that ends the first start code, or the size if there is none.
size_t FindStartCode(Bytes stream)
{
    for (size_t position = 2; position < stream.size(); ++position) {
        const void* pOne = memchr(&stream[position], 1, stream.size() - position);
        if (!pOne)
            break;
        position = static_cast<const uint8_t*>(pOne) - stream.data();
        if (stream[position - 1] == 0 && stream[position - 2] == 0)
            return position;
    }
    return stream.size();
}

} // namespace

void SplitNals(Bytes stream, std::vector<Nal>& nals)
{
    while (!stream.empty()) {
        const size_t end = FindStartCode(stream);
        Nal nal = stream.first(end);
        while (!nal.empty() && nal.back() == 0)
            nal = nal.first(nal.size() - 1);
        if (!nal.empty())
            nals.push_back(nal);
        stream = end < stream.size() ? stream.subspan(end + 1) : Bytes();
    }
}

} // namespace vantu::codec
