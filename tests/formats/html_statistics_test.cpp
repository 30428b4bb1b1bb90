#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "formats/built_in_formats.h"
#include "tests/formats/xhtml_validator.h"
#include "tests/support/component_fixture.h"

namespace vantory {
namespace {

constexpr double nan_length = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

class html_statistics_test : public testing::component_fixture {
protected:
    ~html_statistics_test() override { format->release(); }

    // Sets a playlist of the given lengths; entries listed in `without_info` have none.
    void set_playlist(const std::vector<double>& lengths, const std::set<size_t>& without_info = {}) {
        set_lines(std::vector<std::string>(lengths.size(), "entry"), lengths);
        host.playlist().entries_without_info = without_info;
    }
    std::string header() {
        growable_string buffer("stale");
        EXPECT_TRUE(format->get_header(buffer));
        EXPECT_EQ(std::string(buffer.get_text()).rfind("<!DOCTYPE", 0), 0u) << "the header replaces the text";
        return buffer.get_text();
    }
    output_format* format = create_html_output_format();
};

// Lines 14 to 17 of the header in short: "count | average | hours h minutes m seconds s",
// then " | unknown" when those lines are there; "no match" when the fixed text is not as it
// should be around the numbers.
std::string statistics_of(const std::string& header) {
    static const std::regex lines(
        "<span class=\"hilite\">\r\n"
        "(-?[0-9]+)</span> tracks in playlist, average track length: <span class=\"hilite\">([^<]*)</span><br />\r\n"
        "Playlist length: <span class=\"hilite\">([0-9]+)</span> hours <span class=\"hilite\">([0-9]+)</span> "
        "minutes <span class=\"hilite\">([^<]*)</span> seconds.\r\n"
        "(<br />\r\n\\(<span class=\"hilite\">([0-9]+)</span> tracks of unknown length\\)\r\n)?"
        "</div>\r\n");
    std::smatch match;
    if (!std::regex_search(header, match, lines)) return "no match";
    std::string shown = match[1].str() + " | " + match[2].str() + " | " + match[3].str() + " h " +
                        match[4].str() + " m " + match[5].str() + " s";
    if (match[6].matched) shown += " | " + match[7].str();
    return shown;
}

TEST_F(html_statistics_test, header_shows_the_playlists_statistics) {
    const double huge = 3600.0 * 2e6;  // two million hours: beyond 32-bit products of seconds
    const struct {
        std::vector<double> lengths;
        std::set<size_t> without_info;
        const char* expected;
    } cases[] = {
        {{245}, {}, "1 | 4:5 | 0 h 4 m 5 s"},
        {{100, nan_length}, {}, "2 | 0:50 | 0 h 1 m 40 s | 1"},
        {{7200 + 125.5}, {}, "1 | 122:5.5 | 2 h 2 m 5.5 s"},
        {{200.75}, {}, "1 | 3:21 | 0 h 3 m 21 s"},
        {{200.5}, {}, "1 | 3:21 | 0 h 3 m 21 s"},     // 20.5 is a tie: away from zero
        {{62.25}, {}, "1 | 1:2.3 | 0 h 1 m 2.3 s"},   // and so is 2.25
        {{nan_length, nan_length, nan_length}, {}, "3 | 0:0 | 0 h 0 m 0 s | 3"},
        {{119.7}, {}, "1 | 1:60 | 0 h 1 m 60 s"},  // a remainder rounding to 60 stays 60
        {{0, -5, nan_length, infinity, -infinity, 30}, {}, "6 | 0:5 | 0 h 0 m 30 s | 5"},
        {{100, 200}, {1}, "2 | 0:50 | 0 h 1 m 40 s | 1"},  // no information: unknown
        {{}, {}, "0 | 0:0 | 0 h 0 m 0 s"},
        {{huge}, {}, "1 | 120000000:0 | 2000000 h 0 m 0 s"},
        {{DBL_MAX, DBL_MAX}, {}, "2 | 4294967295:59 | 4294967295 h 59 m 59 s"},  // the sum overflows
    };
    for (const auto& row : cases) {
        set_playlist(row.lengths, row.without_info);
        const std::string page = header();
        EXPECT_EQ(statistics_of(page), row.expected) << page;
    }
}

TEST_F(html_statistics_test, lengths_are_read_in_one_batch_and_under_the_lock) {
    host.playlist().observed.log_calls = true;
    set_playlist({245, 100, nan_length});
    header();
    const auto& observed = host.playlist().observed;
    EXPECT_EQ(std::count(observed.calls.begin(), observed.calls.end(), "get_items"), 1);
    EXPECT_EQ(observed.release_handles_calls, 1);
    EXPECT_EQ(observed.info_reads_outside_lock, 0);
    // Every handle is given back before the entry count is read the second time.
    const auto released = std::find(observed.calls.begin(), observed.calls.end(), "release_handles 3");
    ASSERT_NE(released, observed.calls.end());
    EXPECT_EQ(std::count(observed.calls.begin(), released, "get_info 2"), 1);
    // The count is read twice: for the count shown, before the handles are fetched (the
    // player's own `get_items` reads it too), and for the average once they are given back.
    const auto fetched = std::find(observed.calls.begin(), observed.calls.end(), "get_items");
    EXPECT_EQ(std::count(observed.calls.begin(), fetched, "get_count"), 1);
    EXPECT_EQ(std::count(released, observed.calls.end(), "get_count"), 1);
}

TEST_F(html_statistics_test, an_empty_playlist_gives_no_handles_back) {
    header();
    EXPECT_EQ(host.playlist().observed.release_handles_calls, 0);
}

TEST_F(html_statistics_test, without_a_playlist_service_the_header_is_refused) {
    host.services().remove_all(playlist_service::id);
    growable_string buffer("kept");
    EXPECT_FALSE(format->get_header(buffer));
    EXPECT_STREQ(buffer.get_text(), "kept");
}

TEST_F(html_statistics_test, header_and_footer_make_a_valid_page) {
    for (const std::vector<double>& lengths : {std::vector<double>{}, {245, nan_length}, {DBL_MAX}}) {
        set_playlist(lengths);
        growable_string footer;
        format->get_footer(footer);
        const testing::xhtml_check check = testing::check_xhtml(header() + footer.get_text());
        if (!check.available) GTEST_SKIP() << "xmllint is not installed";
        EXPECT_TRUE(check.valid) << check.report;
    }
}

}  // namespace
}  // namespace vantory
