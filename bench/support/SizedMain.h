#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <QCoreApplication>

// The entry of a benchmark whose one argument is the catalogue's size in
// megabytes; a failure is printed, not thrown past main.
template <typename Run>
int SizedBenchmarkMain(int argc, char** argv, qint64 defaultMegabytes, Run run) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : defaultMegabytes;
    try {
        return run(megabytes > 0 ? megabytes : defaultMegabytes);
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        return 1;
    }
}
