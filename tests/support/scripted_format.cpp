/*
 * Registers an output format whose answers come from a test's script, so that a test can steer the
 * exporter and see which calls it made, in which order and with what text. Each request to the
 * registry creates a new format object. On request the object also offers a destination interface,
 * through a view that lives inside it and writes to the same call log.
 */
#include "tests/support/scripted_format.h"

#include "export/output_destination.h"

namespace vantory::testing {

namespace {

// Every operation logs its call, then answers from the script.
class scripted_format : public output_format {
public:
    explicit scripted_format(const format_script& script);

    service_base* query(const class_id& wanted) override {
        // The script decides whether the format admits to having a destination, so both kinds of
        // format can be tested. Other ids get nullptr here.
        if (!script_.answers_destination || !same_class(wanted, output_destination::id)) return nullptr;
        // The reference is counted before the pointer goes out, and the caller has to release it.
        destination_.add_ref();
        return &destination_;
    }
    void get_name(string_buffer& out) override;
    bool get_description(string_buffer& out) override;
    void get_file_types(string_buffer& out) override;
    bool get_default_format(string_buffer& out) override;
    bool get_header(string_buffer& out) override;
    bool get_footer(string_buffer& out) override;
    void format_line(string_buffer& line, int32_t width, int32_t widest) override;

protected:
    // Protected, so that an object goes away through its reference count and not by a plain delete
    // or at the end of a scope.
    ~scripted_format();

private:
    // Lives inside the format and shares its count.
    class destination_view final : public output_destination {
    public:
        explicit destination_view(scripted_format& owner) : owner_(owner) {}
        // Counting on the owner keeps the whole format alive while someone holds just the view. A
        // count of its own could let the format, and the view within it, die too early.
        int32_t release() override { return owner_.release(); }
        int32_t add_ref() override { return owner_.add_ref(); }
        service_base* query(const class_id& wanted) override { return owner_.query(wanted); }
        void set_destination(const char* path) override { owner_.log(std::string("set_destination ") + path); }

    private:
        scripted_format& owner_;
    };

    void log(const std::string& call) const;
    const format_script& script_;
    // Built while the format is still under construction, which is fine because the view only
    // stores the reference.
    destination_view destination_{*this};
};

}  // namespace

scripted_format::scripted_format(const format_script& script) : script_(script) {
    // The counter is optional. It goes up here and down in the destructor, so a test that finds it
    // above zero at the end knows a format was not released.
    if (script_.live_objects) ++*script_.live_objects;
}
scripted_format::~scripted_format() {
    if (script_.live_objects) --*script_.live_objects;
}

void scripted_format::log(const std::string& call) const {
    if (script_.calls) script_.calls->push_back(call);
}

void scripted_format::get_name(string_buffer& out) {
    log("get_name");
    out.replace(script_.name.c_str());
}

bool scripted_format::get_description(string_buffer& out) {
    log("get_description");
    // An unset answer returns false and leaves the buffer as the caller passed it. The default
    // format, header and footer follow the same rule.
    if (!script_.description) return false;
    out.replace(script_.description->c_str());
    return true;
}

void scripted_format::get_file_types(string_buffer& out) {
    log("get_file_types");
    out.replace(script_.file_types.c_str());
}

bool scripted_format::get_default_format(string_buffer& out) {
    // The buffer's earlier content is logged before it is replaced, which lets a test check what
    // the caller passed in.
    log("get_default_format had '" + std::string(out.get_text()) + "'");
    if (!script_.default_format) return false;
    out.replace(script_.default_format->c_str());
    return true;
}

bool scripted_format::get_header(string_buffer& out) {
    log("get_header");
    if (!script_.header) return false;
    out.replace(script_.header->c_str());
    return true;
}

bool scripted_format::get_footer(string_buffer& out) {
    // Logged even when the script has no footer, so the call and the text it arrived with are
    // still on record.
    log("get_footer had '" + std::string(out.get_text()) + "'");
    if (!script_.footer) return false;
    out.replace(script_.footer->c_str());
    return true;
}

void scripted_format::format_line(string_buffer& line, int32_t width, int32_t widest) {
    log("format_line " + std::string(line.get_text()));
    // The line "abc" with width 3 and widest 10 becomes "[3/10]abc" and a line break, which makes
    // both numbers visible in the output. The text is built in a separate string because it reads
    // the buffer it is about to replace.
    const std::string text = "[" + std::to_string(width) + "/" + std::to_string(widest) + "]" + line.get_text() + "\n";
    line.replace(text.c_str());
}

void register_scripted_format(player::registry& services, const format_script& script) {
    // The factory captures the script by reference, and so does each format it creates. The script
    // therefore has to outlive both the registration and the last format, and changes made to it
    // later show up in the answers.
    services.add(output_format::id, [&script]() -> service_base* {
        return per_request_object<scripted_format>::create(script);
    });
}

}  // namespace vantory::testing
