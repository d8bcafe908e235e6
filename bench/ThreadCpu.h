#pragma once
// CPU seconds of the calling thread: the GUI thread alone, not the simulated device beside it.
#include <sys/resource.h>  // RUSAGE_THREAD needs _GNU_SOURCE, which g++ defines

inline double ThreadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
