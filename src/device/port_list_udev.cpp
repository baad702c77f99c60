/*
 * Lists serial ports through libudev. It scans the tty subsystem and keeps the devices that have a
 * device node and look like real hardware. It returns their kernel names in natural order without
 * duplicates. Each udev handle sits in a unique_ptr with UdevDeleter, so its reference is dropped
 * on every return path. If udev cannot be set up or scanned, the result is an empty list rather
 * than an error.
 */
#include <libudev.h>

#include <memory>
#include <string_view>

#include "device/port_list.h"

namespace corvane::device {

namespace {

// One overload per handle type, so a single deleter type serves every UdevPtr.
struct UdevDeleter {
    void operator()(udev* handle) const { udev_unref(handle); }
    void operator()(udev_enumerate* handle) const { udev_enumerate_unref(handle); }
    void operator()(udev_device* handle) const { udev_device_unref(handle); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// udev getters return null for absent values. Mapping null to an empty view lets the comparisons
// below skip null checks.
std::string_view orEmpty(const char* text) {
    return text == nullptr ? std::string_view() : std::string_view(text);
}

// Virtual terminals, pseudo-terminals and the like have no parent device. The 8250 driver
// registers every legacy UART slot whether a chip answers there or not; an absent one reports
// its type as 0 (unknown).
bool isHardwarePort(udev_device* tty) {
    udev_device* parent = udev_device_get_parent(tty);
    if (parent == nullptr) {
        return false;
    }
    if (orEmpty(udev_device_get_driver(parent)) == "serial8250") {
        // A missing type attribute reads as empty and so counts as a present chip.
        return orEmpty(udev_device_get_sysattr_value(tty, "type")) != "0";
    }
    return true;
}

}  // namespace

std::vector<std::string> listSerialPorts() {
    std::vector<std::string> names;
    const UdevPtr<udev> context(udev_new());
    if (!context) {
        return names;
    }
    const UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumeration.get()) < 0) {
        return names;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        const UdevPtr<udev_device> tty(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // Entries that cannot be opened, have no /dev node, or fail the hardware test are skipped.
        if (!tty || udev_device_get_devnode(tty.get()) == nullptr || !isHardwarePort(tty.get())) {
            continue;
        }
        names.emplace_back(orEmpty(udev_device_get_sysname(tty.get())));
    }
    // Gives natural order, such as ttyS2 before ttyS10, and drops repeated names.
    sortUniquePortNames(names);
    return names;
}

}  // namespace corvane::device
