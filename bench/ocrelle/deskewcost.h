#pragma once
// Time per page in CPU of the calling thread, and the deskew's share of it:
// the page loaded again and its angle estimated (every page pays it) and,
// when the page is turned enough to be straightened, turned.
#include "deskew.h"
#include "layout.h"
#include "workimage.h"

#include <cmath>
#include <ctime>

namespace deskewcost {

inline double ThreadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Share {
    double estimate = 0, turn = 0; // seconds
};

inline Share OfFile(const char* path)
{
    Share share;
    ocrelle::WorkImage image;
    ocrelle::CardLayout layout;
    ocrelle::InitWorkImage(image, layout);
    if (!ocrelle::LoadWorkImage(image, layout, path))
        return share;
    const double start = ThreadSeconds();
    const double degrees = ocrelle::EstimateSkew(image);
    const double estimated = ThreadSeconds();
    share.estimate = estimated - start;
    if (std::abs(degrees) >= ocrelle::MinSkewDegrees) {
        ocrelle::TurnWorkImage(image, degrees);
        share.turn = ThreadSeconds() - estimated;
    }
    return share;
}

} // namespace deskewcost
