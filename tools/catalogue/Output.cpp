#include "tools/catalogue/Output.h"

#include <cstdio>
#include <QJsonDocument>
#include <unistd.h>

namespace {

void Print(FILE* stream, const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

constexpr qint64 RedrawMs = 200;

// The progress line on the terminal now, if any.
bool lineDrawn = false;

void ClearLine() {
    if (lineDrawn) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        lineDrawn = false;
    }
}

bool Disturbs(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString Escaped(const QString& text, bool lines) {
    QString escaped;
    escaped.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\\' && !lines)
            escaped += QStringLiteral("\\\\");
        else if (c == U'\n' && lines)
            escaped += QLatin1Char('\n');
        else if (c < 0x80 && Disturbs(c))
            escaped += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (Disturbs(c))
            escaped += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            escaped += QString::fromUcs4(&c, 1);
    }
    return escaped;
}

QString DurationText(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString NameText(const QString& name) {
    return Escaped(name, false);
}

QString TerminalText(const QString& text) {
    return Escaped(text, true);
}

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

QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    if (bytes < qint64(1024) * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024.0 * 1024 * 1024), 0, 'f', 2);
}

Progress::Progress(const QString& what, qint64 totalItems, qint64 totalBytes)
    : what_(what), totalItems_(totalItems), totalBytes_(totalBytes),
      shown_(isatty(STDERR_FILENO) == 1) {
    clock_.start();
}

Progress::~Progress() {
    finish();
}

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
    shown_ = false;
}
