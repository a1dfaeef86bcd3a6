#pragma once

#include "ruxshare/capture/picture.h"

#include <optional>

namespace vantu::rux {

// One look at a source.
struct Grab
{
    Picture picture;               // Without data when there is nothing to see; valid until the next look.
    std::optional<VantuRect> area; // Where it lies on the desktop, if it does.
    uint32_t ulFlags = 0;          // ASSourceFlags
    uint32_t ulError = 0;          // The system's, when the picture could not be read.
    bool bGone = false;
};

// What is shared. The capture thread looks at it.
class CSource
{
public:
    virtual ~CSource() = default;
    virtual Grab Look() = 0;
};

} // namespace vantu::rux
