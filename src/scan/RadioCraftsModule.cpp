#include "scan/RadioCraftsModule.h"

#include "mbusprotocol/Aes128.h"

namespace cardenor::scan {

const WirelessModuleInfo& RadioCraftsModule::identity() const {
    return wirelessModuleInfo(WirelessModule::RadioCrafts);
}

bool RadioCraftsModule::placeKey(int& position) {
    if (position >= radio::kRcFirstPosition) return true;                        // the meter keeps its position
    if (Index_RadioCrafts_Position_Used > radio::kRcLastPosition) return false;  // the table is full
    position = Index_RadioCrafts_Position_Used++;
    return true;
}

void RadioCraftsModule::step(WirelessSteps& steps) {
    if (steps.state() < sKeyConfig) {
        stepSetup(steps);
    } else {
        stepKey(steps);
    }
}

void RadioCraftsModule::stepSetup(WirelessSteps& steps) {
    switch (steps.state()) {
        case sConfig:
            steps.setState(sConfigWait);
            steps.sendBytes({radio::kRcConfig}, steps.commandTimeout());
            return;
        case sConfigWait:
            steps.expect(radio::isPrompt, sReadMemory);
            return;
        case sReadMemory:
            steps.setState(sReadMemoryWait);
            steps.sendBytes({radio::kRcReadMemory}, steps.commandTimeout());
            return;
        case sReadMemoryWait:
            steps.expect(radio::isMemoryAnswer, sWriteMemory);
            return;
        case sWriteMemory:
            steps.setState(sWriteMemoryWait);
            steps.sendBytes({radio::kRcWriteMemory}, steps.commandTimeout());
            return;
        case sWriteMemoryWait:
            steps.expect(radio::isPrompt, sMemoryBlock);
            return;
        case sMemoryBlock: {
            steps.setState(sMemoryBlockWait);
            const auto memory = radio::radioCraftsMemory(steps.settings().wMBusMode);
            steps.sendBytes(memory, steps.blockTimeout());
            return;
        }
        case sMemoryBlockWait:
            steps.expectAnything(sEndMemory);
            return;
        case sEndMemory:
            steps.setState(sEndMemoryWait);
            steps.sendBytes({radio::kRcEndMemory}, steps.commandTimeout());
            return;
        case sEndMemoryWait:
            if (const auto answer = steps.link().answer(); answer && radio::isPrompt(*answer)) {
                Index_RadioCrafts_Erase_Position = 0;
            }
            steps.expect(radio::isPrompt, sClearNext);
            return;
        case sClearNext:
            if (Index_RadioCrafts_Erase_Position > radio::kRcLastClearedPosition - 1) {
                steps.setState(sExit);
                return;
            }
            steps.setState(sClearNextWait);
            steps.sendBytes({radio::kRcAddressTable}, steps.commandTimeout());
            return;
        case sClearNextWait:
            steps.expect(radio::isPrompt, sClearPosition);
            return;
        case sClearPosition:
            if (Index_RadioCrafts_Erase_Position > radio::kRcLastClearedPosition) {
                steps.setState(sExit);
                return;
            }
            Index_RadioCrafts_Erase_Position += 1;
            steps.setState(sClearIndex);
            return;
        case sClearIndex:
            steps.setState(sClearIndexWait);
            steps.sendBytes({static_cast<std::uint8_t>(Index_RadioCrafts_Erase_Position)}, steps.indexTimeout());
            return;
        case sClearIndexWait:
            steps.expectAnything(sClearEntry);
            return;
        case sClearEntry:
            steps.setState(sClearEntryWait);
            steps.sendBytes({0, 0, 0, 0, 0, 0, 0, 0}, steps.commandTimeout());
            return;
        case sClearEntryWait:
            steps.expect(radio::startsWithPrompt, sClearNext);
            return;
        case sExit:
            // Leaving the module's configuration needs no answer, and the module forwards
            // telegrams at once: reception is on before the command leaves.
            steps.link().setWirelessReceive(true, kind());
            steps.sendBytes({radio::kRcExit}, steps.commandTimeout());
            steps.setState(sStartReceiving);
            return;
        case sStartReceiving:
            steps.installing().reset();
            steps.link().setWirelessReceive(true, kind());
            steps.setState(sReceiving);
            return;
        default:
            return;  // receiving: telegrams go to the telegram handler
    }
}

void RadioCraftsModule::stepKey(WirelessSteps& steps) {
    auto& installing = steps.installing();
    if (!installing) {
        steps.fail();  // cannot happen: the key states are entered only with a request
        return;
    }
    const int index = steps.indexTimeout();
    const int command = steps.commandTimeout();
    const auto position = static_cast<std::uint8_t>(installing->position);
    switch (steps.state()) {
        case sKeyConfig:
            steps.link().setWirelessReceive(false, kind());
            steps.setState(sKeyConfig + 1);
            steps.sendBytes({radio::kRcConfig}, command);
            return;
        case sKeyConfig + 1:
            steps.expect(radio::isPrompt, sKeyConfig + 2);
            return;
        case sKeyConfig + 2:
            steps.setState(sKeyConfig + 3);
            steps.sendBytes({radio::kRcAddressTable}, command);
            return;
        case sKeyConfig + 3:
            steps.expect(radio::isPrompt, sKeyConfig + 4);
            return;
        case sKeyConfig + 4:
            steps.setState(sKeyConfig + 5);
            steps.sendBytes({position}, index);
            return;
        case sKeyConfig + 5:
            steps.expectAnything(sKeyConfig + 6);
            return;
        case sKeyConfig + 6: {
            steps.setState(sKeyConfig + 7);
            const auto entry = radio::radioCraftsAddressBytes(installing->meter);
            steps.sendBytes(entry, command);
            return;
        }
        case sKeyConfig + 7:
            steps.expect(radio::startsWithPrompt, sKeyConfig + 8);
            return;
        case sKeyConfig + 8:
            steps.setState(sKeyConfig + 9);
            steps.sendBytes({radio::kRcKeyTable}, command);
            return;
        case sKeyConfig + 9:
            steps.expect(radio::isPrompt, sKeyConfig + 10);
            return;
        case sKeyConfig + 10:
            steps.setState(sKeyConfig + 11);
            steps.sendBytes({position}, index);
            return;
        case sKeyConfig + 11:
            steps.expectAnything(sKeyConfig + 12);
            return;
        case sKeyConfig + 12:
            steps.setState(sKeyConfig + 13);
            steps.sendBytes(installing->key, command);
            steps.link().Req_Array().assign(steps.link().Req_Array().size(),
                                            0);  // the key does not stay in the request buffer
            Aes128::wipe(installing->key);
            return;
        case sKeyConfig + 13:
            steps.expect(radio::startsWithPrompt, sKeyConfig + 14);
            return;
        case sKeyConfig + 14:
            steps.setState(sKeyConfig + 15);
            steps.sendBytes({radio::kRcActivate}, command);
            return;
        case sKeyConfig + 15:
            steps.expect(radio::isPrompt, sKeyConfig + 16);
            return;
        case sKeyConfig + 16:
            steps.setState(sKeyConfig + 17);
            steps.sendBytes({position}, index);
            return;
        case sKeyConfig + 17:
            steps.expectAnything(sKeyConfig + 18);
            return;
        case sKeyConfig + 18:
            steps.setState(sKeyLast);
            steps.sendBytes(radio::kRcActivateEntry, command);
            return;
        case sKeyLast:
            steps.expect(radio::isPrompt, sExit);
            return;
        default:
            return;
    }
}

}  // namespace cardenor::scan
