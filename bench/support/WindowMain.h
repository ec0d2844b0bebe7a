#pragma once

#include "support/Offscreen.h"
#include "ui/Prompts.h"

#include <cstdio>
#include <exception>
#include <QApplication>

// The entry of a benchmark that drives the windows: offscreen unless a display
// is asked for, an error box recorded and reported instead of waiting for a
// person, a failure printed under the benchmark's name, not thrown past main.
template <typename Run> int WindowBenchmarkMain(int argc, char** argv, const char* name, Run run) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    Prompts::SetUnattended(true);
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}
