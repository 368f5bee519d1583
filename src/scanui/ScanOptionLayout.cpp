#include "scanui/ScanOptionLayout.h"

namespace cardenor::scanui {

std::vector<ScanOptionRow> scanOptionRows(int formType, bool wirelessMethod, bool serialHardware) {
    using R = ScanOptionRow;
    const bool wireless = formType == 1 && wirelessMethod;
    std::vector<R> rows;
    if (formType == 1) rows.push_back(R::ScanMethod);
    if (!wireless) rows.push_back(R::ScanBy);
    rows.push_back(R::HardwareType);
    rows.push_back(R::IpAddress);
    if (serialHardware) rows.push_back(R::ComPort);
    if (wireless) {
        rows.insert(rows.end(), {R::Port, R::ParametersHeading, R::Mode, R::RadioChannel, R::OptionsHeading});
    } else {
        rows.insert(rows.end(), {R::ParametersHeading, R::Baudrate, R::Parity, R::OptionsHeading, R::AppReset,
                                 R::SndNke, R::CutAfter, R::FixCField});
    }
    rows.insert(rows.end(), {R::CheckBcd, R::RemoteScan});
    return rows;
}

int scanWindowHeight(int formType) { return formType == 1 ? 571 : 523; }

}  // namespace cardenor::scanui
