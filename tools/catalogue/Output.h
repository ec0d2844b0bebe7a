#pragma once

// NameText and TerminalText, for names and lines on the terminal.
#include "catalogue/maintenance/CatalogueTree.h"
#include "catalogue/maintenance/MaintenanceError.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

// What a command prints: lines for people, or one JSON object a line for
// scripts (--json). Errors go to standard error either way; with --json they
// are also a JSON line of their own.
class Output {
public:
    explicit Output(bool json) : json_(json) {}
    bool json() const { return json_; }

    // One result: text for people, object (with its "event") for scripts.
    void result(const QString& text, const QJsonObject& object);
    void error(const QString& text, int code);

private:
    bool json_;
};

// A line on the terminal that long work rewrites: items, bytes, rate and time
// left. Nothing is shown when standard error is not a terminal.
class Progress {
public:
    Progress(const QString& what, qint64 totalItems, qint64 totalBytes);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void set(qint64 items, qint64 bytes);
    void add(qint64 items, qint64 bytes) { set(items_ + items, bytes_ + bytes); }
    // Clears the line, so that the results that follow stand alone.
    void finish();

private:
    void draw();

    QString what_;
    qint64 totalItems_;
    qint64 totalBytes_;
    qint64 items_ = 0;
    qint64 bytes_ = 0;
    bool shown_;
    QElapsedTimer clock_;
    qint64 lastDraw_ = -1000;
};

// The control a maintenance job is run with here: Ctrl+C stops it, its
// progress is the terminal's line (drawn anew for each step it names).
WorkControl TerminalWork();
