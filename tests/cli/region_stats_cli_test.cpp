// korimo-cli stats --regions on small files: the rows as CSV and JSON with the core's numbers,
// a region file that cannot be taken (exit status 1, the file and the line named), and
// --regions with --region (wrong usage). regions_with_astropy.py compares the numbers with
// numpy over astropy-regions' masks.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/region_statistics.h"
#include "inspect/regions.h"
#include "oes_fixture.h"
#include "program_run.h"

namespace {

using korimo::testing::MakeHeader;
using korimo::testing::TTempDir;
namespace it = korimo::inspect::testing;

// Every run starts in the test's own folder with the locale name C. The result keeps exit status,
// standard output and standard error apart, so a test can check each of them alone.
korimo::testing::TProgramRun RunCli(const TTempDir& dir, const std::vector<std::string>& args) {
    return korimo::testing::RunInLocale(KORIMO_CLI, args, dir.Path().string(), "C");
}

// The stream is a temporary, so it is flushed and closed at the end of its statement: the file is
// complete before its path reaches the program.
std::string WriteText(const TTempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir.Path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Copies the pixels as raw bytes in the machine's byte order, whatever type Visit hands over. The
// name is fixed, so one folder serves one image.
std::string WriteImage(const TTempDir& dir, const korimo::inspect::TRawImage& image) {
    std::vector<std::uint8_t> pixels;
    image.Visit([&](const auto* values) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(values);
        pixels.assign(bytes, bytes + static_cast<std::size_t>(image.Pixels()) * sizeof *values);
        return 0;
    });
    return korimo::testing::WriteOESFile(
        dir, "bild.oes", MakeHeader(image.Width(), image.Height(), image.Typ()), pixels);
}

TEST(RegionStatsCli, PrintsARowPerIncludedRegion) {
    TTempDir dir;
    const auto image = it::ImageOf(9, 30, 20, it::Noise(30, 20, 1000, 30, 9));
    const std::string oes = WriteImage(dir, image);
    const std::string text =
        "# Region file format: DS9 version 4.1\nimage\ncircle(10,10,4) # text={Stern, hell}\n"
        "-box(10,10,2,2,0)\npoint(3,3)\npolygon(20,2,29,2,25,9)\ncircle(90,90,2)\n";
    const std::string reg = WriteText(dir, "bereiche.reg", text);
    const auto regions = korimo::inspect::ParseDs9Regions(text, 20);
    const auto expected = korimo::inspect::ComputeRegionsStatistics(image, regions.regions);
    ASSERT_EQ(expected.size(), 3u);

    const auto csv = RunCli(dir, {"stats", oes, "--regions", reg});
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    EXPECT_EQ(csv.Out.substr(0, csv.Out.find("\r\n")),
              "line,shape,text,count,nonfinite,min,max,mean,median,stddev,mad_std,zscale_low,"
              "zscale_high");
    // The leading line end ties the 3 to the start of a row. The text is quoted because it holds a
    // comma, which would otherwise split the field.
    EXPECT_NE(csv.Out.find("\r\n3,circle,\"Stern, hell\"," +
                           std::to_string(expected[0].statistics.count) + ",0,"),
              std::string::npos)
        << csv.Out;
    // This circle lies outside the 30 x 20 image: it keeps its row with count 0, and all eight
    // statistics are nan.
    EXPECT_NE(csv.Out.find("\r\n7,circle,,0,0,nan,nan,nan,nan,nan,nan,nan,nan\r\n"),
              std::string::npos)
        << csv.Out;

    const auto json = RunCli(dir, {"stats", "--json", oes, "--regions", reg});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const auto rows = nlohmann::json::parse(json.Out);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& st = expected[i].statistics;
        // The statistics name their region by its index in the parsed list. That list can be
        // longer than the rows, so i must not be used for the look-up.
        EXPECT_EQ(rows[i]["line"], regions.regions[expected[i].region].line);
        EXPECT_EQ(rows[i]["count"], st.count);
        // An empty region has NaN, which is not equal even to itself, and its JSON value is a
        // string that get<double> would refuse.
        if (st.count > 0) {
            EXPECT_EQ(rows[i]["median"].get<double>(), st.median);
            EXPECT_EQ(rows[i]["mean"].get<double>(), st.mean);
            EXPECT_EQ(rows[i]["zscale"][1].get<double>(), st.zscale[1]);
        }
    }
    EXPECT_EQ(rows[0]["text"], "Stern, hell");
    EXPECT_EQ(rows[1]["shape"], "polygon");
    // JSON has no literal for NaN, hence the string.
    EXPECT_EQ(rows[2]["median"], "nan");
}

TEST(RegionStatsCli, NamesTheFileAndLineItCannotTake) {
    TTempDir dir;
    const std::string oes = WriteImage(dir, it::ImageOf(4, 8, 8, it::Noise(8, 8, 100, 5, 1)));
    const std::string reg = WriteText(dir, "himmel.reg", "fk5\ncircle(10:00:00,+20:00:00,5\")\n");
    const auto bad = RunCli(dir, {"stats", oes, "--regions", reg});
    EXPECT_EQ(bad.Status, 1);
    // Even the heading must not be printed before the region file has been accepted.
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err, "korimo-cli: " + reg +
                           ": Zeile 1 der Regionsdatei: Das Koordinatensystem \xE2\x80\x9E"
                           "fk5\xE2\x80\x9C wird nicht unterst\xC3\xBCtzt (nur image und "
                           "physical).\n");
    const auto missing = RunCli(dir, {"stats", oes, "--regions", reg + ".fehlt"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("Die Regionsdatei kann nicht gelesen werden"), std::string::npos)
        << missing.Err;
    // The region file alone would end with status 1, as above. Status 2 shows that the clash of
    // options is found first.
    const auto both = RunCli(dir, {"stats", oes, "--regions", reg, "--region", "1,1,2,2"});
    EXPECT_EQ(both.Status, 2);
}

}  // namespace
