// Real European words for the ICU collation benchmark: runs of neighbouring
// entries of word lists (words that share their stems), each word followed
// now and then by a variant in case or without its accents.
#pragma once

#include <random>
#include <string>
#include <vector>

// Reads the UTF-8 word lists (one word a line) and returns `count` texts:
// runs of `run` consecutive words from random places in a random list, about
// one word in three followed by a case variant (upper case, lower case or its
// first letter upper case) or by the word without its accents, when that
// differs. Empty when no list holds a word; a list that cannot be read is
// skipped with a message on standard error.
std::vector<std::string> word_corpus(const std::vector<std::string>& list_paths, unsigned count, unsigned run,
                                     std::mt19937& random);
