// Text of a double in fixed or exponent notation, as many significant digits
// (up to 18) as a given width holds.
#pragma once

// Writes x into out in at most width characters, fixed notation («123.45»,
// «.05», «1200») or exponent notation («1.2E5», «2.5E-7») whichever shows more
// digits, and returns the count written. No terminator is written. Returns 0
// when width is 0 or less, for an infinity or a NaN, and when neither notation
// fits (a '-' may then already stand in out[0]).
int gfmt(double x, char* out, int width);
