// The ICU build's files: both names exist, export exactly the names the
// binding looks up, stay loaded once unloaded, and carry a version record.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "qxicu_library.h"
#include "support/build_bin.h"

namespace {

// The binding's table of symbols, in its order.
const std::vector<std::string> BOUND_SYMBOLS = {"ucnv_open_3_4",
                                                "ucnv_resetToUnicode_3_4",
                                                "ucnv_resetFromUnicode_3_4",
                                                "ucnv_close_3_4",
                                                "ucnv_toUnicode_3_4",
                                                "ucnv_fromUnicode_3_4",
                                                "ucnv_setFallback_3_4",
                                                "ucol_open_3_4",
                                                "ucol_close_3_4",
                                                "ucol_setAttribute_3_4",
                                                "ucol_setStrength_3_4",
                                                "ucol_getSortKeyPrefix",
                                                "ucol_getSortKeyPrefixSBCS",
                                                "ucol_getSortKeyPrefixUTF8",
                                                "u_isUAlphabetic_3_4",
                                                "u_getIntPropertyValue_3_4",
                                                "u_isWhitespace_3_4",
                                                "uiter_setUTF8_3_4",
                                                "ucol_strcoll_3_4",
                                                "ucol_strcoll_sbcs",
                                                "ZOR_ucol_strcollUTF8",
                                                "ucol_strcollIter_3_4",
                                                "ZOR_strToUpper",
                                                "ZOR_strToLower",
                                                "u_strToLower_3_4",
                                                "u_strToUpper_3_4",
                                                "uloc_canonicalize_3_4",
                                                "ZORGetICUDataset",
                                                "ucnv_setFromUCallBack_3_4",
                                                "ucnv_setToUCallBack_3_4",
                                                "u_isUWhiteSpace_3_4",
                                                "ZOR_ucol_open",
                                                "uiter_setFragmentedSBCS",
                                                "uiter_setFragmentedUTF8Simple"};

// Both file names go through the same checks in each test below, so both must load, resolve and
// export the same 34 names.
const char* const LIBRARY_NAMES[] = {"libqxicu17_r.so", "libqxicu17.so"};

// A file that cannot be opened gives an empty vector, which defined_dynamic_symbols answers with
// an empty set, so the export comparison then fails by value.
std::vector<char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names the shared object defines in its dynamic symbol table.
std::set<std::string> defined_dynamic_symbols(const std::vector<char>& image) {
    std::set<std::string> names;
    // An image shorter than a 64-bit ELF header yields no names, and the reading below assumes the
    // 64-bit ELF layout throughout.
    if (image.size() < sizeof(Elf64_Ehdr)) {
        return names;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    // Each section header lies at e_shoff plus its index times the header size; only dynamic
    // symbol tables are read, so static symbols never count.
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, image.data() + header.e_shoff + i * sizeof section, sizeof section);
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        Elf64_Shdr strings;
        // A dynamic symbol table's sh_link is the index of the section holding its names, and that
        // section's header is found by index the same way.
        std::memcpy(&strings, image.data() + header.e_shoff + section.sh_link * sizeof strings, sizeof strings);
        // Walks the table one Elf64_Sym at a time up to sh_size; the first entry is the null
        // symbol, which is undefined and so is skipped by the check below.
        for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + section.sh_offset + offset, sizeof symbol);
            // Undefined entries are imports and local ones are not visible to dlsym, so only
            // defined global or weak symbols count. For example, an imported libc function has
            // st_shndx SHN_UNDEF and is left out.
            if (symbol.st_shndx != SHN_UNDEF && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL) {
                // st_name is an offset into the string section; the name runs to its terminating
                // zero byte.
                names.insert(image.data() + strings.sh_offset + symbol.st_name);
            }
        }
    }
    return names;
}

TEST(IcuBuildFiles, BothNamesResolveEverySymbolTheBindingLooksUp) {
    for (const char* name : LIBRARY_NAMES) {
        std::string path = build_bin_file(name);
        // RTLD_NOW resolves every reference at load time, so a missing dependency fails here
        // rather than at a later call; RTLD_LOCAL keeps the names out of the global namespace.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        for (const std::string& symbol : BOUND_SYMBOLS) {
            // EXPECT rather than ASSERT reports every missing symbol in one run and still reaches
            // dlclose.
            EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << name << ": " << symbol;
        }
        dlclose(library);
    }
}

TEST(IcuBuildFiles, ExportExactlyTheBoundSymbolsAndNoOther) {
    // The set drops duplicates, so checking for 34 also proves the table lists no name twice.
    std::set<std::string> expected(BOUND_SYMBOLS.begin(), BOUND_SYMBOLS.end());
    ASSERT_EQ(expected.size(), 34u);
    for (const char* name : LIBRARY_NAMES) {
        std::set<std::string> exported = defined_dynamic_symbols(read_file(build_bin_file(name)));
        // Set equality fails both on a bound name that is not exported and on any export beyond
        // the table.
        EXPECT_EQ(exported, expected) << name;
    }
}

TEST(IcuBuildFiles, StayMappedAfterTheLastUnload) {
    std::string path = build_bin_file("libqxicu17.so");
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void* open_converter = dlsym(library, "ucnv_open_3_4");
    // dlclose answers 0 even when the object stays mapped, so success here does not mean it was
    // unmapped.
    ASSERT_EQ(dlclose(library), 0);

    // RTLD_NOLOAD only hands back a handle if the object is still resident; a null here would mean
    // the last dlclose unmapped it.
    void* still_loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(still_loaded, nullptr);
    // The same address as before the dlclose shows this is the original mapping rather than a
    // fresh load at another place.
    EXPECT_EQ(dlsym(still_loaded, "ucnv_open_3_4"), open_converter);
    dlclose(still_loaded);
}

TEST(IcuBuildFiles, CarryAVersionRecordNamingTheModule) {
    std::vector<char> image = read_file(build_bin_file("libqxicu17_r.so"));
    std::string marker = "@@==Version==@1@";
    // std::search finds the first occurrence of the marker bytes anywhere in the file image.
    auto record = std::search(image.begin(), image.end(), marker.begin(), marker.end());
    ASSERT_NE(record, image.end());
    std::string module = "MODULE=qxicu17_r";
    // The module name must follow the marker directly, with no separator between them.
    EXPECT_TRUE(std::equal(module.begin(), module.end(), record + static_cast<long>(marker.size())));
}

TEST(IcuBuildFiles, ReportTheCompleteICUDataset) {
    // The test stops here if entries() gives no table, since every later call goes through it.
    const qxicu::Entries* icu = qxicu::entries();
    ASSERT_NE(icu, nullptr);
    EXPECT_EQ(icu->ZORGetICUDataset(), 2);
}

}  // namespace
