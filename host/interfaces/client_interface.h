#pragma once
// The plug-in client protocol: the one export a component library offers, and the
// `client_interface` object it answers, through which the host reads the component's service
// list, hands over the module names and exchanges configuration.
//
// Binary contract (see kit/service.h): `client_interface` and `config_writer` are tables of
// operations in exactly this slot order from slot 0, without `release`/`add_ref`/`query` (they
// are not service objects), no virtual destructor, only fixed-width integers and pointers in
// signatures, thiscall on 32-bit Windows. The entry export has C linkage and the platform's
// default convention for plain functions (cdecl on 32-bit Windows).
#include <cstdint>

#include "vantory/host/interfaces/host_api.h"
#include "vantory/host/interfaces/service_factory.h"

namespace vantory {

// The host's sink for configuration records. Components call only this first slot.
class config_writer {
public:
    // Appends `length` bytes to the component's stored configuration.
    virtual void write(const void* data, uint32_t length) = 0;

protected:
    ~config_writer() = default;
};
static_assert(sizeof(config_writer) == sizeof(void*), "an interface is its table pointer only");

class client_interface {
public:
    // Answers the protocol version the component was written for (`client_version`).
    virtual int32_t get_client_version() = 0;
    // Answers the head of the component's service list; walk it with `get_next`.
    virtual service_factory* get_factory_list() = 0;
    // Writes the component's configuration records through `out`.
    virtual void write_configuration(config_writer& out) = 0;
    // Reads configuration records from the `size` bytes at `data`. Never fails: a short or
    // damaged blob ends the reading.
    virtual void read_configuration(const void* data, uint32_t size) = 0;
    virtual void notify() = 0;
    // Hands over the component's path and file name (UTF-8); the component copies both.
    virtual void set_module_path(const char* path, const char* file_name) = 0;
    virtual void set_init_flag(uint8_t flag) = 0;

protected:
    ~client_interface() = default;
};
static_assert(sizeof(client_interface) == sizeof(void*), "an interface is its table pointer only");

// The protocol version of this interface; a host refuses a component that answers another.
constexpr int32_t client_version = 35;

// The entry export: stores `host` and `value` and answers the component's client interface.
using entry_function = client_interface* (*)(host_api* host, uint32_t value);
// The entry export's name in the library's export table.
constexpr const char* entry_export_name = "ambrel_get_interface";

}  // namespace vantory
