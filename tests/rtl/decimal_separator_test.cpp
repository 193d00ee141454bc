// The regional decimal separator: which locale points the texts take, and the one of the
// environment's locale.
#include "rtl/decimal_separator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// A text counts only when it is exactly one printable ASCII character; everything else, the empty
// text included, gives '.'.
TEST(DecimalSeparatorOf, TakesOneAsciiCharacterAndFallsBackToAPoint) {
    const struct {
        const char* Name;
        std::string Point;
        char Separator;
    } cases[] = {
        {"comma", ",", ','},
        {"point", ".", '.'},
        {"apostrophe", "'", '\''},
        {"none", "", '.'},
        {"two characters", ",,", '.'},
        {"Arabic decimal separator (two bytes)", "\xD9\xAB", '.'},
        {"a control character", "\x01", '.'},
        {"DEL", "\x7F", '.'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korimo::rtl::DecimalSeparatorOf(c.Point), c.Separator) << c.Name;
}

// Sets LC_ALL for the test's duration.
class RegionalDecimalSeparatorTest : public ::testing::Test {
protected:
    // Runs after a skipped test too. A variable that was absent is unset again rather than set to
    // "", which keeps "not set" apart from "set but empty".
    void TearDown() override {
        if (had_)
            setenv("LC_ALL", previous_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    void SetLocale(const char* name) { setenv("LC_ALL", name, 1); }

private:
    // Must stay declared before previous_, whose initialiser reads it: members are initialised in
    // declaration order, and a std::string must not be built from a null pointer.
    bool had_ = std::getenv("LC_ALL") != nullptr;
    std::string previous_ = had_ ? std::getenv("LC_ALL") : "";
};

TEST_F(RegionalDecimalSeparatorTest, ComesFromTheEnvironmentsLocaleAndLeavesTheProgramsOwn) {
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    SetLocale("de_DE.UTF-8");
    // The empty name takes the locale from the environment. The call returns null and changes
    // nothing when that locale is not installed.
    if (std::setlocale(LC_NUMERIC, "") == nullptr) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/install-deps makes it)";
    }
    // Undoes the probe above, so that the comparison after the call can show whether the program's
    // own locale was left alone.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(korimo::rtl::RegionalDecimalSeparator(), ',');
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);

    SetLocale("C");
    EXPECT_EQ(korimo::rtl::RegionalDecimalSeparator(), '.');
    SetLocale("xx_NONE.UTF-8");  // not installed
    EXPECT_EQ(korimo::rtl::RegionalDecimalSeparator(), '.');
}

}  // namespace
