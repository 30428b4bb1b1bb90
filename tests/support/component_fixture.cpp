/*
 * Makes the fixture's own host the current one while a test runs, then checks that the component
 * gave back what it took. The constructor installs the host and a default answer for the file
 * dialog, the test fills the playlist and reads what was written, and the teardown counts what is
 * still out.
 */
#include "tests/support/component_fixture.h"

#include "host/interfaces/host_access.h"

namespace vantory::testing {

component_fixture::component_fixture() {
    set_current_host(&host.services());
    set_module_path("/components/libvantory.so", "libvantory.so");
    host.dialog_answer = "out.txt";
}

component_fixture::~component_fixture() {
    release_kept_services();
    // The host is a member and dies after this body, so the global pointer is cleared while it
    // still points at a live object.
    set_current_host(nullptr);
}

void component_fixture::TearDown() {
    // Kept services go first, so that the counts below show only what nobody will release.
    release_kept_services();
    EXPECT_EQ(host.ledger().outstanding(), 0) << "a reference handed out was not given back";
    EXPECT_EQ(host.files().open_objects, 0) << "a file object was not released";
}

void component_fixture::set_lines(const std::vector<std::string>& lines, const std::vector<double>& lengths) {
    host.playlist().entries.clear();
    for (size_t index = 0; index < lines.size(); ++index) {
        player::playlist_entry entry;
        entry.fields["line"] = lines[index];
        // `lengths` may be shorter than `lines`; the entries beyond it keep their default length.
        if (index < lengths.size()) entry.length = lengths[index];
        host.playlist().entries.append(entry);
    }
    host.playlist().formatter = [](const player::compact_playlist& entries, int32_t index, const char*,
                                   std::string& out) {
        // The result of find is dereferenced unchecked, so an entry a test appends itself also
        // needs a "line" field.
        out = *entries.fields(size_t(index)).find("line");
        return true;
    };
}

std::string component_fixture::written(const std::string& path) {
    const auto found = host.files().contents.find(path);
    return found == host.files().contents.end() ? std::string("<not written>") : found->second;
}

}  // namespace vantory::testing
