#include "scanui/ScanSaveFlow.h"

#include <QDialog>
#include <QWidget>
#include <algorithm>

#include "params/WiredPort.h"
#include "scan/ScanSavePlan.h"
#include "scanui/ScanEntries.h"
#include "scanui/ScanRowTexts.h"
#include "scanui/ScanSaveTexts.h"
#include "scanui/TFModbusStartAdd_SD.h"
#include "scanui/TFScanModbusStart.h"
#include "ui/MessageBox.h"
#include "ui/UiText.h"

namespace cardenor::ui {

namespace {

constexpr int kAddToFile = 437;
constexpr int kSaved = 430;
constexpr int kNothingAdded = 726;
constexpr int kSwitchPortOn = 740;
constexpr int kPortNotChanged = 741;

// Scan device codes of the models that ask for start registers in dialogs; the other model's
// save goes on as if they were confirmed with what they offer.
bool showsStartDialogs(int scanDeviceCode) {
    return scanDeviceCode == 0 || scanDeviceCode == 1 || scanDeviceCode == 9 || scanDeviceCode == 13 ||
           scanDeviceCode == 14;
}

// What differs between wired and wireless meters.
std::vector<scan::MeterInNetwork> inNetwork(const std::vector<scan::TSlave_MBus>& meters, int nodeIdType,
                                            const std::vector<TNodo>& nodes, int deviceType) {
    return scan::wiredMetersInNetwork(meters, nodeIdType, nodes, deviceType);
}
std::vector<scan::MeterInNetwork> inNetwork(const std::vector<scan::TSlave_wMBus>& meters, int,
                                            const std::vector<TNodo>& nodes, int deviceType) {
    return scan::wirelessMetersInNetwork(meters, nodes, deviceType);
}
std::string label(const scan::TSlave_MBus& meter) { return scanui::wiredNodeLabel(meter); }
std::string label(const scan::TSlave_wMBus& meter) { return scanui::wirelessNodeLabel(meter); }
scan::PlannedSave plan(const scan::TSaveConfXML& data, bool checkBcd, const std::vector<scan::TSlave_MBus>& meters,
                       int deviceType, const scan::CurrentNetwork& current) {
    return scan::planWiredSave(data, checkBcd, meters, deviceType, current);
}
scan::PlannedSave plan(const scan::TSaveConfXML& data, bool checkBcd, const std::vector<scan::TSlave_wMBus>& meters,
                       int deviceType, const scan::CurrentNetwork& current) {
    return scan::planWirelessSave(data, checkBcd, meters, deviceType, current);
}
scanui::ScanSaveResult engineSave(const scanui::ScanEngineCalls& engine, const scan::TSaveConfXML& data, bool checkBcd,
                                  const std::vector<scan::TSlave_MBus>& meters) {
    return engine.saveWired ? engine.saveWired(data, checkBcd, meters) : scanui::ScanSaveResult{};
}
scanui::ScanSaveResult engineSave(const scanui::ScanEngineCalls& engine, const scan::TSaveConfXML& data, bool checkBcd,
                                  const std::vector<scan::TSlave_wMBus>& meters) {
    return engine.saveWireless ? engine.saveWireless(data, checkBcd, meters) : scanui::ScanSaveResult{};
}
bool readsWiredMeters(const std::vector<scan::TSlave_MBus>& meters) {
    return std::any_of(meters.begin(), meters.end(), [](const auto& m) { return m.Enable; });
}
bool readsWiredMeters(const std::vector<scan::TSlave_wMBus>&) { return false; }

// Why a planned save cannot be made with these starts; empty when it can.
std::string planRefusal(const MessageTable& m, const scan::PlannedSave& planned, int start, int firstFree,
                        bool perNode) {
    if (planned.result.status == scan::ScanNetworkResult::Status::Failed) return planned.result.error;
    if (planned.conflicts.empty()) return {};
    return perNode ? scanui::rowConflictText(m, planned) : scanui::startConflictText(m, start, planned, firstFree);
}

}  // namespace

ScanSaveFlow::ScanSaveFlow(AppState& state, const scanui::ScanEngineCalls& engine, QWidget* window)
    : m_state(state),
      m_engine(engine),
      m_window(window),
      m_startDialog(new TFScanModbusStart(state, window)),
      m_nodeDialog(new TFModbusStartAdd_SD(state, window)) {}

void ScanSaveFlow::Set_Lang() {
    m_startDialog->Set_Lang();
    m_nodeDialog->Set_Lang();
}

void ScanSaveFlow::saveWired(int type, const scan::TSaveConfXML& options, bool checkBcd,
                             const std::vector<scan::TSlave_MBus>& meters) {
    save(type, options, checkBcd, meters);
}

void ScanSaveFlow::saveWireless(int type, const scan::TSaveConfXML& options, bool checkBcd,
                                const std::vector<scan::TSlave_wMBus>& meters) {
    save(type, options, checkBcd, meters);
}

template <typename Meter>
void ScanSaveFlow::save(int type, scan::TSaveConfXML data, bool checkBcd, std::vector<Meter> meters) {
    m_written = false;
    const auto& m = m_state.Messages;
    const int deviceType = m_state.DeviceType;
    const bool dialogs = showsStartDialogs(data.XML_Code_Dev);
    const auto current = scan::readCurrentNetwork(data.File_Name, deviceType);

    // Add to the network, or replace it: the replacement is confirmed with what it loses.
    bool append = false;
    if (current.exists) {
        const auto answer = MessageBox::askYesNoCancel(m_window, msg(m_state, kAddToFile));
        if (answer == MsgAnswer::Cancel) return;
        append = answer == MsgAnswer::Yes;
        if (append && !current.read.ok()) {
            MessageBox::error(m_window, qs(scanui::unreadableAppendText(m, current.read.error)));
            return;
        }
        if (!append && !current.read.ok() &&
            !MessageBox::askWarning(m_window, qs(scanui::unreadableReplaceQuestion(m, current.read.error))))
            return;
        if (!append && current.read.ok() && current.nodes() > 0 &&
            !MessageBox::askWarning(m_window,
                                    qs(scanui::replaceQuestion(m, scan::countNodes(current.read.nodes, deviceType)))))
            return;
    }

    // Meters the network already holds are added again only when the user says so.
    if (append) {
        const auto found = inNetwork(meters, data.Node_ID_Type, current.read.nodes, deviceType);
        if (!found.empty()) {
            std::vector<std::string> labels;
            for (const auto& meter : meters) labels.push_back(label(meter));
            QStringList choices;
            for (const auto& c : scanui::metersInNetworkChoices(m)) choices << qs(c);
            const auto answer = MessageBox::askThreeWay(
                m_window, qs(scanui::metersInNetworkQuestion(m, labels, found, current.read.nodes)), choices);
            if (answer == MsgAnswer::Cancel) return;
            if (answer == MsgAnswer::Yes) {
                meters = scan::withoutMeters(meters, found);
                if (meters.empty()) {
                    MessageBox::show(m_window, MsgKind::Information, msg(m_state, kNothingAdded));
                    return;
                }
            }
        }
    }

    data.Append = append ? 1 : 0;
    data.Mod_Start = 1;
    data.StartModnode = type == 1 ? 1 : 0;
    data.SMN_Array.clear();
    const int firstFree = append ? scan::firstFreeRegister(current.read.nodes, deviceType) : 1;

    if (type == 1) {
        std::vector<std::string> labels;
        for (const auto& meter : meters) labels.push_back(label(meter));
        auto presets = [data, checkBcd, meters, deviceType, firstFree](bool nodeState, bool identNumber) {
            auto d = data;
            d.En_NodeState = nodeState;
            d.En_IdeNum = identNumber;
            return scan::followingNodeStarts(d, checkBcd, meters, deviceType, firstFree);
        };
        auto check = [&messages = m_state.Messages, data, checkBcd, meters, deviceType, current](
                         const std::vector<int>& starts, bool nodeState, bool identNumber) {
            auto d = data;
            d.SMN_Array = starts;
            d.En_NodeState = nodeState;
            d.En_IdeNum = identNumber;
            return planRefusal(messages, plan(d, checkBcd, meters, deviceType, current), 0, 0, true);
        };
        m_nodeDialog->fill(labels, presets, check);
        if (dialogs && m_nodeDialog->exec() != QDialog::Accepted) return;
        for (const auto& cell : m_nodeDialog->startCells()) data.SMN_Array.push_back(scanui::nodeStartValue(cell));
        data.En_NodeState = m_nodeDialog->En_NodeState();
        data.En_IdeNum = m_nodeDialog->En_IdeNum();
    } else if (append) {
        data.Mod_Start = firstFree;
        if (dialogs) {
            m_startDialog->prepare(firstFree, [&messages = m_state.Messages, data, checkBcd, meters, deviceType,
                                               current, firstFree](int start) {
                auto d = data;
                d.Mod_Start = start;
                return planRefusal(messages, plan(d, checkBcd, meters, deviceType, current), start, firstFree, false);
            });
            if (m_startDialog->exec() != QDialog::Accepted) return;
            data.Mod_Start = m_startDialog->StartModAdd();
        }
    }

    // The dialogs have checked their starts; without them the plan is checked here.
    const auto refusal =
        planRefusal(m, plan(data, checkBcd, meters, deviceType, current), data.Mod_Start, firstFree, type == 1);
    if (!refusal.empty()) {
        MessageBox::error(m_window, qs(refusal));
        return;
    }
    afterSave(engineSave(m_engine, data, checkBcd, meters), data, readsWiredMeters(meters));
}

void ScanSaveFlow::afterSave(const scanui::ScanSaveResult& saved, const scan::TSaveConfXML& data,
                             bool wiredMetersRead) {
    if (!saved.error.empty()) {
        MessageBox::error(m_window, qs(saved.error));
        return;
    }
    if (!saved.saved) return;
    m_written = true;
    const auto& m = m_state.Messages;
    // What was written, then what the network leaves out, each on its own line.
    QString text = msg(m_state, kSaved) + QLatin1Char('\n') + qs(scanui::savedSummary(m, saved, data.File_Name));
    if (!saved.notice.empty()) text += QLatin1Char('\n') + qs(saved.notice);

    const auto port =
        wiredMetersRead ? wiredPortState(m_state.DeviceType, m_state.File_ParGen) : WiredPortState::Present;
    if (port == WiredPortState::Present) {
        MessageBox::show(m_window, MsgKind::Information, text);
        return;
    }
    text +=
        QStringLiteral("\n\n") + qs(scanui::wiredPortNotice(m, port)) + QLatin1Char('\n') + msg(m_state, kSwitchPortOn);
    if (!MessageBox::askConfirmation(m_window, text)) return;
    if (const auto error = switchWiredPortOn(m_state.DeviceType, m_state.File_ParGen); !error.empty())
        MessageBox::error(m_window, msg(m_state, kPortNotChanged) + qs(error));
}

}  // namespace cardenor::ui
