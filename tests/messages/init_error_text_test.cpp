// The built-in texts that report a failure to open the resource files.
#include "messages/utlangstring.h"

#include <gtest/gtest.h>

#include <string>

#include "support/env_guard.h"

namespace {

class InitErrorText : public ::testing::Test {
protected:
    // The locale and location variables are cleared so that only what a test sets decides the
    // user's language. With KVCHARSET UTF-8, the expected file names for languages other than
    // English carry the _utf8 suffix.
    void SetUp() override {
        env.clear_locale_and_locations();
        env.set("KVCHARSET", "UTF-8");
    }

    // The buffer is prefilled with 'U' and GetInitErrorStr must return the buffer itself. c_str()
    // then yields only what comes before the first NUL, that is, the written text.
    std::string text(ls_init_return code, const char* label, unsigned variant = 0, unsigned size = 256) {
        std::string buffer(size, 'U');
        EXPECT_EQ(UTLangStringBase::GetInitErrorStr(code, buffer.data(), size, label, variant), buffer.data());
        return buffer.c_str();
    }

    EnvGuard env;
};

// For German, the text names the German file and then the English one it falls back to. For
// English, only the English file is named.
TEST_F(InitErrorText, NamesTheLanguagesFileAndForAnotherLanguageTheEnglishOne) {
    EXPECT_EQ(text(LS_INIT_NOT_FOUND, "de"),
              "Cannot find the language resource file (qxlgde17_utf8.res, qxlgen17.res).");
    EXPECT_EQ(text(LS_INIT_NOT_FOUND, "en"), "Cannot find the language resource file (qxlgen17.res).");
}

// With variant 1 and the label "english", each failure names qxlgen_vx17.res; LS_INIT_SUCCESS
// gives an empty text. NOT_FOUND and VARIANT_NOT_FOUND share their wording, as do LOAD_FAILED and
// VARIANT_LOAD_FAILED.
TEST_F(InitErrorText, EachCodeHasItsText) {
    struct Case {
        ls_init_return code;
        const char* text;
    };
    const Case cases[] = {
        {LS_INIT_LOAD_FAILED, "An error occurred loading the language resource file (qxlgen_vx17.res)."},
        {LS_INIT_VERSION_MISMATCH, "Language resource file (qxlgen_vx17.res) version mismatch."},
        {LS_INIT_SUCCESS, ""},
        {LS_INIT_NOT_FOUND, "Cannot find the language resource file (qxlgen_vx17.res)."},
        {LS_INIT_SQLLOCALE_FAILED, "An error occurred parsing the SQLLOCALE environment variable."},
        {LS_INIT_VARIANT_NOT_FOUND, "Cannot find the language resource file (qxlgen_vx17.res)."},
        {LS_INIT_VARIANT_LOAD_FAILED, "An error occurred loading the language resource file (qxlgen_vx17.res)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.code, "english", 1), c.text) << c.code;
}

TEST_F(InitErrorText, CodesOutsideTheSevenGiveEmptyText) {
    EXPECT_EQ(text(static_cast<ls_init_return>(7), "en"), "");
    EXPECT_EQ(text(static_cast<ls_init_return>(-1), "en"), "");
}

// The unknown label "klingon" yields the English-only text. A null label reads the user's
// language, here KVLANG "french", and gives the French file plus the English one.
TEST_F(InitErrorText, UnknownOrMissingLabelFallsBackToTheUsersLanguageOrEnglish) {
    EXPECT_EQ(text(LS_INIT_NOT_FOUND, "klingon"), "Cannot find the language resource file (qxlgen17.res).");
    env.set("KVLANG", "french");
    EXPECT_EQ(text(LS_INIT_NOT_FOUND, nullptr),
              "Cannot find the language resource file (qxlgfr17_utf8.res, qxlgen17.res).");
}

// A 12-byte buffer holds 11 characters and the NUL: "Cannot find" is exactly 11.
TEST_F(InitErrorText, TextIsCutToTheBuffer) { EXPECT_EQ(text(LS_INIT_NOT_FOUND, "en", 0, 12), "Cannot find"); }

}  // namespace
