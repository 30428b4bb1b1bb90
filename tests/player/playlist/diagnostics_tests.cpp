#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/playlist/diagnostics.h"

namespace vantory::player {
namespace {

// A report that hands its items on gives each one at once, in the order a kept report lists
// them, with the same text and kind, and keeps none; its errors still count.
TEST(diagnostics, items_handed_on_are_those_a_kept_report_lists) {
    const auto fill = [](diagnostics& report) {
        diagnostics inner;
        inner.warning("inner.m3u", 2, "odd");
        inner.error("inner.m3u", "cannot open");
        report.warning("list.m3u", 3, "\"a.flac\" not found");
        report.warning("list.m3u", 12, {"\"", "b.flac", "\" not found", ""});
        report.add_as_warnings(inner);
        report.error("gone.m3u", "no such file");
        report.add({diagnostic::kind::warning, "list.m3u: as it stands"});
        report.warning("list.m3u", "the file as a whole");
        report.warning(std::string(300, 'p') + ".m3u", 7, {"a place ", "too long for the stack"});
    };
    diagnostics kept;
    fill(kept);
    diagnostics handing_on;
    std::vector<diagnostic> handed;
    handing_on.hand_on([&handed](const diagnostic_view& item) { handed.push_back({item.severity, item.text()}); });
    fill(handing_on);
    ASSERT_EQ(handed.size(), kept.items().size());
    for (std::size_t index = 0; index < handed.size(); ++index) {
        EXPECT_EQ(handed[index].text, kept.items()[index].text);
        EXPECT_EQ(handed[index].severity, kept.items()[index].severity) << handed[index].text;
    }
    EXPECT_TRUE(handing_on.items().empty());
    EXPECT_TRUE(handing_on.has_errors());
    EXPECT_EQ(handed[1].text, "list.m3u:12: \"b.flac\" not found");
    EXPECT_EQ(handed[2].text, "inner.m3u:2: odd");
    EXPECT_EQ(handed[3].severity, diagnostic::kind::warning);  // an inner error is the outer's warning
    EXPECT_EQ(handed.back().text, std::string(300, 'p') + ".m3u:7: a place too long for the stack");
}

}  // namespace
}  // namespace vantory::player
