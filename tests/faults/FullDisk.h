#pragma once
// A disk that takes no more: while a FullDisk lives, no file of this process may grow beyond
// `bytes`, and a write past that fails as on a full filesystem. Works for root as for anyone and
// needs no mount (a small tmpfs would need privileges CI may not have). Where a write fails with
// the real "No space left on device", tests write to /dev/full instead.
#include <sys/resource.h>

#include <csignal>

namespace tv::test {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // Without this, the first write past the limit would end the process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace tv::test
