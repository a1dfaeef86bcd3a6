#pragma once

#include "tov/picture/picture.h"

#include <vector>

namespace vantu::codec {

// OpenH264's screen mode finds scrolling and spends nothing on what stands still, but it has two weaknesses. This
// watches the pictures on their way in, and works around both.
//
// It skips a macroblock whose error is below its neighbours', and never looks at it again until it changes: next to
// text, a full stop may never appear, or the tip of a caret stay for good. Such macroblocks get a faint noise for one
// picture, enough to be looked at and too little to survive quantisation.
//
// It answers every picture that is mostly new with an IDR picture, so a full-screen film becomes a slide show. While
// that goes on, the camera mode does better.
class CScreenWatcher
{
public:
    // The picture to code in place of the given one. It lasts until the next call.
    Picture Prepare(const Picture& picture, int qp);

    // The picture last given to Prepare has been coded.
    void Commit(const Picture& picture, bool bUnaskedIdr);

    bool SeesFilm() const;

private:
    void Compare(const Plane& luma);

    CPictureBuffer m_previousMemory;
    CPictureBuffer m_marked;
    std::optional<Plane> m_previous;

    // Against the previous picture.
    bool m_bCalm = false;
    std::vector<tovRect> m_specks;

    int m_nCalmPictures = 0;
    int m_nCutsSinceCalm = 0;
};

} // namespace vantu::codec
