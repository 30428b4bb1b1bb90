/*
 * Writes the page to a temporary file and lets xmllint validate it without network access; without
 * xmllint, `available` is not set and callers skip.
 */
#include "tests/formats/xhtml_validator.h"

#include "tests/support/external_tool.h"

namespace vantory::testing {

xhtml_check check_xhtml(const std::string& page) {
    xhtml_check check;
    if (!has_program("xmllint")) return check;
    check.available = true;
    const temporary_folder folder;
    if (folder.path().empty()) {
        check.report = "cannot make a temporary folder";
        return check;
    }
    const std::string file = folder.write("page.html", page);
    const tool_output result = run_command("XML_CATALOG_FILES=/etc/xml/catalog xmllint --valid --nonet --noout '" +
                                           tool_path(file) + "' 2>&1");
    check.report = result.output;
    // Output counts as failure even with status 0, since xmllint can warn and still succeed.
    check.valid = result.status == 0 && check.report.empty();
    return check;
}

}  // namespace vantory::testing
