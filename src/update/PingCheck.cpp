#include "update/PingCheck.h"

#include <array>
#include <exception>

#include "update/IpAddress.h"

namespace cardenor {

PingCheck::Outcome PingCheck::run(EchoClient& client, const std::string& host, const Clock& now) {
    std::array<int, 4> parts{};
    if (!Valid_IP(host, parts)) return Outcome::Error;
    const std::string target = ipText(parts);
    try {
        const auto start = now();
        int replies = 0;
        int requests = 0;
        do {
            ++requests;
            if (client.echo(target, EchoClient::kPayload, EchoClient::kReplyTimeout) == EchoReply::WithData) ++replies;
        } while (replies < kRepliesNeeded && requests < kMaxRequests && now() - start <= kCheckTime);
        return replies >= kRepliesNeeded ? Outcome::Found : Outcome::NotFound;
    } catch (const std::exception&) {
        return Outcome::Error;
    }
}

int PingCheck::messageIndex(Outcome outcome) {
    switch (outcome) {
        case Outcome::Found:
            return 69;
        case Outcome::NotFound:
            return 70;
        case Outcome::Error:
            return 71;
    }
    return 71;
}

}  // namespace cardenor
