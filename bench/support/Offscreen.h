#pragma once

#include <QtGlobal>

// Benchmarks drive real widgets without a display unless one is asked for.
inline void PreferOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
