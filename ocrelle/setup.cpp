/*
 * Brings the scanner, the gray engine, the format converter and the line recogniser up in that
 * order and gives them back. One shared Held record notes each part as soon as it is acquired.
 * Each helper releases its part only if the flag is set, then clears the flag, so it may be called
 * in any state and more than once. Tear-down and the failure paths of set-up both rest on this.
 */
#include "setup.h"

#include "layers.h"
#include "province.h"
#include "scanner/scan.h"

namespace ocrelle {
namespace {

struct Held {
    bool scanner = false, engine = false, converter = false, recogniser = false, recogniserStarted = false;
    bool ready = false;
};

Held& held()
{
    static Held h;
    return h;
}

void stopEngine()
{
    if (held().engine)
        CurrentLayers().grayEngine->stop();
    held().engine = false;
}

void closeScanner()
{
    if (held().scanner)
        CloseScanner();
    held().scanner = false;
}

void releaseConverter()
{
    if (held().converter)
        CurrentLayers().converter->release();
    held().converter = false;
}

void endRecogniser()
{
    if (held().recogniserStarted)
        CurrentLayers().lineRecogniser->end();
    held().recogniserStarted = false;
}

void releaseRecogniser()
{
    if (held().recogniser)
        CurrentLayers().lineRecogniser->release();
    held().recogniser = false;
}

} // namespace

bool IsSetUp() { return held().ready; }

void TearDownLibrary()
{
    held().ready = false;
    stopEngine();
    // Undoes start() before acquire(), the reverse of set-up.
    endRecogniser();
    releaseRecogniser();
    releaseConverter();
    closeScanner();
}

int SetUpLibrary()
{
    TearDownLibrary();
    Layers& l = CurrentLayers();
    if (OpenScanner() != 0)
        return 2;
    held().scanner = true;
    if (l.grayEngine->start() != 0) {
        closeScanner();
        return 1;
    }
    held().engine = true;
    if (!l.converter->acquire()) {
        closeScanner();
        stopEngine();
        return 1;
    }
    held().converter = true;
    if (!l.lineRecogniser->acquire()) {
        stopEngine();
        closeScanner();
        releaseConverter();
        return 1;
    }
    held().recogniser = true;
    // After a failed start() recogniserStarted is still false, so end() is skipped; after a failed
    // bindCharset() both end() and release() run.
    auto undoRecogniser = [] {
        stopEngine();
        endRecogniser();
        releaseRecogniser();
        closeScanner();
        releaseConverter();
        return 1;
    };
    if (l.lineRecogniser->start() != 0)
        return undoRecogniser();
    held().recogniserStarted = true;
    if (!l.lineRecogniser->bindCharset())
        return undoRecogniser();
    // Optional: without a folder the set-up still succeeds.
    if (l.ownFolder)
        if (const auto folder = l.ownFolder())
            Provinces().LoadProvinceList(*folder + "/ProvName.txt");
    held().ready = true;
    return 0;
}

} // namespace ocrelle
