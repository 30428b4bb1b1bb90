#include "tests/formats/xhtml_validator.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace vantory::testing {

xhtml_check check_xhtml(const std::string& page) {
    xhtml_check check;
#ifndef _WIN32
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return check;
    check.available = true;

    char path[] = "/tmp/vantory-page-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) {
        check.report = "cannot make a temporary file";
        return check;
    }
    close(descriptor);
    std::ofstream(path, std::ios::binary) << page;

    const std::string command = std::string("XML_CATALOG_FILES=/etc/xml/catalog xmllint --valid --nonet --noout ") +
                                path + " 2>&1";
    if (FILE* output = popen(command.c_str(), "r")) {
        char chunk[512];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, output)) > 0) check.report.append(chunk, got);
        check.valid = pclose(output) == 0 && check.report.empty();
    }
    std::remove(path);
#else
    (void)page;
#endif
    return check;
}

}  // namespace vantory::testing
