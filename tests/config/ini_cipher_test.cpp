// The cipher and the envelope. Expected bytes come from an implementation of
// its own in tools/write_ini_envelope_fixtures.py, run with the default settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "config/envelope/ini_cipher.h"
#include "config/envelope/ini_envelope.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives the text's bytes without a terminating NUL.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(IniCipher, StartTableIsFilledFromStartAndStep) {
    IniCipherState state;
    // Once TQBPRT10 has set up the state, three table bytes must equal the reference values and
    // both counters must be 0. The loop then checks that every value from 0 to 255 occurs in the
    // table.
    TQBPRT10(&state);
    EXPECT_EQ(state.table[0], 0x67);
    EXPECT_EQ(state.table[1], 0xEC);
    EXPECT_EQ(state.table[255], 0xE2);
    EXPECT_EQ(state.i, 0);
    EXPECT_EQ(state.j, 0);
    std::vector<bool> seen(256, false);
    for (unsigned char value : state.table)
        seen[value] = true;
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; })) << "the start table is a permutation";
}

TEST(IniCipher, EncryptsToTheReferenceBytes) {
    Bytes data = bytes_of("hello, world");
    IniCipherState state;
    TQBPRT10(&state);
    // Encryption works in place: the 12 input bytes are overwritten by the 12 reference bytes.
    TQBERT10(data.data(), static_cast<unsigned>(data.size()), &state);
    const Bytes expected = {0xfa, 0xb9, 0xb4, 0xec, 0x4a, 0x3e, 0x0f, 0xdd, 0x39, 0x45, 0x0c, 0x94};
    EXPECT_EQ(data, expected);
}

TEST(IniCipher, EncryptingInPiecesEqualsEncryptingWholeAndDecryptionInvertsIt) {
    const Bytes plain = bytes_of("[Section]\nkey=value\n");
    Bytes whole = plain;
    IniCipherState state;
    TQBPRT10(&state);
    TQBERT10(whole.data(), static_cast<unsigned>(whole.size()), &state);

    // The state carries its position from call to call, so pieces of 3, 0 and the remaining bytes
    // must give the same bytes as one call. The zero-length call must leave the state as it was.
    Bytes pieces = plain;
    // The state is set up again because the previous pass advanced it.
    TQBPRT10(&state);
    TQBERT10(pieces.data(), 3, &state);
    TQBERT10(pieces.data() + 3, 0, &state);
    TQBERT10(pieces.data() + 3, static_cast<unsigned>(pieces.size() - 3), &state);
    EXPECT_EQ(pieces, whole);

    // Decryption starts from a fresh state and, in pieces of 5 and the rest, must give back the
    // plain bytes.
    TQBPRT10(&state);
    TQBDRT10(pieces.data(), 5, &state);
    TQBDRT10(pieces.data() + 5, static_cast<unsigned>(pieces.size() - 5), &state);
    EXPECT_EQ(pieces, plain);
}

TEST(IniEnvelope, FixedStartBytesFollowFromTheMagics) {
    // Only the four bytes of each start constant are compared, one index at a time, so a failure
    // names the index.
    const IniEnvelopeStart short_start = {{0xd9, 0x55, 0x7e, 0xd9}};
    const IniEnvelopeStart long_start = {{0xd9, 0x55, 0x7e, 0xc6}};
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(INI_SHORT_START.bytes[k], short_start.bytes[k]) << k;
        EXPECT_EQ(INI_LONG_START.bytes[k], long_start.bytes[k]) << k;
    }
}

TEST(IniEnvelope, SizeChoosesTheFormAndRefusesSizesOf4GiB) {
    const struct {
        unsigned payload;
        unsigned envelope;
    } cases[] = {
        {0, 6}, {65526, 65532}, {65527, 65535}, {UINT32_MAX - 8, UINT32_MAX}, {UINT32_MAX - 7, 0}, {UINT32_MAX, 0},
    };
    // The cases show 6 bytes added in the short form and 8 in the long form: 65526 + 6 = 65532,
    // and 65527 + 8 = 65535. UINT32_MAX - 7 + 8 would need 33 bits, so CCBBRT answers 0.
    for (const auto& c : cases)
        EXPECT_EQ(CCBBRT(c.payload), c.envelope) << c.payload;
}

TEST(IniEnvelope, BuildsTheReferenceShortEnvelope) {
    Bytes buffer = {'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0};
    // The payload is 4 bytes ("ab" and two zero bytes) at the front of a buffer of exactly
    // CCBBRT(4) = 10 bytes. CCBERT builds the envelope in place and returns 0.
    ASSERT_EQ(CCBERT(buffer.data(), 10, 4), 0u);
    const Bytes expected = {0xf8, 0x55, 0x7e, 0xd9, 0xfa, 0x78, 0xea, 0x76, 0xb3, 0xbd};
    EXPECT_EQ(buffer, expected);
}

TEST(IniEnvelope, BuildRefusesASizeOtherThanTheEnvelopeSize) {
    Bytes buffer = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0};
    const Bytes before = buffer;
    // For a payload of 3 bytes the envelope must be CCBBRT(3) = 9 bytes, so both 10 and 8 are
    // refused with 1, and the buffer is not written.
    EXPECT_EQ(CCBERT(buffer.data(), 10, 3), 1u);
    EXPECT_EQ(CCBERT(buffer.data(), 8, 3), 1u);
    EXPECT_EQ(buffer, before);
}

