#include "params/ParGenChecks.h"

#include <array>
#include <cstdint>
#include <vector>

#include "base/DeviceCapabilities.h"
#include "common/NumberText.h"
#include "common/ParGenElements.h"
#include "i18n/MessageTable.h"

namespace cardenor {

namespace {

bool inRange(const std::string& text, std::int32_t lo, std::int32_t hi) {
    const auto value = parseInt32(text);
    return value && *value >= lo && *value <= hi;
}

// The checks of one type in order, each with the element it guards and its outcome.
class Checker {
public:
    // The text must be a number within [lo, hi].
    void range(const char* element, const std::string& text, std::int32_t lo, std::int32_t hi, int index) {
        m_checks.push_back({element, text, index, inRange(text, lo, hi)});
    }
    void require(const char* element, const std::string& text, bool ok, int index) {
        m_checks.push_back({element, text, index, ok});
    }
    // The four octets of an address, messages firstIndex .. firstIndex + 3.
    void octets(const std::array<const char*, 4>& elements, const std::array<const std::string*, 4>& texts,
                int firstIndex) {
        for (std::size_t i = 0; i < 4; ++i) range(elements[i], *texts[i], 0, 255, firstIndex + static_cast<int>(i));
    }
    // Address, mask and (only with GATEWAY ticked) gateway, from the message of IP octet 1.
    void addresses(const ParGenFields& f, int firstIndex) {
        octets(pargen::kIpAddress, {&f.IP_1, &f.IP_2, &f.IP_3, &f.IP_4}, firstIndex);
        octets(pargen::kSubnetMask, {&f.SM_1, &f.SM_2, &f.SM_3, &f.SM_4}, firstIndex + 4);
        if (f.Gat_Enable) octets(pargen::kGateway, {&f.GA_1, &f.GA_2, &f.GA_3, &f.GA_4}, firstIndex + 8);
    }

    std::vector<ParGenValueCheck> take() { return std::move(m_checks); }

private:
    std::vector<ParGenValueCheck> m_checks;
};

constexpr int kMsgPort = 122;
constexpr int kMsgConnTimeOut = 123;
constexpr int kMsgDelay = 124;
constexpr int kMsgNodeState = 125;
constexpr int kMsgModId = 285;
constexpr int kMsgTwoStopBits = 351;
constexpr int kMsgExtTimeOut = 394;

bool portValid(const std::string& text) { return inRange(text, 1, 65535) && *parseInt32(text) != 10000; }

// "2 Stop Bits" only with parity "NONE".
bool stopBitsValid(const ParGenFields& f) { return !(f.Mod_StopBit == 1 && f.Mod_Par != 0); }

}  // namespace

std::vector<ParGenValueCheck> parGenValueChecks(const ParGenFields& f, int deviceType) {
    Checker c;
    const bool wiredPresent = f.Sel_Dev_MBus_Present == 1;
    const std::string stopBits = std::to_string(f.Mod_StopBit);
    switch (deviceType) {
        case 1:
        case 1001:
            c.addresses(f, 110);  // also while DHCP is ticked
            c.require(pargen::TCP_Port, f.TCP_Port, portValid(f.TCP_Port), kMsgPort);
            if (f.Sel_Dev == 1) c.range(pargen::TCP_Conn_TimeOut, f.TCP_Conn_TimeOut, 2, 1440, kMsgConnTimeOut);
            c.range(pargen::Meter_Req_Delay, f.Meter_Req_Delay, 0, 864000, kMsgDelay);
            c.range(pargen::Node_State, f.Node_State, 0, 255, kMsgNodeState);
            c.range(pargen::Meter_Extention_TimeOut, f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            c.range(pargen::Meter_Req_Delay, f.Meter_Req_Delay, 0, 65535, kMsgDelay);
            c.require(pargen::Mod_StopBit, stopBits, stopBitsValid(f), kMsgTwoStopBits);
            c.range(pargen::Meter_Extention_TimeOut, f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            if (deviceCapabilities(deviceType).ethernetByVariant && f.Sel_Dev == 1) c.addresses(f, 355);
            break;
        case 6:
            c.range(pargen::Mod_Id, f.Mod_Id, 1, 247, kMsgModId);
            c.require(pargen::Mod_StopBit, stopBits, stopBitsValid(f), kMsgTwoStopBits);
            if (wiredPresent) c.range(pargen::Meter_Req_Delay, f.Meter_Req_Delay, 0, 65535, kMsgDelay);
            c.range(pargen::Node_State, f.Node_State, 0, 255, kMsgNodeState);
            c.range(pargen::Meter_Extention_TimeOut, f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            c.addresses(f, 286);
            break;
        case 7:
        case 1007:
            c.addresses(f, 110);
            c.require(pargen::TCP_Port, f.TCP_Port, portValid(f.TCP_Port), kMsgPort);
            c.range(pargen::TCP_Conn_TimeOut, f.TCP_Conn_TimeOut, 2, 1440, kMsgConnTimeOut);
            if (wiredPresent) c.range(pargen::Meter_Req_Delay, f.Meter_Req_Delay, 0, 65535, kMsgDelay);
            c.range(pargen::Node_State, f.Node_State, 0, 255, kMsgNodeState);
            c.range(pargen::Meter_Extention_TimeOut, f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            break;
        default:
            break;
    }
    return c.take();
}

std::optional<ParGenCheckFailure> Controllo_Dati(const ParGenFields& f, int deviceType, const MessageTable& messages) {
    for (const auto& check : parGenValueChecks(f, deviceType))
        if (!check.passed) return ParGenCheckFailure{check.index, messages[check.index]};
    return std::nullopt;
}

}  // namespace cardenor
