#pragma once
// Waiting on a condition while the event loop runs, never on a sleep alone.
#include <functional>

namespace testsupport {

// Runs the event loop until the condition holds; false on time-out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000);

} // namespace testsupport
