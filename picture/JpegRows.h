#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QSize>

#include "picture/DecodeBudget.h"
#include "picture/PictureError.h"

// A JPEG decoded a run of rows at a time into a bitmap the caller owns
// (Format_RGB888 rows of the picture's width), so that part of a picture can
// be shown before the rest is decoded. The rows are exactly what a decode of
// the whole picture in one go gives: DecodeJpeg is this class reading every
// row. Every failure is a PictureError.
class JpegRows {
public:
    // Reads the header and gets the decoder going; the pixel limits and
    // libjpeg's memory bound are checked as for DecodeJpeg.
    // A reduction of 2, 4 or 8 decodes the picture that much smaller through
    // libjpeg's DCT scaling; size() is then the reduced size. A budget, when
    // given, must outlive this; once it runs out, the step under way throws
    // DecodeAbandoned.
    explicit JpegRows(const QByteArray& bytes, int reduction = 1,
                      const DecodeBudget* budget = nullptr);
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    QSize size() const;
    // A file of several scans (progressive) has none of its rows before its
    // last scan is read: skipping them saves nothing.
    bool singleScan() const;
    // The rows of one band of the file's blocks; skipTo() ends on a multiple.
    int bandRows() const;
    // The next row read() writes.
    int nextRow() const;
    // Every row the picture gets has been written: all of them, or those up
    // to shortly after the point where a single-scan file's data ended (the
    // rest stays as it was, black in a zeroed bitmap).
    bool done();

    // Writes rows from nextRow() on, row y at bits + y * stride, until
    // nextRow() reaches until or done(). Rows past until of the last step may
    // be written too, but never row limit or below. After each step progress
    // is told nextRow(); it returns false to stop the decode there.
    void read(uchar* bits, qsizetype stride, int until, int limit,
              const std::function<bool(int)>& progress = {});
    // From row 0, passes over the rows above row (a multiple of bandRows())
    // without writing them. False when the data ended among them: the rows
    // below would then not be what a whole decode gives.
    bool skipTo(int row);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
