// How many descriptors the test process has open, to show that what a test
// did leaves none behind or keeps only a few.
#pragma once

// The number of descriptors open now (entries of /proc/self/fd, less the one
// the count itself uses); -1 when they cannot be listed.
int open_descriptor_count();
