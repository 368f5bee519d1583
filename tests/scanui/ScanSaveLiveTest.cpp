// Saving scans of the demo line into the project's network, as an installer does it, against the
// converter simulator on 127.0.0.1 with the real scan worker and network generation: save, scan
// again and add with the start register offered (no register used twice), a start on registers
// in use (refused), meters the network already holds (asked about), No to adding (asked before
// replacing), the per-node starts offered one after another (overlaps refused), and the wired
// port of ParGen.xml that the converter needs to read the meters.
#include <unistd.h>
#include <QApplication>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "converter-sim/ConverterSim.h"
#include "converter-sim/SimLineFile.h"
#include "image/ProjectImageBuild.h"
#include "network/NetworkDocument.h"
#include "network/RegisterMap.h"
#include "params/ParGenDocument.h"
#include "params/WiredPort.h"
#include "scanui/ScanEngineBinding.h"
#include "scanui/ScanWindowDriver.h"
#include "support/UiTest.h"

using namespace cardenor;
using cardenor::test::ScanWindowDriver;

namespace {

scan::ScanTiming fastTiming() {
    scan::ScanTiming timing;
    timing.busyTick = timing.idleTick = std::chrono::milliseconds(1);
    timing.primarySleep = std::chrono::milliseconds(0);
    timing.secondarySleep = std::chrono::milliseconds(0);
    timing.commandTimeout = 300;
    timing.wireShortBits = timing.wireReadoutBits = 0;
    timing.wireMargin = 300;
    return timing;
}

constexpr int kScanWaitMs = 60000;

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t variableCount(const std::vector<TNodo>& nodes) {
    std::size_t n = 0;
    for (const auto& node : nodes) n += node.Var_List.size();
    return n;
}

// The registers of one node's claims: the lowest first register and the highest published one.
std::pair<int, int> nodeRange(const std::vector<TNodo>& nodes, std::size_t node) {
    int low = 0, high = 0;
    for (const auto& claim : registerClaims(nodes, 7)) {
        if (claim.node != node) continue;
        if (low == 0 || claim.first < low) low = claim.first;
        high = std::max({high, claim.last, claim.lastPublished()});
    }
    return {low, high};
}

QString str(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

class ScanSaveLiveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::ConverterSim> m_converter;
    std::unique_ptr<ScanWindowDriver> d;

    // The demo line behind a simulated converter and the window of model 7 bound to a worker that
    // talks to it; the project's ParGen.xml has the wired port as given.
    void makeWindow(int wiredPort = 1) {
        const auto line = sim::loadSimLine(std::filesystem::path(CARDENOR_SOURCE_DIR) / "data/sim/demo-line.json");
        QVERIFY2(line.line, line.error.c_str());
        m_converter = std::make_unique<sim::ConverterSim>(*line.line);
        QCOMPARE(m_converter->start("127.0.0.1", 0), std::string());
        d = std::make_unique<ScanWindowDriver>(std::string("save-") + QTest::currentTestFunction());
        d->makeState(7);
        d->state->App_Dir = d->dir;
        ParGenFields parameters;
        parameters.Sel_Dev_MBus_Present = wiredPort;
        QCOMPARE(saveParGen(d->state->File_ParGen, parameters, 7), std::string());
        scanui::ScanEngineSetup setup;
        setup.transport.converterPort = m_converter->port();
        setup.transport.localAddress = "127.0.0.1";
        setup.timing = fastTiming();
        d->makeWindow(scanui::bindScanEngine(7, setup));
        d->open();
        d->typeAddress("127.0.0.1");
    }
    void scan() {
        if (d->window->currentStyle() != 1) {
            // Unsaved results are discarded only when the user says so.
            const auto shown = d->boxes->boxes.size();
            d->boxes->answers.push_back(ui::MsgAnswer::Yes);
            d->click("Btn_NewScan");
            if (d->boxes->boxes.size() == shown) d->boxes->answers.pop_back();
        }
        d->click("Btn_StartScan");
        QTRY_VERIFY_WITH_TIMEOUT(d->window->currentStyle() != 2, kScanWaitMs);
        QCOMPARE(d->window->currentStyle(), 3);
        QCOMPARE(d->tree()->topLevelItemCount(), 5);
    }
    std::vector<TNodo> saved() const {
        const auto read = ReadNetworkDocument(d->state->File_MBus, 7);
        if (!read.ok()) qWarning("%s", read.error.c_str());
        return read.nodes;
    }
    // Save Conf. into a project without a network: the five meters from register 1.
    std::vector<TNodo> firstSave() {
        d->click("Btn_SaveConf");
        const auto nodes = saved();
        if (nodes.size() != 5) qFatal("the first save wrote %zu nodes", nodes.size());
        d->boxes->clear();
        return nodes;
    }
    QString savedNotice(int meters, std::size_t variables, int first, int last) const {
        return str(d->state->Messages[430]) + "\nSaved: " + QString::number(meters) + " meter(s) and " +
               QString::number(variables) + " variable(s) on Modbus registers " + QString::number(first) + " to " +
               QString::number(last) + ", in " + QString::fromStdString(d->state->File_MBus.string()) + ".";
    }
    // Answers the start register dialog: checks the register offered, types `start` over it when
    // given, and presses OK; `thenCancel` presses Cancel when OK was refused.
    void answerStartDialog(int offered, int start = 0, bool thenCancel = false) {
        d->whenShown<ui::TFScanModbusStart>([offered, start, thenCancel](ui::TFScanModbusStart* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("E_StartModAdd");
            QCOMPARE(edit->text(), QString::number(offered));
            if (start != 0) ScanWindowDriver::typeInto(edit, QString::number(start));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
            if (thenCancel) {
                QVERIFY(dialog->isVisible());
                QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            }
        });
    }

private slots:
    void cleanup() {
        d.reset();
        m_converter.reset();
    }

    void scanAgainAndAddWithTheStartOffered() {
        makeWindow();
        scan();
        d->click("Btn_SaveConf");
        const auto first = saved();
        QCOMPARE(first.size(), std::size_t(5));
        const int highest = highestRegisterUsed(first, 7);
        QCOMPARE(d->boxes->texts(), QStringList{savedNotice(5, variableCount(first), 1, highest)});
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Information);
        d->boxes->clear();

        // The same line scanned again and added: the meters already there are asked about (added
        // anyway here), then the start register dialog offers the register after the network's.
        scan();
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::No};
        answerStartDialog(highest + 1);
        d->click("Btn_SaveConf");
        const auto texts = d->boxes->texts();
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0], str(d->state->Messages[437]));
        QVERIFY2(texts[1].startsWith("The network already holds these meters:\n- 1 - 78563412: node 1 \"TEC\"\n"),
                 qPrintable(texts[1]));
        QVERIFY(texts[1].endsWith("\nSkip them, add them again anyway, or cancel the save?"));
        QCOMPARE(texts[1].count("\n- "), 5);
        QCOMPARE(d->boxes->boxes[1].choices, (QStringList{"Skip Them", "Add Anyway", "Cancel"}));

        const auto both = saved();
        QCOMPARE(both.size(), std::size_t(10));
        for (std::size_t k = 0; k < 5; ++k) QCOMPARE(both[k], first[k]);
        QCOMPARE(both[5].Var_List.at(0).Modbus_Register, highest + 1);
        QVERIFY(findRegisterConflicts(both, 7).empty());
        QCOMPARE(texts[2], savedNotice(5, variableCount(first), highest + 1, highestRegisterUsed(both, 7)));
        const auto built = image::buildProjectImages(7, 0, d->dir, d->dir / "bin");
        QVERIFY2(built.ok, built.error.c_str());
    }

    void aStartOnRegistersInUseIsRefused() {
        makeWindow();
        scan();
        const auto first = firstSave();
        const auto before = readAll(d->state->File_MBus);
        const int offered = highestRegisterUsed(first, 7) + 1;

        // Register 1: the first value of the first meter lands on the first value of node 1.
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::No};
        answerStartDialog(offered, 1, true);
        d->click("Btn_SaveConf");
        const auto refusal = d->boxes->texts().back();
        QVERIFY2(refusal.startsWith("Error!! Start register 1 puts the new meters on Modbus registers the network "
                                    "already uses: Register 1 is used twice: node 1 \"TEC\", variable 1"),
                 qPrintable(refusal));
        QVERIFY2(refusal.endsWith("\nThe first free register is " + QString::number(offered) + "."),
                 qPrintable(refusal));
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Error);
        QCOMPARE(readAll(d->state->File_MBus), before);

        // A start whose meters run past the network's registers is refused as well.
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::No};
        answerStartDialog(offered, 59990, true);
        d->click("Btn_SaveConf");
        QVERIFY2(d->boxes->texts().back().contains("59999"), qPrintable(d->boxes->texts().back()));
        QCOMPARE(readAll(d->state->File_MBus), before);
    }

    void metersAlreadyInTheNetworkAreSkippedOrKept() {
        makeWindow();
        scan();
        const auto first = firstSave();
        const auto before = readAll(d->state->File_MBus);

        // Cancel: nothing asked further, nothing written.
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::Cancel};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->boxes.size(), std::size_t(2));
        QCOMPARE(readAll(d->state->File_MBus), before);

        // Skip them: every meter is there already, so nothing is added.
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::Yes};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts().back(),
                 QStringLiteral("Every meter found is already in the network: nothing was added."));
        QCOMPARE(readAll(d->state->File_MBus), before);

        // A network holding two of them: the other three are added after its registers.
        const std::vector<TNodo> two(first.begin(), first.begin() + 2);
        QCOMPARE(WriteNetworkDocument(d->state->File_MBus, two, 7), std::string());
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::Yes};
        answerStartDialog(highestRegisterUsed(two, 7) + 1);
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts()[1].count("\n- "), 2);
        const auto nodes = saved();
        QCOMPARE(nodes.size(), std::size_t(5));
        std::vector<int> primaries;
        for (const auto& n : nodes) primaries.push_back(n.Node_Pri);
        QCOMPARE(primaries, (std::vector<int>{1, 2, 5, 11, 120}));
        QVERIFY(findRegisterConflicts(nodes, 7).empty());
    }

    void noToAddingAsksBeforeReplacing() {
        makeWindow();
        scan();
        // The network holds two wired nodes and a wireless meter.
        auto nodes = firstSave();
        nodes.resize(2);
        TNodo radio = nodes[0];
        radio.MBus_Type = 0;
        radio.wMBus_ManID = "11309";
        radio.wMBus_Add = "305419896";
        nodes.push_back(radio);
        QCOMPARE(WriteNetworkDocument(d->state->File_MBus, nodes, 7), std::string());
        const auto before = readAll(d->state->File_MBus);

        d->boxes->answers = {ui::MsgAnswer::No, ui::MsgAnswer::No};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->texts(),
                 (QStringList{str(d->state->Messages[437]),
                              "M_Bus.xml holds 3 node(s) now, 1 of them wireless meters. Writing a new document in "
                              "its place loses all of them.\nWrite a new document anyway?"}));
        QCOMPARE(d->boxes->boxes[1].kind, ui::MsgKind::Warning);
        QCOMPARE(readAll(d->state->File_MBus), before);

        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::No, ui::MsgAnswer::Yes};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->boxes.size(), std::size_t(3));
        QCOMPARE(saved().size(), std::size_t(5));
        QCOMPARE(saved()[0].Var_List.at(0).Modbus_Register, 1);
    }

    void perNodeStartsFollowOneAnotherAndOverlapsAreRefused() {
        makeWindow();
        scan();
        const auto first = firstSave();
        const int offered = highestRegisterUsed(first, 7) + 1;

        d->boxes->answers = {ui::MsgAnswer::Yes, ui::MsgAnswer::No};
        std::vector<int> presets;
        d->whenShown<ui::TFModbusStartAdd_SD>([this, offered, &presets](ui::TFModbusStartAdd_SD* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("ASG_ModStartAdd");
            QCOMPARE(grid->rowCount(), 5);
            const auto starts = [grid] {
                std::vector<int> s;
                for (int row = 0; row < grid->rowCount(); ++row) s.push_back(grid->item(row, 1)->text().toInt());
                return s;
            };
            const auto plain = starts();
            QCOMPARE(plain[0], offered);
            for (std::size_t k = 1; k < plain.size(); ++k) QVERIFY(plain[k] > plain[k - 1]);
            // The node registers ticked: three more registers per meter, the rows preset again.
            for (const char* name : {"CB_En_NodeState", "CB_En_IdeNum"}) {
                auto* box = dialog->findChild<QCheckBox*>(name);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            presets = starts();
            for (std::size_t k = 0; k < presets.size(); ++k) QCOMPARE(presets[k], plain[k] + 3 * static_cast<int>(k));

            // Row 2 typed over with row 1's start: both rows are named, the dialog stays.
            auto* ok = dialog->findChild<QPushButton*>("Btn_OK");
            ScanWindowDriver::typeIntoCell(grid, 1, 1, QString::number(presets[0]), true);
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY2(d->boxes->last().startsWith("Error rows 1, 2!! These start registers put meters on Modbus "
                                                 "registers already in use: Register " +
                                                 QString::number(presets[0]) + " is used twice:"),
                     qPrintable(d->boxes->last()));
            QVERIFY(dialog->isVisible());
            // Row 1 on the network's first register, row 2 as offered: row 1 alone is named.
            ScanWindowDriver::typeIntoCell(grid, 0, 1, QStringLiteral("1"), true);
            ScanWindowDriver::typeIntoCell(grid, 1, 1, QString::number(presets[1]), true);
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY2(d->boxes->last().startsWith("Error row 1!! These start registers put meters on Modbus registers "
                                                 "already in use: Register 1 is used twice: node 1 \"TEC\""),
                     qPrintable(d->boxes->last()));
            QVERIFY(dialog->isVisible());
            ScanWindowDriver::typeIntoCell(grid, 0, 1, QString::number(presets[0]), true);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        d->click("Btn_SaveConfManual");
        const auto nodes = saved();
        QCOMPARE(nodes.size(), std::size_t(10));
        QVERIFY(findRegisterConflicts(nodes, 7).empty());
        // Each added meter starts at its row's start, right after the meter before it.
        for (std::size_t k = 0; k < 5; ++k) {
            const auto [low, high] = nodeRange(nodes, 5 + k);
            QCOMPARE(nodes[5 + k].Node_State, presets[k]);
            QCOMPARE(low, presets[k]);
            if (k + 1 < 5) QCOMPARE(high + 1, presets[k + 1]);
        }
    }

    void wiredMetersTheConverterWillNotReadAreSaid() {
        makeWindow(0);  // "M-Bus on Wire" is "Not Present"
        scan();
        d->boxes->answers = {ui::MsgAnswer::Yes};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->boxes.size(), std::size_t(1));
        const auto& box = d->boxes->boxes.front();
        QCOMPARE(box.kind, ui::MsgKind::Confirmation);
        QVERIFY(box.text.startsWith(str(d->state->Messages[430]) + "\nSaved: 5 meter(s)"));
        QVERIFY2(box.text.endsWith("\n\nThe converter will not read the wired meters: \"M-Bus on Wire\" is \"Not "
                                   "Present\" in ParGen.xml.\nSwitch the wired M-Bus port on (\"Present\") in "
                                   "ParGen.xml now?"),
                 qPrintable(box.text));
        QCOMPARE(wiredPortState(7, d->state->File_ParGen), WiredPortState::Present);
        QCOMPARE(ParGenDocument::load(d->state->File_ParGen).fields(7).IP_4, std::string("10"));
        const auto built = image::buildProjectImages(7, 0, d->dir, d->dir / "bin");
        QVERIFY2(built.ok, built.error.c_str());

        // Without ParGen.xml: said so; No leaves the project without one.
        std::filesystem::remove(d->state->File_ParGen);
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::No, ui::MsgAnswer::Yes, ui::MsgAnswer::No};
        d->click("Btn_SaveConf");
        QVERIFY2(d->boxes->last().contains("ParGen.xml is missing"), qPrintable(d->boxes->last()));
        QVERIFY(!std::filesystem::exists(d->state->File_ParGen));

        // Every meter unticked: the converter has nothing wired to read, nothing is asked.
        for (int i = 0; i < d->tree()->topLevelItemCount(); ++i)
            ScanWindowDriver::toggle(d->tree(), d->tree()->topLevelItem(i));
        d->boxes->clear();
        d->boxes->answers = {ui::MsgAnswer::No, ui::MsgAnswer::Yes};
        d->click("Btn_SaveConf");
        QCOMPARE(d->boxes->boxes.back().kind, ui::MsgKind::Information);
    }
};

CARDENOR_UI_TEST(ScanSaveLiveTest);
#include "ScanSaveLiveTest.moc"
