// zk_bench_viewer: the viewer's load of one X12 file (the segment table, as
// "View X12 File" builds it), timed, with the process's peak memory, as one
// table row. Memory is held to twice the file and speed to 200 MB/s.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "common/files.h"
#include "viewer/segment_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zk_bench_viewer FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    const long long bytes = zk::file_size(path);
    if (bytes <= 0) {
        std::fprintf(stderr, "zk_bench_viewer: no such file or empty: %s\n", path.c_str());
        return 2;
    }
    auto cpu_seconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double cpu_start = cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    zk::viewer::LoadResult loaded = zk::viewer::CTL39400B(path, true);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpu_seconds() - cpu_start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double mb = static_cast<double>(bytes) / 1e6;
    const double peak_mb = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
    const double speed = seconds > 0 ? mb / seconds : 0;
    const double ratio = peak_mb / mb;
    // On a busy machine the wall clock counts other programs' turns: the CPU
    // figure shows what the load itself costs.
    std::printf("%-16s %10s %10s %10s %12s %12s %10s\n", "row", "MB", "segments", "MB/s",
                "MB/s by CPU", "peak MB", "peak/file");
    std::printf("%-16s %10.1f %10zu %10.1f %12.1f %12.1f %10.2f\n", "viewer load", mb,
                loaded.table.size(), speed, cpu > 0 ? mb / cpu : 0, peak_mb, ratio);
    bool held = ratio <= 2.0 && speed >= 200.0;
    std::printf("%s: memory at most twice the file, at least 200 MB/s\n", held ? "held" : "NOT held");
    return loaded.table.empty() ? 1 : 0;
}
