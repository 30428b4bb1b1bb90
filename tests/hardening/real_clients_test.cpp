// The written files as their real readers see them: the HTML page of hostile titles checked
// by an XHTML validator and rendered by a browser, and the plain-text listing's columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/find_output_format.h"
#include "export/output_format.h"
#include "player/formatting/title_formatting.h"
#include "tests/support/external_tool.h"
#include "tests/hardening/registered_component.h"
#include "tests/support/component_fixture.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace vantory {
namespace {

struct entry_fields {
    const char* artist;  // null: no such field
    const char* title;
    const char* location;
    double length;
};

// Markup, entities, quotes, scripts, right-to-left text, emoji and combining marks, in the
// fields that the page's spec shows (the last has no title, so its file name shows).
const entry_fields hostile_entries[] = {
    {"<b>Bold</b>", "<script>document.body.setAttribute('data-owned','script')</script>", "/m/1.mp3", 61},
    {nullptr, "<img src=\"x\" onerror=\"document.body.setAttribute('data-owned','img')\" />", "/m/2.mp3", 0},
    {"A", "</div></body></html><div id=\"injected\">after", "/m/3.mp3", 200.5},
    {"&amp; &lt;", "&lt;tag&gt; &#60;script&#62; &nbsp; &copy; &unknown; & alone", "/m/4.mp3", 3600},
    {"\"double\"", "'single' `back` \xC2\xAB" "guillemets\xC2\xBB", "/m/5.mp3", 5},
    {nullptr, "<![CDATA[ raw ]]> <!-- comment --> <?php echo 1; ?> ]]>", "/m/6.mp3", 7},
    {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xE2\x80\xAE" "exe.txt\xE2\x80\xAC \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "/m/7.mp3", 8},
    {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x94\xA5 \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 "
                         "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "/m/8.mp3", 9},
    {"e\xCC\x81", "a\xCC\x88 Z\xCC\xB6\xCD\x91\xCC\x95 \xE0\xAE\xA8\xE0\xAE\xBF", "/m/9.mp3", 10},
    {"<style>body{display:none}</style>", "<a href='javascript:alert(1)'>link</a> a > b < c", "/m/10.mp3", 11},
    {nullptr, "\xC2\xA0" "no-break\xC2\xA0spaces", "/m/11.mp3", 12},
    {"<i>", nullptr, "/m/a<i>&amp;\"'.mp3", 13},
};

const entry_fields harmless_entries[] = {
    {"Artist", "One", "/m/1.mp3", 61}, {nullptr, "Two", "/m/2.mp3", 0},  {"A", "Three", "/m/3.mp3", 200.5},
    {"B", "Four", "/m/4.mp3", 3600},   {"C", "Five", "/m/5.mp3", 5},      {nullptr, "Six", "/m/6.mp3", 7},
    {"D", "Seven", "/m/7.mp3", 8},     {"E", "Eight", "/m/8.mp3", 9},     {"F", "Nine", "/m/9.mp3", 10},
    {"G", "Ten", "/m/10.mp3", 11},     {nullptr, "Eleven", "/m/11.mp3", 12}, {"H", nullptr, "/m/twelve.mp3", 13},
};
static_assert(sizeof hostile_entries == sizeof harmless_entries, "the pages differ in their titles only");

class real_clients_test : public testing::component_fixture {
protected:
    real_clients_test() {
        component = testing::register_component(host.services());
        host.add_test_file_system();
        player::use_title_formatting(host.playlist(),
                                     player::compile_title_format(player::default_display_format));
    }

    template <size_t count>
    void load(const entry_fields (&entries)[count]) {
        host.playlist().entries.clear();
        for (const entry_fields& fields : entries) {
            player::playlist_entry entry;
            if (fields.artist) entry.fields["artist"] = fields.artist;
            if (fields.title) entry.fields["title"] = fields.title;
            entry.location = fields.location;
            entry.length = fields.length;
            host.playlist().entries.append(entry);
        }
    }

    // Runs the export with the format named `format` and answers the file.
    std::string export_as(const std::string& format) {
        host.files().contents.clear();
        component.menu->execute(component.command_index(format), 0);
        EXPECT_TRUE(host.messages().messages.empty());
        return written();
    }

    // Each entry as the player formats it with `spec` (null: the display format).
    std::vector<std::string> formatted_entries(const char* spec) {
        std::vector<std::string> lines;
        for (int32_t index = 0; index < host.playlist().get_count(); ++index) {
            growable_string line;
            host.playlist().format_entry(index, line, spec, 0);
            lines.emplace_back(line.get_text(), size_t(line.get_length()));
        }
        return lines;
    }

    std::string html_spec() {
        growable_string spec;
        service_holder<output_format> format(find_output_format(component.command_index("HTML")));
        if (format) format->get_default_format(spec);
        return spec.get_text();
    }

    testing::registered_component component;
};

TEST_F(real_clients_test, the_page_of_hostile_titles_is_valid_xhtml_1_0_strict) {
    if (!testing::has_program("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    load(hostile_entries);
    const testing::temporary_folder folder;
    const std::string page = folder.write("page.html", export_as("HTML"));
    const testing::tool_output check =
        testing::run_command("XML_CATALOG_FILES=/etc/xml/catalog xmllint --valid --nonet --noout '" +
                             testing::tool_path(page) + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output, "");
}

// The page as Chromium's DOM after loading it (and running whatever scripts it has).
std::string rendered_dom(const std::string& page_bytes) {
    const testing::temporary_folder folder;
    const std::string page = folder.write("page.html", page_bytes);
    std::string command = "timeout 120 chromium --headless --disable-gpu --no-first-run "
                          "--disable-background-networking --disable-component-update --disable-sync "
                          "--disable-dev-shm-usage "
                          "--user-data-dir='" + testing::tool_path(folder.path()) + "/profile' ";
    // Chromium refuses root without it.
#if defined(_WIN32)
    if (testing::run_command("id -u").output == "0\n") command += "--no-sandbox ";
#else
    if (geteuid() == 0) command += "--no-sandbox ";
#endif
    const testing::tool_output dom =
        testing::run_command(command + "--dump-dom 'file://" + testing::tool_path(page) + "' 2>/dev/null");
    EXPECT_EQ(dom.status, 0);
    return dom.output;
}

// Every tag of a serialized DOM, in order, with its attributes.
std::vector<std::string> tags_of(const std::string& dom) {
    std::vector<std::string> tags;
    for (size_t open = dom.find('<'); open != std::string::npos; open = dom.find('<', open + 1)) {
        const size_t close = dom.find('>', open);
        if (close == std::string::npos) break;
        tags.push_back(dom.substr(open, close - open + 1));
    }
    return tags;
}

// The text of a serialized DOM text node: Chromium writes "&", "<", ">" and U+00A0 as
// entities. Answers "<bad entity>" for anything else after an "&".
std::string text_of(const std::string& serialized) {
    static const struct {
        std::string entity;
        std::string text;
    } entities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}};
    std::string text;
    for (size_t at = 0; at < serialized.size();) {
        if (serialized[at] != '&') {
            text.push_back(serialized[at++]);
            continue;
        }
        bool known = false;
        for (const auto& row : entities) {
            if (serialized.compare(at, row.entity.size(), row.entity) == 0) {
                text += row.text;
                at += row.entity.size();
                known = true;
                break;
            }
        }
        if (!known) return "<bad entity>";
    }
    return text;
}

TEST_F(real_clients_test, chromium_shows_hostile_titles_as_the_player_formatted_them_and_nothing_more) {
    if (!testing::has_program("chromium")) GTEST_SKIP() << "chromium is not installed";
    load(harmless_entries);
    const std::string harmless_dom = rendered_dom(export_as("HTML"));
    load(hostile_entries);
    const std::string hostile_dom = rendered_dom(export_as("HTML"));
    ASSERT_NE(harmless_dom.find("Playlist files:"), std::string::npos) << harmless_dom;

    // No element, attribute or script of the titles' making: the tags are those of the page
    // with harmless titles, one for one.
    EXPECT_EQ(tags_of(hostile_dom), tags_of(harmless_dom)) << hostile_dom;

    // The text between the line breaks of the list is each title as the player formatted it.
    const std::vector<std::string> titles = formatted_entries(html_spec().c_str());
    const std::string list_start = "Playlist files:</div>";
    const size_t start = hostile_dom.find(list_start);
    ASSERT_NE(start, std::string::npos) << hostile_dom;
    const size_t from = start + list_start.size();
    const std::string list = hostile_dom.substr(from, hostile_dom.find("</div>", from) - from);
    std::vector<std::string> shown;
    for (size_t at = 0;;) {
        const size_t br = list.find("<br>", at);
        shown.push_back(text_of(list.substr(at, br == std::string::npos ? std::string::npos : br - at)));
        if (br == std::string::npos) break;
        at = br + 4;
    }
    ASSERT_EQ(shown.size(), titles.size() + 1) << list;
    for (size_t index = 0; index < titles.size(); ++index) {
        // The CR LF that ends each line of the page reaches the DOM as a line feed.
        EXPECT_EQ(shown[index], "\n" + titles[index]) << "entry " << index;
    }
    EXPECT_EQ(shown.back(), "\n");
}

TEST_F(real_clients_test, the_plain_text_listing_of_ascii_titles_ends_every_length_in_one_column) {
    const entry_fields ascii_entries[] = {
        {"Artist", "Song", "/m/1.mp3", 225},
        {"A", "B", "/m/2.mp3", 727},
        {nullptr, "Untitled artist", "/m/3.mp3", 3725},
        {"Long Artist Name", "An Even Longer Title Of A Song", "/m/4.mp3", 5},
        {"No", "Length", "/m/5.mp3", 0},
        {"Tab", "Inside\tThe Title", "/m/6.mp3", 61},
        {nullptr, nullptr, "/m/file name only.mp3", 36000},
        {"Trailing ", "Spaces  ", "/m/8.mp3", 99},
    };
    load(ascii_entries);
    const std::string listing = export_as("Plain Text");
    const std::vector<std::string> entries = formatted_entries(nullptr);

    std::vector<std::string> lines;
    for (size_t at = 0; at < listing.size();) {
        const size_t end = listing.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "the last line has no CR LF";
        lines.push_back(listing.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), entries.size()) << listing;
    for (size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].size(), lines[0].size()) << lines[index];
        const std::string after_spaces = lines[index].substr(lines[index].find_last_of(' ') + 1);
        const std::string after_tab = entries[index].substr(entries[index].find_last_of('\t') + 1);
        EXPECT_EQ(after_spaces, after_tab) << lines[index];
    }
}

}  // namespace
}  // namespace vantory