TEST(IniEnvelope, RecognitionLooksAtTagAndCheckBytes) {
    const struct {
        const char* name;
        Bytes data;
        unsigned result;
    } cases[] = {
        {"six bytes of an envelope", {0xf8, 0x55, 0x7e, 0xd9, 0, 0}, 1},
        {"empty", {}, 1},
        {"short form start", {0xf8, 0x55, 0x7e, 0xd9, 0, 0, 0}, 0},
        {"long form start", {0xf9, 0x55, 0x7e, 0xc6, 0, 0, 0}, 0},
        {"short tag with long check bytes", {0xf8, 0x55, 0x7e, 0xc6, 0, 0, 0}, 2},
        {"long tag with short check bytes", {0xf9, 0x55, 0x7e, 0xd9, 0, 0, 0}, 2},
        {"restored first byte instead of a tag", {0xd9, 0x55, 0x7e, 0xd9, 0, 0, 0}, 2},
        {"plain text", {'[', 'a', ']', '\n', 'k', '=', 'v'}, 2},
    };
    // From these cases: 0 means a recognised start (tag 0xf8 with the short check bytes, or 0xf9
    // with the long ones), 1 answers six bytes or none, and 2 means anything else, including a tag
    // paired with the other form's check bytes.
    for (const auto& c : cases)
        EXPECT_EQ(CCBIRT(c.data.data(), static_cast<unsigned>(c.data.size())), c.result) << c.name;
}

// Builds an envelope around payload: a buffer of CCBBRT bytes with the payload at the front,
// sealed in place by CCBERT.
Bytes sealed(const Bytes& payload) {
    const unsigned size = CCBBRT(static_cast<unsigned>(payload.size()));
    Bytes buffer(size, 0);
    std::copy(payload.begin(), payload.end(), buffer.begin());
    EXPECT_EQ(CCBERT(buffer.data(), size, static_cast<unsigned>(payload.size())), 0u);
    return buffer;
}

TEST(IniEnvelope, UndoingGivesBackThePayloadOfEitherForm) {
    // Lengths 1, 100 and 65526 take the short form, and 65527 and 70000 take the long form.
    for (unsigned length : {1u, 100u, 65526u, 65527u, 70000u}) {
        Bytes payload(length);
        for (unsigned k = 0; k < length; ++k)
            payload[k] = static_cast<unsigned char>(k * 7 + 1);
        Bytes buffer = sealed(payload);
        EXPECT_EQ(buffer[0], length < 65527 ? 0xf8 : 0xf9) << length;
        unsigned n = 0;
        // CCBDRT undoes the envelope in place, leaving the payload at the front and its length in
        // n.
        ASSERT_EQ(CCBDRT(buffer.data(), static_cast<unsigned>(buffer.size()), &n), 0u) << length;
        EXPECT_EQ(n, length);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), buffer.begin())) << length;
    }
}

TEST(IniEnvelope, UndoingAcceptsNoLengthPointer) {
    Bytes buffer = sealed(bytes_of("xyz"));
    EXPECT_EQ(CCBDRT(buffer.data(), static_cast<unsigned>(buffer.size()), nullptr), 0u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "xyz");
}

TEST(IniEnvelope, UndoingRefusesDamagedEnvelopes) {
    const Bytes good = sealed(bytes_of("payload"));
    Bytes too_short(good.begin(), good.begin() + 6);
    // Six bytes are reported as too short with 1, while every other damage below gives 2.
    EXPECT_EQ(CCBDRT(too_short.data(), 6, nullptr), 1u);

    Bytes wrong_tag = good;
    wrong_tag[0] = 0x41;
    // Only the tag byte is changed here.
    EXPECT_EQ(CCBDRT(wrong_tag.data(), static_cast<unsigned>(wrong_tag.size()), nullptr), 2u);
    EXPECT_EQ(wrong_tag[0], 0x41) << "a buffer without a tag is left as it was";

    Bytes truncated(good.begin(), good.end() - 1);
    // A buffer one byte shorter or one byte longer than the envelope must be refused, so the size
    // has to match exactly.
    EXPECT_EQ(CCBDRT(truncated.data(), static_cast<unsigned>(truncated.size()), nullptr), 2u);

    Bytes extended = good;
    extended.push_back(0);
    EXPECT_EQ(CCBDRT(extended.data(), static_cast<unsigned>(extended.size()), nullptr), 2u);

    Bytes wrong_magic = good;
    // Flipping one bit of a check byte must be enough to refuse the buffer.
    wrong_magic[2] ^= 0x01;
    EXPECT_EQ(CCBDRT(wrong_magic.data(), static_cast<unsigned>(wrong_magic.size()), nullptr), 2u);
}

TEST(IniEnvelope, SevenBytesWithTheLongTagAreNotReadAsALongFrame) {
    // The long frame's head alone is 8 bytes; 7 bytes must not be read past.
    Bytes seven = {0xf9, 0x55, 0x7e, 0xc6, 0, 0, 0};
    // The copy is a heap block of exactly 7 bytes, so reading an eighth byte falls outside the
    // allocation, where a memory checker can see it.
    auto* heap = new unsigned char[7];
    std::copy(seven.begin(), seven.end(), heap);
    EXPECT_EQ(CCBDRT(heap, 7, nullptr), 2u);
    delete[] heap;
}

}  // namespace
