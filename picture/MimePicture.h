#pragma once

#include "picture/Picture.h"

class QMimeData;

// What clipboard data offers as a picture.
struct OfferedPicture {
    Picture picture;      // null when there is none
    bool offered = false; // a picture format was there, whether or not it held a picture
};

// The first of the data's formats, in the order offered, that is a picture
// format. A JPEG offered as image/jpeg keeps its bytes (and must decode); any
// other image Qt can read comes as a bitmap, drawn over white where it has
// transparency. A format whose data holds no
// picture (empty, 0 × 0, unreadable) gives a null picture with offered set.
// Throws PictureError when the picture is too large to hold or a JPEG's
// pixels do not decode.
OfferedPicture PictureFromMimeData(const QMimeData& data);
