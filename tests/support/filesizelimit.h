#pragma once
// A full disk without privileges: while f runs, no file of this process can
// grow beyond `bytes` (writes beyond it fail with EFBIG; SIGXFSZ is ignored
// meanwhile). Pipes and terminals are not limited.
#include <cstdint>
#include <functional>

namespace testsupport {

void withFileSizeLimit(std::uint64_t bytes, const std::function<void()>& f);

} // namespace testsupport
