#pragma once

#include <QImage>
#include <QtGlobal>

// A picture that compresses like a photo (about 4 MB for 4000 x 3000 at JPEG
// quality 90): smooth gradients, a soft spot, fine texture and sensor-like
// noise. Different seeds give different noise, so different files.
QImage PhotoLike(int width, int height, quint32 seed = 2024);
