#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

// The main of the benchmarks that drive windows: no display (offscreen), the application's
// pictures loaded, then Google Benchmark's usual run.
inline int runWindowBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The pictures live in the static GUI library, whose resource registration the linker would
    // otherwise drop.
    Q_INIT_RESOURCE(icons);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
