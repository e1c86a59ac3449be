// CryptoRandIStream: an input stream of random bytes from the system's random
// device "/dev/urandom", or from an MT19937 generator when the device cannot
// be opened.
#pragma once

#include "core/mt19937.h"
#include "core/posix/posixstream.h"
#include "core/utstream.h"

class CryptoRandIStream : public UTIStream {
public:
    PosixIStream device;  // the random device, open while it is the source
    MTRand* generator;    // owned; NULL while the device is the source

    // Opens the random device; when it cannot be opened, makes and seeds a
    // generator in its place (MTRand::seed). The source is chosen once, here.
    // Never reports a failure; a generator that cannot be allocated leaves the
    // stream without a source, and every read then delivers 0 bytes.
    CryptoRandIStream();

    // Deletes the generator, if any, and closes the device.
    ~CryptoRandIStream() override;

    // Reads up to n random bytes into buf. Returns the count delivered: from
    // the generator always n; from the device what one device read gave, so a
    // failing or exhausted device delivers fewer (0 once it has ended, with
    // the device's eof and error record set). Callers that need n bytes must
    // check the count.
    unsigned do_get(unsigned char* buf, unsigned n) override;
};
