#include "scan/TelitModule.h"

#include "mbusprotocol/Aes128.h"
#include "scan/AnalyzerCommands.h"
#include "scan/RadioModuleCommands.h"
#include "scan/TelitCommands.h"

namespace cardenor::scan {

namespace {

constexpr int kKeyAddressRegisters = 8;
constexpr int kKeyBytes = 16;

bool isOk(std::span<const std::uint8_t> answer) { return analyzer::answerIs(answer, radio::kTelitOk); }

}  // namespace

const WirelessModuleInfo& TelitModule::identity() const { return wirelessModuleInfo(WirelessModule::Telit); }

void TelitModule::step(WirelessSteps& steps) {
    if (steps.state() < sKeyFirst) {
        stepSetup(steps);
    } else {
        stepKey(steps);
    }
}

std::size_t TelitModule::nextSetupCommand(std::size_t from, int modeCode) const {
    std::size_t next = from + 1;
    if (radio::isNarrowBand(modeCode)) {
        while (next < radio::kTelitSetup.size() && radio::kTelitSetup[next].skippedInNarrowBand) ++next;
    }
    return next;
}

void TelitModule::stepSetup(WirelessSteps& steps) {
    const int s = steps.state();
    if (s == sReceiving) return;  // telegrams go to the telegram handler
    const auto command = static_cast<std::size_t>((s - sFirst) / 2);
    if (command >= radio::kTelitSetup.size()) return;
    const WirelessScanSettings& settings = steps.settings();
    if ((s - sFirst) % 2 == 0) {
        steps.setState(s + 1);
        if (command == radio::kTelitReturnToReceiving) steps.link().receiveAfterAnswer(kind());
        steps.sendText(
            radio::telitSetupText(radio::kTelitSetup[command], settings.wMBusMode, settings.wMBusRadioChannel),
            steps.commandTimeout());
        return;
    }
    const bool last = command == radio::kTelitReturnToReceiving;
    const int next = last ? sReceiving : sFirst + 2 * static_cast<int>(nextSetupCommand(command, settings.wMBusMode));
    if (last) {
        if (const auto answer = steps.link().answer(); answer && isOk(*answer)) {
            steps.link().setWirelessReceive(true, kind());
            steps.installing().reset();
        }
    }
    steps.expect(isOk, next);
}

void TelitModule::stepKey(WirelessSteps& steps) {
    const int s = steps.state();
    auto& installing = steps.installing();
    if (!installing) {
        steps.fail();  // cannot happen: the key states are entered only with a request
        return;
    }
    if (s == sKeyFirst) {
        steps.link().setWirelessReceive(false, kind());
        steps.setState(s + 1);
        steps.sendText(radio::kTelitEnterCommandMode, steps.commandTimeout());
        return;
    }
    if (s == sKeyFirst + 1) {
        steps.expect(isOk, sKeyFirst + 2);
        return;
    }
    if (s < sKeyByte) {
        const int reg = (s - sKeyFirst - 2) / 2;  // 0..7: registers 461..468
        if (s % 2 == 0) {
            steps.setState(s + 1);
            steps.sendText(radio::telitRegister(radio::kTelitKeyAddressFirst + reg,
                                                radio::telitAddressBytes(installing->meter)[reg]),
                           steps.commandTimeout());
        } else {
            if (reg == kKeyAddressRegisters - 1) Index_Key_Send = 0;
            steps.expect(isOk, s + 1);
        }
        return;
    }
    switch (s) {
        case sKeyByte:
            steps.setState(sKeyByteWait);
            steps.sendText(radio::telitRegister(radio::kTelitKeyFirst + Index_Key_Send,
                                                installing->key[static_cast<std::size_t>(Index_Key_Send)]),
                           steps.commandTimeout());
            return;
        case sKeyByteWait:
            if (const auto answer = steps.link().answer(); answer && isOk(*answer)) {
                Index_Key_Send += 1;
                steps.setState(Index_Key_Send < kKeyBytes ? sKeyByte : sKeyInstall);
                return;
            }
            steps.expect(isOk, sKeyByte);  // fails the run on a wrong answer or the time-out
            return;
        case sKeyInstall:
            steps.setState(sKeyInstallWait);
            steps.sendText(radio::telitRegister(radio::kTelitKeyInstall, radio::kTelitKeyInstallValue),
                           steps.commandTimeout());
            return;
        case sKeyInstallWait:
            if (const auto answer = steps.link().answer(); answer && isOk(*answer)) {
                Index_Key_Send = 0;
                Aes128::wipe(installing->key);
            }
            steps.expect(isOk, sFirst + 2 * static_cast<int>(radio::kTelitReturnToReceiving));
            return;
        default:
            return;
    }
}

}  // namespace cardenor::scan
