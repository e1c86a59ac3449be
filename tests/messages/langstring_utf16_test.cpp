// Message strings whose output character set is UTF-16: messages are fetched
// as UTF-16 and formatted unit by unit, and the plain number that stands in
// for a mismatched message is UTF-16 too.
#include "messages/utlangstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "res_image.h"
#include "runtime_locale/utlocale.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

namespace {

class LangStringUtf16 : public ::testing::Test {
protected:
    LangStringUtf16() {
        env_.clear_locale_and_locations();
        env_.set("KORVA17", no_installation_.path());
        locale_ = std::make_unique<UTLocale>();
        strings_ = std::make_unique<UTLangStringBase>(locale_.get());
    }

    // Holds one file of these texts in place of any held before.
    void hold(std::initializer_list<std::pair<uint16_t, const char*>> entries) {
        strings_->SetResFiles(nullptr, 0);
        ResFixture writer;
        writer.add(8643, "12345678UTF-8;language=en");
        for (const auto& [id, text] : entries)
            writer.add(id, text);
        image_ = std::make_unique<ResImage>(writer);
        ASSERT_TRUE(image_->opened());
        strings_->AppendResFile(&image_->file);
        strings_->output_charset = UTLocale::GetCharsetInfoFromLabel("UTF-16LE", CS_LABEL_ALL_KINDS);
        strings_->reset();
    }

    // The UTF-16 text at out, up to its 0 unit.
    static std::u16string units(const char* out) {
        std::u16string text;
        for (char16_t unit = 0;; out += sizeof unit) {
            std::memcpy(&unit, out, sizeof unit);
            if (unit == 0) return text;
            text.push_back(unit);
        }
    }

    TempDir no_installation_;
    EnvGuard env_;
    std::unique_ptr<UTLocale> locale_;
    std::unique_ptr<ResImage> image_;
    std::unique_ptr<UTLangStringBase> strings_;
    alignas(char16_t) char out_[128];
};

TEST_F(LangStringUtf16, MessageIsFormattedAsUtf16) {
    hold({{100, "Copied %1!d! of %2 files"}});
    EXPECT_EQ(strings_->FormatMiscLangStr(100, out_, sizeof out_, 7, u"t\u00E9n"), 21u);
    EXPECT_EQ(units(out_), u"Copied 7 of t\u00E9n files");
}

TEST_F(LangStringUtf16, OutputBufferNotAlignedForUnitsGetsTheSameText) {
    hold({{100, "Copied %1!d! files"}});
    EXPECT_EQ(strings_->FormatMiscLangStr(100, out_ + 1, sizeof out_ - 1, 7), 14u);
    EXPECT_EQ(units(out_ + 1), u"Copied 7 files");
}

TEST_F(LangStringUtf16, OutputIsCutToWholeUnits) {
    hold({{100, "Copied %1!d! files"}});
    EXPECT_EQ(strings_->FormatMiscLangStr(100, out_, 9, 7), 3u);
    EXPECT_EQ(units(out_), u"Cop");
}

TEST_F(LangStringUtf16, MismatchedMessageGivesThePlainNumberAsUtf16) {
    hold({{5039, "Error %1"}});
    strings_->Strerror(1000, out_, sizeof out_);
    EXPECT_EQ(units(out_), u"1000");
    hold({{5039, "Error %1!d!"}});
    strings_->Strerror(-5, out_, sizeof out_);
    EXPECT_EQ(units(out_), u"Error -5");
}

}  // namespace
