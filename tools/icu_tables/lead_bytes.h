// The trail-byte counts of the multibyte character sets: for every lead byte,
// how many trail bytes follow it. These are fixed facts of the system, not
// derived: the generator checks that every character ICU converts steps
// through them whole.
#pragma once

#include <array>
#include <string>

// Trail-byte count of each byte value in the multibyte row with kind-1 label
// `label`; every byte of a single-byte row (or an unknown label) counts 0.
// `known` is set to whether the label is one of the multibyte rows.
std::array<int, 256> trail_byte_counts(const std::string& label, bool& known);

// The bytes that ICU 72's converter for the row uses as lead bytes of characters
// it added after the system's tables were fixed; the system takes them for
// single bytes (trail-byte count 0), so the generator passes over those characters.
std::array<bool, 256> icu_only_lead_bytes(const std::string& label);
