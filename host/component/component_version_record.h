#pragma once
// The component's version record: its name, version and about text (host/component_version.h)
// and the module file name the host handed over.
#include "host/interfaces/version_record.h"

namespace vantory {

// Lives as the single object of its factory, which supplies `release` and `add_ref`.
class component_version_record : public version_record {
public:
    // Answers null for every class id.
    service_base* query(const class_id& id) override;
    // The component's file name as the host handed it over; empty until then.
    void get_module_file_name(string_buffer& out) override;
    void get_name(string_buffer& out) override;
    void get_version(string_buffer& out) override;
    void get_about(string_buffer& out) override;

protected:
    ~component_version_record() = default;
};

}  // namespace vantory
