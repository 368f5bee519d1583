#pragma once

#include <cstdint>
#include <string>

namespace cardenor::scan {

// What a network generation from a scan did, for the window to show.
struct ScanNetworkResult {
    enum class Status {
        Written,         // the document was saved
        NothingToWrite,  // the scan found no meter: nothing was written
        Failed,          // nothing was written; `error` says why
    };

    Status status = Status::NothingToWrite;
    std::string error;

    int Nodes_Written = 0;
    int Variables_Written = 0;
    // Meters saved without any variable (no readable record, e.g. an encrypted wireless meter
    // without its key): the network has their node but reads nothing from them yet.
    int Nodes_Without_Variables = 0;
    // The register counter after the last meter: the first register a further generation may use.
    std::int64_t Next_Register = 0;
    // The lowest and the highest register the new nodes were given (a wide value counted to its
    // last register); both 0 when they were given none.
    std::int64_t First_Register = 0;
    std::int64_t Last_Register = 0;
    // The scan read more telegrams per meter than a node of the network can read (250): the
    // nodes were saved with the largest count.
    bool Cut_After_Limited = false;

    bool written() const { return status == Status::Written; }
};

}  // namespace cardenor::scan
