#pragma once

#include <memory>
#include <QByteArray>

// The reference for showing a JPEG: the plain libjpeg-turbo loop into a fresh
// RGB buffer, as any decoder that keeps the picture must do. No error
// handling beyond libjpeg's own: it is given only good files.
std::unique_ptr<unsigned char[]> BareJpegDecode(const QByteArray& bytes);
