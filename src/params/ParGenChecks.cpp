#include "params/ParGenChecks.h"

#include <array>
#include <cstdint>

#include "common/NumberText.h"
#include "i18n/MessageTable.h"

namespace cardenor {

namespace {

bool inRange(const std::string& text, std::int32_t lo, std::int32_t hi) {
    const auto value = parseInt32(text);
    return value && *value >= lo && *value <= hi;
}

// The checks of one type in order; each pushes its failure into `first` once.
class Checker {
public:
    Checker(const MessageTable& messages) : m_messages(messages) {}

    // Fails with `index` unless the text is a number within [lo, hi].
    void range(const std::string& text, std::int32_t lo, std::int32_t hi, int index) {
        if (!m_failure && !inRange(text, lo, hi)) fail(index);
    }
    void require(bool ok, int index) {
        if (!m_failure && !ok) fail(index);
    }
    // The four octets of an address, messages firstIndex .. firstIndex + 3.
    void octets(const std::array<const std::string*, 4>& texts, int firstIndex) {
        for (int i = 0; i < 4; ++i) range(*texts[static_cast<std::size_t>(i)], 0, 255, firstIndex + i);
    }
    // Address, mask and (only with GATEWAY ticked) gateway, from the message of IP octet 1.
    void addresses(const ParGenFields& f, int firstIndex) {
        octets({&f.IP_1, &f.IP_2, &f.IP_3, &f.IP_4}, firstIndex);
        octets({&f.SM_1, &f.SM_2, &f.SM_3, &f.SM_4}, firstIndex + 4);
        if (f.Gat_Enable) octets({&f.GA_1, &f.GA_2, &f.GA_3, &f.GA_4}, firstIndex + 8);
    }

    std::optional<ParGenCheckFailure> result() const { return m_failure; }

private:
    void fail(int index) { m_failure = ParGenCheckFailure{index, m_messages[index]}; }

    const MessageTable& m_messages;
    std::optional<ParGenCheckFailure> m_failure;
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

std::optional<ParGenCheckFailure> Controllo_Dati(const ParGenFields& f, int deviceType, const MessageTable& messages) {
    Checker c(messages);
    const bool wiredPresent = f.Sel_Dev_MBus_Present == 1;
    switch (deviceType) {
        case 1:
        case 1001:
            c.addresses(f, 110);  // also while DHCP is ticked
            c.require(portValid(f.TCP_Port), kMsgPort);
            if (f.Sel_Dev == 1) c.range(f.TCP_Conn_TimeOut, 2, 1440, kMsgConnTimeOut);
            c.range(f.Meter_Req_Delay, 0, 864000, kMsgDelay);
            c.range(f.Node_State, 0, 255, kMsgNodeState);
            c.range(f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            c.range(f.Meter_Req_Delay, 0, 65535, kMsgDelay);
            c.require(stopBitsValid(f), kMsgTwoStopBits);
            c.range(f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            if ((deviceType == 2 || deviceType == 3) && f.Sel_Dev == 1) c.addresses(f, 355);
            break;
        case 6:
            c.range(f.Mod_Id, 1, 247, kMsgModId);
            c.require(stopBitsValid(f), kMsgTwoStopBits);
            if (wiredPresent) c.range(f.Meter_Req_Delay, 0, 65535, kMsgDelay);
            c.range(f.Node_State, 0, 255, kMsgNodeState);
            c.range(f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            c.addresses(f, 286);
            break;
        case 7:
        case 1007:
            c.addresses(f, 110);
            c.require(portValid(f.TCP_Port), kMsgPort);
            c.range(f.TCP_Conn_TimeOut, 2, 1440, kMsgConnTimeOut);
            if (wiredPresent) c.range(f.Meter_Req_Delay, 0, 65535, kMsgDelay);
            c.range(f.Node_State, 0, 255, kMsgNodeState);
            c.range(f.Meter_Extention_TimeOut, 0, 5000, kMsgExtTimeOut);
            break;
        default:
            break;
    }
    return c.result();
}

}  // namespace cardenor
