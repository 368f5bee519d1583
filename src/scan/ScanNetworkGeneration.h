#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mbusprotocol/TSlave_MBus.h"
#include "scan/ScanNetworkResult.h"
#include "scan/TSaveConfXML.h"
#include "scan/TSlave_wMBus.h"

namespace cardenor::scan {

// Writes the project's network (DataIn.File_Name) from the meters of a wired scan, or of a
// wireless reception, as the scan window's "Save Conf." and "Save Node Add. Conf." do: a new
// document, or (DataIn.Append = 1) the current one with the new nodes added after its own.
// Check_BCD marks BCD records for conversion to integers. DeviceType is the model whose
// version the document names.
//
// An empty list writes nothing (NothingToWrite). Any failure (a current document that cannot
// be read for adding to it, registers past the network's range, a file that cannot be
// written) writes nothing and says why; the file on disk is then the one that was there.
// Nothing is thrown.
ScanNetworkResult Save_XML_Conf_Wired(const TSaveConfXML& DataIn, bool Check_BCD,
                                      const std::vector<TSlave_MBus>& SlaveList, int DeviceType);
ScanNetworkResult Save_XML_Conf_Wireless(const TSaveConfXML& DataIn, bool Check_BCD,
                                         const std::vector<TSlave_wMBus>& WirelessSlaveList, int DeviceType);

// The same generations over documents in memory: `current` is the current document's bytes
// (used when DataIn.Append is 1); on success `text` receives the document to save.
ScanNetworkResult wiredNetworkText(const TSaveConfXML& DataIn, bool Check_BCD,
                                   const std::vector<TSlave_MBus>& SlaveList, int DeviceType, std::string_view current,
                                   std::string& text);
ScanNetworkResult wirelessNetworkText(const TSaveConfXML& DataIn, bool Check_BCD,
                                      const std::vector<TSlave_wMBus>& WirelessSlaveList, int DeviceType,
                                      std::string_view current, std::string& text);

}  // namespace cardenor::scan
