/*
 * Hands out the typist in use: the replacement if one is set, else an X11 typist built on first
 * need and kept until the program ends. The marker is optional; without one, marking does nothing.
 */
#include "typist.h"

#include <memory>

namespace typing {

void markOwnTyping(bool active);

namespace {
Typist* replacement = nullptr;
std::function<void(bool)>& marker()
{
    static std::function<void(bool)> m;
    return m;
}
} // namespace

Typist& typist()
{
    if (replacement)
        return *replacement;
    static const std::unique_ptr<Typist> x11 = makeX11Typist();
    return *x11;
}

void setTypist(Typist* t) { replacement = t; }
void setOwnTypingMarker(std::function<void(bool)> m) { marker() = std::move(m); }

void markOwnTyping(bool active)
{
    if (marker())
        marker()(active);
}

} // namespace typing
