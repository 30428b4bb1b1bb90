#pragma once
// Validates a page as XHTML 1.0 Strict with xmllint against the W3C DTDs of the system's XML
// catalog, offline.
#include <string>

namespace vantory::testing {

struct xhtml_check {
    bool available = false;  // false: no xmllint here; the caller skips
    bool valid = false;
    std::string report;      // what xmllint said
};

xhtml_check check_xhtml(const std::string& page);

}  // namespace vantory::testing
