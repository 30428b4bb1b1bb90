#pragma once
// A player host wired to the component linked into the test, with an in-memory file system
// that claims every path, and a check at the end that every reference came back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_file_system.h"

namespace vantory::testing {

class component_fixture : public ::testing::Test {
protected:
    component_fixture();
    ~component_fixture() override;
    void TearDown() override;

    // Sets the playlist to entries whose display text (any spec) is the given line.
    void set_lines(const std::vector<std::string>& lines, const std::vector<double>& lengths = {});
    // The bytes written to `path` by the memory file system.
    std::string written(const std::string& path = "out.txt");

    test_host host;
};

}  // namespace vantory::testing
