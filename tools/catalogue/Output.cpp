/*
 * Prints results and errors and keeps one progress line on the terminal. Results go to standard
 * output, while progress goes to standard error. Both may share a screen, so lineDrawn records
 * whether a progress line is showing, and result and error clear it before they print.
 * TerminalWork ties this to long jobs by turning their steps into Progress objects and the
 * interrupt flag into a stop request.
 */
#include "tools/catalogue/Output.h"

#include "tools/catalogue/Interrupt.h"

#include <cstdio>
#include <memory>
#include <QJsonDocument>
#include <unistd.h>

namespace {

// Flushed after every line, so a reader at the other end of a pipe gets each result at once.
void Print(FILE* stream, const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

constexpr qint64 RedrawMs = 200;

// The progress line on the terminal now, if any.
bool lineDrawn = false;

void ClearLine() {
    // Without this test the escape codes would also reach a standard error that is no terminal.
    if (lineDrawn) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        lineDrawn = false;
    }
}

// 125 seconds give "2:05". Hours are not split off: 3725 seconds give "62:05".
QString DurationText(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void Output::result(const QString& text, const QJsonObject& object) {
    ClearLine();
    if (json_)
        Print(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact));
    else
        Print(stdout, TerminalText(text).toUtf8());
}

void Output::error(const QString& text, int code) {
    ClearLine();
    Print(stderr, TerminalText(text).toUtf8());
    if (json_)
        Print(stdout,
              QJsonDocument(QJsonObject{{"event", "error"}, {"message", text}, {"exit", code}})
                  .toJson(QJsonDocument::Compact));
}

Progress::Progress(const QString& what, qint64 totalItems, qint64 totalBytes)
    : what_(what), totalItems_(totalItems), totalBytes_(totalBytes),
      shown_(isatty(STDERR_FILENO) == 1) {
    clock_.start();
}

Progress::~Progress() {
    finish();
}

// lastDraw_ starts at -1000, so the first call draws without waiting out RedrawMs.
void Progress::set(qint64 items, qint64 bytes) {
    items_ = items;
    bytes_ = bytes;
    if (shown_ && clock_.elapsed() - lastDraw_ >= RedrawMs)
        draw();
}

void Progress::draw() {
    const qint64 ms = clock_.elapsed();
    lastDraw_ = ms;
    QString line = what_;
    if (totalItems_ > 0 || items_ > 0) {
        line += QStringLiteral(" %1").arg(items_);
        if (totalItems_ > 0)
            line += QStringLiteral("/%1").arg(totalItems_);
        line += QStringLiteral(" 项");
    }
    line += QStringLiteral("  %1").arg(SizeText(bytes_));
    if (totalBytes_ > 0)
        line += QStringLiteral("/%1").arg(SizeText(totalBytes_));
    // bytes_ > 0 also keeps the rate, a divisor below, above zero. With 3,000,000 of 10,000,000
    // bytes after 1500 ms the rate is 2,000,000 a second; 3.5 seconds remain, rounded to "0:04".
    if (ms > 500 && bytes_ > 0) {
        const double rate = double(bytes_) * 1000.0 / double(ms);
        line += QStringLiteral("  %1/s").arg(SizeText(qint64(rate)));
        if (totalBytes_ > bytes_)
            line += QStringLiteral("  剩余 %1")
                        .arg(DurationText(qint64(double(totalBytes_ - bytes_) / rate + 0.5)));
    }
    const QByteArray bytes = "\r\033[K" + line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    lineDrawn = true;
}

void Progress::finish() {
    ClearLine();
    // Later calls of set draw nothing, so a finished line cannot reappear among the results.
    shown_ = false;
}

WorkControl TerminalWork() {
    // One line at a time: a new step's line replaces the last one's.
    auto line = std::make_shared<std::unique_ptr<Progress>>();
    // Shared pointers let copies of the callback work on the same line and step. A change of name
    // or totals starts a new Progress and so a new clock, which makes the rate that of the step
    // alone.
    auto shown = std::make_shared<WorkStep>();
    WorkControl work;
    work.stop = [] { return Interrupted(); };
    work.progress = [line, shown](const WorkStep& step) {
        if (!*line || step.what != shown->what || step.totalItems != shown->totalItems ||
            step.totalBytes != shown->totalBytes) {
            line->reset();
            *line = std::make_unique<Progress>(step.what, step.totalItems, step.totalBytes);
            *shown = step;
        }
        (*line)->set(step.items, step.bytes);
    };
    return work;
}
