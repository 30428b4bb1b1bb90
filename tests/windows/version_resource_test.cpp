// The version resources of the files we ship, read back as Windows reads a file's properties:
// the fixed numbers and the strings come from the same names and version as the version records.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "host/component_version.h"

namespace vantory {
namespace {

// A length of -1 makes the count include the closing null: "ab" gives 3, and the resize cuts it
// back to 2 characters. When the conversion fails the count is 0, the one-character buffer is left
// as it was, and the result is empty.
std::wstring widen(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(wide.size() - 1);
    return wide;
}

// Counts and trims the closing null as widen does. The last two arguments have to be null, since
// Windows accepts no default character for UTF-8.
std::string narrow(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

// One file we ship, and what its properties must say.
struct shipped_file {
    const char* path;
    const char* product;
    const char* description;  // null: any text but an empty one
    const char* file_name;
    DWORD type;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// shipped_file. Without it, failures would show the struct as raw bytes.
void PrintTo(const shipped_file& file, std::ostream* out) { *out << file.file_name; }

const shipped_file shipped_files[] = {
    {VANTORY_COMPONENT_FILE, component_name, component_about, "vantory.dll", VFT_DLL},
    {VANTORY_EXTRAS_FILE, extras_name, extras_about, "vantory-extras.dll", VFT_DLL},
    {VANTORY_UTF8API_FILE, component_name, nullptr, "utf8api.dll", VFT_DLL},
    {VANTORY_COMMAND_FILE, component_name, nullptr, "vantory.exe", VFT_APP},
};

// Loads the version block of one file into `data` before each test. VerQueryValueW answers
// pointers into that buffer, so it must not be resized while a value is in use. A fatal failure in
// SetUp keeps the test body from running on an empty block.
class version_resource : public ::testing::TestWithParam<shipped_file> {
protected:
    void SetUp() override {
        const std::wstring file = widen(GetParam().path);
        DWORD ignored = 0;
        // A size of 0 means that the file is missing or has no version resource.
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource in " << GetParam().path;
        data.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, data.data()));
    }
    // The string `name` of the US English, Unicode block; "<missing>" when there is none.
    std::string text(const wchar_t* name) {
        // The block's name is the language 0409 followed by the code page 04B0, which is 1200 in
        // decimal. Strings stored under another pair are not found and read as "<missing>".
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), path.c_str(), &value, &length) || !value) return "<missing>";
        return narrow(static_cast<const wchar_t*>(value));
    }

    std::vector<char> data;
};

TEST_P(version_resource, holds_the_project_version_in_numbers_and_text) {
    void* value = nullptr;
    UINT length = 0;
    // The root path "\" answers the fixed binary part, not a string.
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, GetParam().type);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)),
                  static_cast<unsigned long>(LOWORD(fixed->dwFileVersionLS)));
    EXPECT_EQ(numbers, std::string(component_version) + ".0");
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(text(L"FileVersion"), component_version);
    EXPECT_EQ(text(L"ProductVersion"), component_version);
}

TEST_P(version_resource, names_the_product_the_file_and_its_maker) {
    EXPECT_EQ(text(L"ProductName"), GetParam().product);
    if (GetParam().description) {
        EXPECT_EQ(text(L"FileDescription"), GetParam().description);
    } else {
        // An absent string reads as "<missing>", which isn't empty, so both checks are needed.
        EXPECT_NE(text(L"FileDescription"), "<missing>");
        EXPECT_NE(text(L"FileDescription"), "");
    }
    EXPECT_EQ(text(L"OriginalFilename"), GetParam().file_name);
    EXPECT_EQ(text(L"CompanyName"), company_name);
    EXPECT_EQ(text(L"LegalCopyright"), copyright);
}

INSTANTIATE_TEST_SUITE_P(shipped, version_resource, ::testing::ValuesIn(shipped_files),
                         [](const ::testing::TestParamInfo<shipped_file>& case_info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must differ from each other. "vantory-extras.dll"
                             // becomes "vantory_extras_dll".
                             std::string name = case_info.param.file_name;
                             for (char& c : name) {
                                 if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace vantory
