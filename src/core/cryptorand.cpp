// Random bytes from the system's random device, or from MT19937 without it.
#include "core/cryptorand.h"

#include <fcntl.h>
#include <new>

CryptoRandIStream::CryptoRandIStream() : generator(nullptr) {
    if (device.open(RANDOM_DEVICE_PATH, O_RDONLY, 0)) {
        return;
    }
    generator = new (std::nothrow) MTRand;
    if (generator != nullptr) {
        generator->seed();
    }
}

CryptoRandIStream::~CryptoRandIStream() {
    delete generator;
    device.close();
}

unsigned CryptoRandIStream::do_get(unsigned char* buf, unsigned n) {
    if (generator == nullptr) {
        unsigned delivered = device.do_get(buf, n);
        if (device.eof) {
            set_eof();
        }
        return delivered;
    }
    // Each word gives its bytes least significant first; the unused bytes of
    // a request's last word are dropped.
    unsigned delivered = 0;
    while (delivered < n) {
        uint32_t word = generator->tempered_word();
        for (int byte = 0; byte < 4 && delivered < n; ++byte) {
            buf[delivered++] = static_cast<unsigned char>(word >> (8 * byte));
        }
    }
    return delivered;
}
