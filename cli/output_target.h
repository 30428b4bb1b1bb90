#pragma once
// What the command checks of the file -o names before it reads any input: that it is no
// folder, and that a file can be made there.
#include <string>

namespace vantory::cli {

// Answers whether `output` (the text of -o, not "-") names a folder: one that exists (links
// followed), or a name that ends in a separator, ".", or "..".
bool names_a_folder(const std::string& output);

// Answers why the export could not write `output`, in one line ("cannot create "x/y.html": No
// such file or directory"), or an empty text when it could. It tries what the export does (a
// new file beside the target, removed at once), so a missing or read-only folder, a file that
// may not be replaced and a full set of inodes all show. What is no local regular file (a
// device, a pipe, a URL) is left to the export: opening it could already have effects.
std::string why_output_cannot_be_written(const std::string& output);

}  // namespace vantory::cli
