#pragma once
// CPU seconds of the calling thread: the GUI thread alone, not the simulated device beside it.
#include <sys/resource.h>  // RUSAGE_THREAD needs _GNU_SOURCE, which g++ defines

struct ThreadCpu {
    double user = 0;    // in the program
    double system = 0;  // in the system on its behalf
};

inline ThreadCpu ThreadCpuTimes()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

inline double ThreadCpuSeconds()
{
    const ThreadCpu cpu = ThreadCpuTimes();
    return cpu.user + cpu.system;
}
