/*
 * Runs PingCheck::run against ScriptedEcho, a fake EchoClient that answers from a fixed script and
 * drives the fake clock that run is given. Each request moves the clock on by a fixed step, so the
 * time bound can be tested without waiting. The cases show the rules run keeps: two replies with
 * data mean Found, at most 25 requests are sent, the check ends after 10 s, and a bad address or a
 * throwing client gives Error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "update/PingCheck.h"

using cardenor::EchoClient;
using cardenor::EchoReply;
using cardenor::PingCheck;
using namespace std::chrono_literals;

namespace {

// Answers from a script (then always `rest`), and moves a simulated clock on by `step` per request.
class ScriptedEcho : public EchoClient {
public:
    // Once the script is used up, every further request returns rest.
    ScriptedEcho(std::deque<EchoReply> script, EchoReply rest, std::chrono::milliseconds step)
        : m_script(std::move(script)), m_rest(rest), m_step(step) {}

    EchoReply echo(const std::string& ipv4, std::string_view payload, std::chrono::milliseconds timeout) override {
        hosts.push_back(ipv4);
        payloads.emplace_back(payload);
        timeouts.push_back(timeout);
        // The clock moves before the reply is returned, so after the k-th request run sees k steps
        // elapsed.
        m_now += m_step;
        // throwOnRequest names a 1-based request number to throw on; 0 never throws.
        if (throwOnRequest && static_cast<int>(hosts.size()) == throwOnRequest) throw std::runtime_error("unreachable");
        if (m_script.empty()) return m_rest;
        const auto reply = m_script.front();
        m_script.pop_front();
        return reply;
    }
    PingCheck::Clock clock() {
        // The lambda captures this, so the clock must not outlive the client; it reads m_now as it
        // stands at each call.
        return [this] { return std::chrono::steady_clock::time_point(m_now); };
    }

    std::vector<std::string> hosts;
    std::vector<std::string> payloads;
    std::vector<std::chrono::milliseconds> timeouts;
    int throwOnRequest = 0;

private:
    std::deque<EchoReply> m_script;
    EchoReply m_rest;
    std::chrono::milliseconds m_step;
    // The clock starts at a nonzero time, so run has to measure elapsed time from its own start
    // rather than from zero.
    std::chrono::milliseconds m_now{123456};
};

constexpr auto D = EchoReply::WithData;
constexpr auto E = EchoReply::WithoutData;
constexpr auto N = EchoReply::None;

}  // namespace

TEST(PingCheck, OutcomeFromTheReplies) {
    struct Case {
        const char* name;
        std::deque<EchoReply> script;
        EchoReply rest;
        std::chrono::milliseconds step;
        PingCheck::Outcome outcome;
        std::size_t requests;
    };
    const Case cases[] = {
        {"answers at once", {D, D}, N, 1ms, PingCheck::Outcome::Found, 2},
        {"lost replies in between", {N, D, N, N, D}, N, 400ms, PingCheck::Outcome::Found, 5},
        {"empty replies do not count", {E, D, E, D}, E, 400ms, PingCheck::Outcome::Found, 4},
        {"only empty replies", {}, E, 400ms, PingCheck::Outcome::NotFound, 25},
        {"silent device: every request waits out its time-out", {}, N, 400ms, PingCheck::Outcome::NotFound, 25},
        {"one reply is not enough", {D}, N, 400ms, PingCheck::Outcome::NotFound, 25},
        // Replies that take longer than planned: the 10 s bound ends the check first
        // (after 10 s have passed, 11 requests at 1 s each).
        {"slow requests stop at 10 s", {}, N, 1000ms, PingCheck::Outcome::NotFound, 11},
        {"second reply just inside 10 s", {D, N, N, N, N, N, N, N, N, N, D}, N, 1000ms, PingCheck::Outcome::Found, 11},
        {"second reply too late", {D, N, N, N, N, N, N, N, N, N, N, D}, N, 1000ms, PingCheck::Outcome::NotFound, 11},
        // A client that fails fast is still bounded by the number of requests.
        {"instant failures are bounded", {}, N, 0ms, PingCheck::Outcome::NotFound, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedEcho client(c.script, c.rest, c.step);
        EXPECT_EQ(PingCheck::run(client, "192.168.2.205", client.clock()), c.outcome);
        EXPECT_EQ(client.hosts.size(), c.requests);
    }
}

TEST(PingCheck, SendsThePayloadWithTheReplyTimeoutToTheDottedAddress) {
    ScriptedEcho client({D, D}, N, 1ms);
    ASSERT_EQ(PingCheck::run(client, " 010.0.0.$1 ", client.clock()), PingCheck::Outcome::Found);
    ASSERT_EQ(client.hosts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(client.hosts[i], "10.0.0.1");
        EXPECT_EQ(client.payloads[i], "abcdefghijklmnopqrstuvwa");
        // Every request uses the fixed 400 ms reply timeout, which matches the 400 ms steps in the
        // outcome cases.
        EXPECT_EQ(client.timeouts[i], 400ms);
    }
}

TEST(PingCheck, ErrorsBeforeOrDuringTheCheck) {
    for (const char* host : {"192.168.2.300", "192.168.2", "...", "host.example"}) {
        ScriptedEcho client({}, D, 1ms);
        EXPECT_EQ(PingCheck::run(client, host, client.clock()), PingCheck::Outcome::Error) << host;
        // Invalid text is rejected before any request is sent.
        EXPECT_TRUE(client.hosts.empty()) << "nothing is sent to " << host;
    }
    // An exception on the second request still gives Error, even though the first request was
    // already answered with data.
    for (int failing : {1, 2}) {
        ScriptedEcho client({D, D}, D, 1ms);
        client.throwOnRequest = failing;
        EXPECT_EQ(PingCheck::run(client, "10.0.0.1", client.clock()), PingCheck::Outcome::Error) << failing;
    }
}

TEST(PingCheck, MessagePerOutcome) {
    // Each outcome maps to its own message index.
    EXPECT_EQ(PingCheck::messageIndex(PingCheck::Outcome::Found), 69);
    EXPECT_EQ(PingCheck::messageIndex(PingCheck::Outcome::NotFound), 70);
    EXPECT_EQ(PingCheck::messageIndex(PingCheck::Outcome::Error), 71);
}
