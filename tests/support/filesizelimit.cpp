/*
 * Lowers the process's file size limit around one call, then restores it.
 */
#include "filesizelimit.h"

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

void withFileSizeLimit(std::uint64_t bytes, const std::function<void()>& f)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Comes before the limit, as SIGXFSZ ends the process by default.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limited);
    f();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace testsupport
