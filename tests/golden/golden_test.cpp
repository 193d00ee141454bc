// The golden corpus: korimo-cli summary, header and preview over every case in
// tests/golden/cases, each compared byte for byte with the expected files beside the case (see
// tests/golden/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "oes_fixture.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using korimo::testing::TTempDir;

std::string Contents(const fs::path& path) {
    const auto bytes = korimo::testing::ReadFile(path.string());
    return {bytes.begin(), bytes.end()};
}

// The cases: the paths of the OES files in the folder, by name.
std::vector<fs::path> Cases() {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(KORIMO_GOLDEN_CASES)) {
        if (entry.path().extension() == ".oes") cases.push_back(entry.path());
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

// The file beside the case whose name is the case's with suffix in place of ".oes".
fs::path Beside(const fs::path& oes, const std::string& suffix) {
    return oes.parent_path() / (oes.stem().string() + suffix);
}

// What a command must print on standard error and its exit status: the .err file and 1 where
// it stands, nothing and 0 otherwise.
void ExpectEnding(const korimo::testing::TProgramRun& run, const fs::path& errFile) {
    if (fs::exists(errFile)) {
        EXPECT_EQ(run.Err, Contents(errFile));
        EXPECT_EQ(run.Status, 1);
    } else {
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Status, 0);
    }
}

TEST(GoldenCorpus, KorimoCliPrintsAndWritesWhatEachCaseExpects) {
    const std::vector<fs::path> cases = Cases();
    ASSERT_FALSE(cases.empty()) << "no cases in " << KORIMO_GOLDEN_CASES;
    TTempDir dir;
    for (const fs::path& oes : cases) {
        for (const std::string command : {"summary", "header"}) {
            SCOPED_TRACE(oes.filename().string() + ": " + command);
            const fs::path expected = Beside(oes, "." + command);
            ASSERT_TRUE(fs::exists(expected)) << "missing " << expected;
            const auto run = korimo::testing::RunInLocale(KORIMO_CLI, {command, oes.string()},
                                                          dir.Path().string());
            EXPECT_EQ(run.Out, Contents(expected));
            ExpectEnding(run, Beside(oes, "." + command + ".err"));
        }

        SCOPED_TRACE(oes.filename().string() + ": preview");
        const fs::path bitmap = Beside(oes, ".bmp");
        const fs::path written = dir.Path() / "preview.bmp";
        fs::remove(written);
        const auto run = korimo::testing::RunInLocale(
            KORIMO_CLI, {"preview", oes.string(), written}, dir.Path().string());
        EXPECT_EQ(run.Out, "");
        ExpectEnding(run, Beside(oes, ".preview.err"));
        if (fs::exists(bitmap)) {
            ASSERT_TRUE(fs::exists(written));
            EXPECT_TRUE(Contents(written) == Contents(bitmap)) << "the bitmap differs";
        } else {
            ASSERT_TRUE(fs::exists(Beside(oes, ".preview.err")))
                << "a case needs either a .bmp or a .preview.err";
            EXPECT_FALSE(fs::exists(written)) << "a bitmap was written";
        }
    }
}

}  // namespace
