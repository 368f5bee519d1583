#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "update/EchoClient.h"

namespace cardenor {

// The connection check before an Ethernet update: echo requests to the converter until it has
// answered twice with data, for at most 10 s. Each request waits for its own reply (400 ms).
class PingCheck {
public:
    enum class Outcome { Found, NotFound, Error };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kRepliesNeeded = 2;
    static constexpr std::chrono::milliseconds kCheckTime{10000};
    // As many requests as fit into the check time when each waits out its time-out; the bound
    // also holds when replies fail fast.
    static constexpr int kMaxRequests = static_cast<int>(kCheckTime / EchoClient::kReplyTimeout);

    // host: the address fields joined with "."; a text that is not an IPv4 address is an error,
    // and so is a request the client cannot send.
    static Outcome run(EchoClient& client, const std::string& host, const Clock& now = std::chrono::steady_clock::now);

    // The message shown for an outcome: 69 "Device Found!", 70 "Device Not Found!",
    // 71 "Error!!! Check the Ip Address".
    static int messageIndex(Outcome outcome);
};

}  // namespace cardenor
