// TFParGen driven as a user would: typing, keyboard choices, clicks on OK and Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <iterator>
#include <memory>

#include "ui/MessageBox.h"
#include "ui/UiText.h"
#include "params/ParGenDocument.h"
#include "params/TFParGen.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiTest.h"

using cardenor::ui::MessageBox;
using cardenor::ui::MsgAnswer;
using cardenor::ui::MsgKind;

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path golden(int type) {
    return std::filesystem::path(CARDENOR_TEST_DATA_DIR) / "params" / "defaults" /
           ("ParGen_type" + std::to_string(type) + ".xml");
}

}  // namespace

class TFParGenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<cardenor::AppState> m_state;
    std::unique_ptr<TFParGen> m_dlg;
    std::unique_ptr<cardenor::test::MessageBoxRecorder> m_boxes;

    // A fresh state and dialog for a type, as after a start of the program.
    void start(int type) {
        m_dlg.reset();
        m_state = std::make_unique<cardenor::AppState>(type);
        m_state->Project_Dir = cardenor::ui::toPath(m_dir.path());
        m_state->File_ParGen = m_state->Project_Dir / "ParGen.xml";
        m_dlg = std::make_unique<TFParGen>(*m_state);
        m_boxes.reset();  // its destructor removes the interceptor
        m_boxes = std::make_unique<cardenor::test::MessageBoxRecorder>();
    }
    void showDialog() {
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    }
    template <typename W>
    W* w(const char* name) {
        auto* found = m_dlg->findChild<W*>(name);
        if (!found) qFatal("no widget %s", name);
        return found;
    }
    QLineEdit* edit(const char* name) { return w<QLineEdit>(name); }
    QComboBox* combo(const char* name) { return w<QComboBox>(name); }
    QCheckBox* check(const char* name) { return w<QCheckBox>(name); }
    QGroupBox* group(const char* name) { return w<QGroupBox>(name); }
    bool shown(const char* name) { return m_dlg->findChild<QWidget*>(name)->isVisible(); }

    // Click into a field, select what it holds and type over it, key by key to the focus.
    void typeInto(const char* name, const QString& text) {
        auto* e = edit(name);
        QTest::mouseClick(e, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), e);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // Choose an entry with the keyboard: Home, then Down as often as needed.
    void choose(const char* name, int index) {
        auto* c = combo(name);
        QTest::mouseClick(c, Qt::LeftButton);  // opens the list
        if (auto* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->currentIndex(), index);
    }
    void clickCheck(const char* name) {
        auto* c = check(name);
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
    }
    void clickOK() { QTest::mouseClick(w<QPushButton>("Btn_OK"), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(w<QPushButton>("Btn_Cancel"), Qt::LeftButton); }
    std::string file() { return readAll(m_state->File_ParGen); }
    bool fileExists() { return std::filesystem::exists(m_state->File_ParGen); }
    QString lastMessage() { return m_boxes->boxes.empty() ? QString() : m_boxes->boxes.back().text; }
    QString msgText(int index) { return cardenor::ui::msg(*m_state, index); }
    // OK refused with exactly this message; nothing written and the dialog still open.
    void expectRefused(int index) {
        const auto before = m_boxes->boxes.size();
        const bool existed = fileExists();
        const std::string content = existed ? file() : std::string();
        clickOK();
        QCOMPARE(m_boxes->boxes.size(), before + 1);
        QCOMPARE(m_boxes->boxes.back().kind, MsgKind::Error);
        QCOMPARE(m_boxes->boxes.back().text, msgText(index));
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(fileExists(), existed);
        if (existed) QCOMPARE(file(), content);
    }
    void expectAccepted() {
        const auto before = m_boxes->boxes.size();
        clickOK();
        QCOMPARE(m_boxes->boxes.size(), before);
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    }
    cardenor::ParGenFields written(int type) {
        return cardenor::ParGenDocument::load(m_state->File_ParGen).fields(type);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { std::filesystem::remove(cardenor::ui::toPath(m_dir.path()) / "ParGen.xml"); }
    void cleanup() {
        m_dlg.reset();
        m_boxes.reset();
    }

    void type7DefaultsAndOkWritesTheDefaultDocument() {
        start(7);
        showDialog();
        QCOMPARE(m_dlg->windowTitle(), QString("Set Communication"));
        QCOMPARE(w<QLabel>("L_SW_Code")->text(), QString("SW83270"));
        QCOMPARE(edit("E_IP1")->text(), QString("192"));
        QCOMPARE(edit("E_IP4")->text(), QString("10"));
        QCOMPARE(edit("E_PORT")->text(), QString("502"));
        QCOMPARE(edit("E_MBus_NodeState")->text(), QString("0xFF"));
        QCOMPARE(combo("CB_SD_Wire_Present_MBus")->currentText(), QString("Not Present"));
        QCOMPARE(combo("CB_MBus_Polls")->currentText(), QString("Cyclic"));
        QVERIFY(!m_dlg->Is_Change());
        // Not present: Node State, float option, Extension TimeOut only.
        QVERIFY(!shown("CB_MBus_Baud"));
        QVERIFY(!shown("CB_MBus_Parity"));
        QVERIFY(!shown("CB_MBus_Polls"));
        QVERIFY(!shown("E_MBus_Delay"));
        QVERIFY(shown("E_MBus_NodeState"));
        QVERIFY(shown("CB_MBus_ConvInFloatOpt"));
        QVERIFY(shown("E_MBus_Ext_TimeOut"));
        QVERIFY(!shown("GB_Modbus_Slave"));
        QVERIFY(!shown("GB_Select_Device"));
        QVERIFY(shown("E_MTCPs_Conn_TO"));
        expectAccepted();
        QCOMPARE(file(), readAll(golden(7)));
    }

    void type7WiredPresentShowsFixedCyclicPolls() {
        start(7);
        showDialog();
        const int nodeStateY = edit("E_MBus_NodeState")->y();
        const int groupH = group("GB_MBus")->height();
        choose("CB_SD_Wire_Present_MBus", 1);
        QVERIFY(m_dlg->Is_Change());
        QVERIFY(shown("CB_MBus_Baud"));
        QVERIFY(shown("CB_MBus_Parity"));
        QVERIFY(shown("CB_MBus_Polls"));
        QVERIFY(shown("E_MBus_Delay"));
        QCOMPARE(combo("CB_MBus_Polls")->currentText(), QString("Cyclic"));
        QVERIFY(!combo("CB_MBus_Polls")->isEnabled());
        QCOMPARE(edit("E_MBus_NodeState")->y(), nodeStateY + 4 * 34);  // four rows above it now
        QCOMPARE(group("GB_MBus")->height(), groupH + 4 * 34);
        expectAccepted();
        const auto f = written(7);
        QCOMPARE(f.Sel_Dev_MBus_Present, 1);
        QVERIFY(file().find("<Meter_Req_Type>0</Meter_Req_Type>") != std::string::npos);
    }

    void type7DelayCheckedOnlyWithWiredMBus() {
        start(7);
        showDialog();
        // Not present: the hidden delay is not validated, and written as it is.
        auto f = cardenor::parGenDefaults(7);
        f.Meter_Req_Delay = "65536";
        QCOMPARE(cardenor::saveParGen(m_state->File_ParGen, f, 7), std::string());
        m_dlg->hide();
        showDialog();
        QCOMPARE(edit("E_MBus_Delay")->text(), QString("65536"));
        expectAccepted();
        QVERIFY(file().find("<Meter_Req_Delay>65536</Meter_Req_Delay>") != std::string::npos);

        showDialog();
        choose("CB_SD_Wire_Present_MBus", 1);
        expectRefused(124);
        typeInto("E_MBus_Delay", "65535");
        expectAccepted();
        QCOMPARE(written(7).Meter_Req_Delay, std::string("65535"));
    }

    void type7Ports() {
        start(7);
        showDialog();
        typeInto("E_PORT", "0");
        expectRefused(122);
        typeInto("E_PORT", "10000");
        expectRefused(122);
        QCOMPARE(edit("E_PORT")->text(), QString("10000"));  // the user's value stays
        typeInto("E_PORT", "65535");
        expectAccepted();
        QCOMPARE(written(7).TCP_Port, std::string("65535"));
    }

    void type7NodeStateAndConnectionTimeOut() {
        start(7);
        showDialog();
        typeInto("E_MBus_NodeState", "256");
        expectRefused(125);
        typeInto("E_MBus_NodeState", "255");
        typeInto("E_MTCPs_Conn_TO", "1441");
        expectRefused(123);
        typeInto("E_MTCPs_Conn_TO", "1440");
        expectAccepted();
    }

    void type1Delays() {
        start(1);
        showDialog();
        typeInto("E_MBus_Delay", "864001");
        expectRefused(124);
        typeInto("E_MBus_Delay", "864000");
        expectAccepted();
        QCOMPARE(written(1).Meter_Req_Delay, std::string("864000"));
    }

    void types2To5DelayLimit() {
        for (const int type : {2, 3, 4, 5}) {
            start(type);
            showDialog();
            typeInto("E_MBus_Delay", "65536");
            expectRefused(124);
            typeInto("E_MBus_Delay", "65535");
            expectAccepted();
        }
    }

    void gatewayOctet300WithGatewayUnticked() {
        start(7);
        showDialog();
        QVERIFY(!check("CB_ModTCPs_EN_GAT")->isChecked());
        QVERIFY(edit("E_GAT3")->isEnabled());  // GATEWAY enables nothing
        typeInto("E_GAT3", "300");
        expectAccepted();
        QCOMPARE(written(7).GA_3, std::string("300"));

        showDialog();
        QCOMPARE(edit("E_GAT3")->text(), QString("300"));
        clickCheck("CB_ModTCPs_EN_GAT");
        QVERIFY(check("CB_ModTCPs_EN_GAT")->isChecked());
        expectRefused(120);
        typeInto("E_GAT3", "3");
        expectAccepted();
        QVERIFY(written(7).Gat_Enable);
    }

    void dottedAddressTypedIntoIp1() {
        start(7);
        showDialog();
        typeInto("E_IP1", "10.1.2.3");
        QCOMPARE(edit("E_IP1")->text(), QString("10"));
        QCOMPARE(edit("E_IP2")->text(), QString("1"));
        QCOMPARE(edit("E_IP3")->text(), QString("2"));
        QCOMPARE(edit("E_IP4")->text(), QString("3"));
        QCOMPARE(QApplication::focusWidget(), edit("E_IP4"));
        // Along the chain into the mask and the gateway; in E_GAT4 the dot is only swallowed.
        QTest::keyClick(QApplication::focusWidget(), '.');
        QCOMPARE(QApplication::focusWidget(), edit("E_SM1"));
        typeInto("E_GAT3", "1.7.");
        QCOMPARE(edit("E_GAT3")->text(), QString("1"));
        QCOMPARE(edit("E_GAT4")->text(), QString("7"));
        QCOMPARE(QApplication::focusWidget(), edit("E_GAT4"));
        // Any other key passes: a letter lands in the field.
        typeInto("E_PORT", "5.0");
        QCOMPARE(edit("E_PORT")->text(), QString("5.0"));
        expectRefused(122);
    }

    void type1DhcpDisablesTheAddresses() {
        start(1);
        showDialog();
        QVERIFY(!shown("GB_Ethernet_Connection"));
        QVERIFY(!shown("E_MTCPs_Conn_TO"));
        choose("CB_Select_Device", 1);
        QVERIFY(shown("GB_Ethernet_Connection"));
        QVERIFY(shown("E_MTCPs_Conn_TO"));
        QVERIFY(shown("CB_Ethernet_Reset_24h"));
        clickCheck("CB_EthConn_En_DHCP_Cable");
        QVERIFY(!edit("E_IP1")->isEnabled());
        QVERIFY(!edit("E_GAT4")->isEnabled());
        QVERIFY(!check("CB_ModTCPs_EN_GAT")->isEnabled());
        QVERIFY(edit("E_PORT")->isEnabled());
        // The disabled addresses are still checked.
        edit("E_SM2")->setText("999");
        expectRefused(115);
        edit("E_SM2")->setText("255");
        expectAccepted();
        const auto f = written(1);
        QVERIFY(f.Eth_Conn_DHCP_Cable);
        QCOMPARE(f.Sel_Dev, 1);

        showDialog();
        QVERIFY(!edit("E_IP1")->isEnabled());
        choose("CB_Select_Device", 0);  // DHCP no longer shown: addresses enabled
        QVERIFY(edit("E_IP1")->isEnabled());
    }

    void type1ReplyWithExceptionOnlyWhenCyclic() {
        start(1);
        showDialog();
        QCOMPARE(combo("CB_MBus_Polls")->currentText(), QString("On Request"));
        QVERIFY(!check("CB_MBus_Exception_Until_First_Read")->isEnabled());
        choose("CB_MBus_Polls", 1);
        QVERIFY(check("CB_MBus_Exception_Until_First_Read")->isEnabled());
        clickCheck("CB_MBus_Exception_Until_First_Read");
        expectAccepted();
        QVERIFY(file().find("<Meter_Req_Type>0</Meter_Req_Type>") != std::string::npos);
        QVERIFY(written(1).Reply_Exception_Until_First_Read);
        showDialog();
        QVERIFY(check("CB_MBus_Exception_Until_First_Read")->isEnabled());  // rule applied at showing

        start(1001);  // not for the second brand
        showDialog();
        QVERIFY(check("CB_MBus_Exception_Until_First_Read")->isEnabled());
    }

    void type4Rs232Flip() {
        start(4);
        showDialog();
        // Defaults: both RS232, as the document's defaults are; only the user's choice flips the other side.
        QCOMPARE(combo("CB_MBus_Serial")->currentText(), QString("RS232"));
        QCOMPARE(combo("CB_Serial_Modbus_Slave")->currentText(), QString("RS232"));
        choose("CB_MBus_Serial", 0);
        choose("CB_Serial_Modbus_Slave", 1);
        QCOMPARE(combo("CB_MBus_Serial")->currentText(), QString("RS485"));
        choose("CB_MBus_Serial", 1);
        QCOMPARE(combo("CB_Serial_Modbus_Slave")->currentText(), QString("RS485"));
        choose("CB_Serial_Modbus_Slave", 1);
        QCOMPARE(combo("CB_MBus_Serial")->currentText(), QString("RS485"));
        expectAccepted();
        const auto f = written(4);
        QCOMPARE(f.Mod_Ser, 1);
        QCOMPARE(f.MBUS_Ser, 0);
    }

    void twoStopBitsWithEvenParity() {
        for (const int type : {2, 3, 4, 5, 6}) {
            start(type);
            showDialog();
            QVERIFY(shown("CB_ModSlave_StopBits"));
            choose("CB_ModSlave_StopBits", 1);
            choose("CB_Par_Modbus_Slave", 1);
            QCOMPARE(combo("CB_Par_Modbus_Slave")->currentText(), QString("EVEN"));
            expectRefused(351);
            choose("CB_Par_Modbus_Slave", 0);
            expectAccepted();
            QCOMPARE(written(type).Mod_StopBit, 1);
        }
    }

    void type5ModbusRows() {
        start(5);
        showDialog();
        QVERIFY(!shown("CB_Serial_Modbus_Slave"));
        const int baudY = combo("CB_Baud_Modbus_Slave")->y();
        QCOMPARE(combo("CB_Par_Modbus_Slave")->y(), baudY + 34);
        QCOMPARE(combo("CB_ModSlave_StopBits")->y(), baudY + 2 * 34);
        QCOMPARE(edit("E_ID_Modbus_Slave")->y(), baudY + 3 * 34);
        QCOMPARE(combo("CB_Protocol_Modbus_Slave")->y(), baudY + 4 * 34);
        expectAccepted();
        QVERIFY(file().find("<Mod_Ser>1</Mod_Ser>") != std::string::npos);
    }

    void type6ModbusIdAndEthernet() {
        start(6);
        showDialog();
        QCOMPARE(group("GB_Modbus_TCP_Slave")->title(), QString(" Ethernet "));
        QVERIFY(!shown("E_PORT"));
        QVERIFY(!shown("CB_Protocol_Modbus_Slave"));
        typeInto("E_ID_Modbus_Slave", "248");
        expectRefused(285);
        typeInto("E_ID_Modbus_Slave", "247");
        typeInto("E_IP2", "256");
        expectRefused(287);
        typeInto("E_IP2", "0");
        expectAccepted();
    }

    void cancelWithoutChangesAsksNothing() {
        start(7);
        showDialog();
        clickCancel();
        QVERIFY(m_boxes->boxes.empty());
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        QVERIFY(!fileExists());
    }

    void cancelAfterAnEditAsks126() {
        start(7);
        showDialog();
        typeInto("E_PORT", "1502");
        QVERIFY(m_dlg->Is_Change());
        m_boxes->answers = {MsgAnswer::No};
        clickCancel();
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QCOMPARE(m_boxes->boxes[0].kind, MsgKind::Confirmation);
        QCOMPARE(m_boxes->boxes[0].text, QString("Do you want to exit without saving changes?"));
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(edit("E_PORT")->text(), QString("1502"));
        m_boxes->answers = {MsgAnswer::Yes};
        clickCancel();
        QVERIFY(!m_dlg->isVisible());
        QVERIFY(!fileExists());
        // Shown again: the file's values (here the defaults), no change pending.
        showDialog();
        QCOMPARE(edit("E_PORT")->text(), QString("502"));
        QVERIFY(!m_dlg->Is_Change());
        clickCancel();
        QCOMPARE(m_boxes->boxes.size(), std::size_t(2));
    }

    void escapeIsCancelAndCloseDiscards() {
        start(7);
        showDialog();
        clickCheck("CB_Ethernet_Reset_24h");
        m_boxes->answers = {MsgAnswer::No};
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QVERIFY(m_dlg->isVisible());
        m_dlg->close();  // the title bar's close: discards without asking
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QVERIFY(!m_dlg->isVisible());
        QVERIFY(!fileExists());
    }

    void everyShowingReReadsTheFile() {
        start(7);
        showDialog();
        typeInto("E_IP1", "10");
        expectAccepted();
        auto f = cardenor::parGenDefaults(7);
        f.IP_1 = "172";
        f.wMBus_Mode = 2;
        QCOMPARE(cardenor::saveParGen(m_state->File_ParGen, f, 7), std::string());
        showDialog();
        QCOMPARE(edit("E_IP1")->text(), QString("172"));
        QCOMPARE(combo("CB_wMBus_Mode")->currentText(), QString("N1"));
        QVERIFY(!m_dlg->Is_Change());
    }

    void execAsTheMainWindowDoes() {
        start(7);
        int result = -1;
        QTimer::singleShot(0, this, [this] {
            QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
            typeInto("E_PORT", "10000");
            clickOK();  // refused, stays open
            typeInto("E_PORT", "1502");
            clickOK();
        });
        result = m_dlg->exec();
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QCOMPARE(written(7).TCP_Port, std::string("1502"));
    }

    void collapseKeptForTheRun() {
        start(7);
        showDialog();
        auto* gb = group("GB_Modbus_TCP_Slave");
        const int wTop = group("GB_wMBus")->y();
        QVERIFY(w<QToolButton>("Btn_Collapse_GB_Modbus_TCP_Slave")->isVisible());
        QVERIFY(!w<QToolButton>("Btn_Expand_GB_Modbus_TCP_Slave")->isVisible());
        QTest::mouseClick(w<QToolButton>("Btn_Collapse_GB_Modbus_TCP_Slave"), Qt::LeftButton);
        QCOMPARE(gb->height(), 26);
        QVERIFY(!edit("E_IP1")->isVisible());
        QVERIFY(w<QToolButton>("Btn_Expand_GB_Modbus_TCP_Slave")->isVisible());
        QCOMPARE(group("GB_wMBus")->y(), gb->y() + 26 + 6);
        QVERIFY(group("GB_wMBus")->y() < wTop);
        clickCancel();
        showDialog();
        QCOMPARE(gb->height(), 26);  // same run: still collapsed
        QTest::mouseClick(w<QToolButton>("Btn_Expand_GB_Modbus_TCP_Slave"), Qt::LeftButton);
        QVERIFY(gb->height() > 26);
        QVERIFY(edit("E_IP1")->isVisible());
        QTest::mouseClick(w<QToolButton>("Btn_Collapse_GB_Modbus_TCP_Slave"), Qt::LeftButton);
        clickCancel();
        start(7);  // a restart: expanded again
        showDialog();
        QVERIFY(group("GB_Modbus_TCP_Slave")->height() > 26);
        // Collapsing does not count as a change.
        QVERIFY(!m_dlg->Is_Change());
    }

    void layoutRulesForEveryType() {
        struct Expect {
            int type;
            std::vector<const char*> groups;
        };
        const Expect cases[] = {
            {1, {"GB_Select_Device", "GB_Modbus_TCP_Slave", "GB_MBus"}},
            {1001, {"GB_Select_Device", "GB_Modbus_TCP_Slave", "GB_MBus"}},
            {2, {"GB_Select_Device", "GB_Modbus_Slave", "GB_MBus"}},
            {3, {"GB_Select_Device", "GB_Modbus_Slave", "GB_MBus"}},
            {4, {"GB_Modbus_Slave", "GB_MBus"}},
            {5, {"GB_Modbus_Slave", "GB_MBus"}},
            {6, {"GB_Sel_Dev_Wire_Present", "GB_Modbus_Slave", "GB_wMBus", "GB_MBus", "GB_Modbus_TCP_Slave"}},
            {7, {"GB_Sel_Dev_Wire_Present", "GB_Modbus_TCP_Slave", "GB_wMBus", "GB_MBus"}},
            {1007, {"GB_Sel_Dev_Wire_Present", "GB_Modbus_TCP_Slave", "GB_wMBus", "GB_MBus"}},
        };
        const char* all[] = {"GB_Select_Device",
                             "GB_Sel_Dev_Wire_Present",
                             "GB_Ethernet_Connection",
                             "GB_Modbus_TCP_Slave",
                             "GB_Modbus_Slave",
                             "GB_wMBus",
                             "GB_MBus"};
        for (const auto& c : cases) {
            start(c.type);
            showDialog();
            int visible = 0;
            for (const char* name : all) visible += shown(name) ? 1 : 0;
            QCOMPARE(visible, int(c.groups.size()));
            int top = 70;
            for (const char* name : c.groups) {
                auto* g = group(name);
                QVERIFY2(g->isVisible(), name);
                QCOMPARE(g->x(), 8);
                QCOMPARE(g->y(), top);
                if (std::string(name) == "GB_Select_Device" || std::string(name) == "GB_Sel_Dev_Wire_Present")
                    QCOMPARE(g->height(), 58);
                top = g->y() + g->height() + 6;
            }
            const int lastBottom = top - 6;
            QCOMPARE(m_dlg->width(), 312);
            QCOMPARE(m_dlg->height(), lastBottom + 54);
            QCOMPARE(w<QPushButton>("Btn_OK")->y(), lastBottom + 13);
            QCOMPARE(w<QPushButton>("Btn_Cancel")->y(), lastBottom + 13);
            // An expanded group ends 15 pixels below its last visible field.
            auto* mbus = group("GB_MBus");
            int bottom = 0;
            for (auto* child : mbus->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible() && !qobject_cast<QToolButton*>(child))
                    bottom = std::max(bottom, child->geometry().bottom() + 1);
            QCOMPARE(mbus->height(), bottom + 15);
            clickCancel();
        }
    }

    void captionsPerType() {
        start(2);
        showDialog();
        choose("CB_Select_Device", 1);
        QCOMPARE(group("GB_Modbus_TCP_Slave")->title(), QString(" Ethernet "));
        QVERIFY(!shown("E_PORT"));
        QVERIFY(!shown("E_MTCPs_Conn_TO"));
        QVERIFY(shown("CB_MBus_Fix_CField"));
        QCOMPARE(combo("CB_Select_Device")->itemText(1), QString("HD83210-B2"));
        QCOMPARE(combo("CB_MBus_Polls")->count(), 2);
        start(3);
        QCOMPARE(combo("CB_MBus_Polls")->count(), 3);
        QCOMPARE(combo("CB_MBus_Polls")->itemText(2), QString("Passive Mode"));
        start(7);
        QCOMPARE(group("GB_Modbus_TCP_Slave")->title(), QString(" Modbus TCP Slave "));
        QCOMPARE(group("GB_Sel_Dev_Wire_Present")->title(), QString(" Select Device "));
        QCOMPARE(combo("CB_wMBus_Radio_Channel")->count(), 9);
        QCOMPARE(combo("CB_wMBus_Radio_Channel")->maxVisibleItems(), 9);
        // Set_Lang follows the message table.
        m_state->Messages.set(95, " Modbus TCP Esclavo ");
        m_state->Messages.set(275, "Ciclico");
        m_dlg->Set_Lang();
        showDialog();
        QCOMPARE(group("GB_Modbus_TCP_Slave")->title(), QString(" Modbus TCP Esclavo "));
        QCOMPARE(combo("CB_MBus_Polls")->currentText(), QString("Ciclico"));
    }

    void type2PassivePollingKeptEmpty() {
        start(2);
        std::ofstream(m_state->File_ParGen)
            << "<GeneralParameter><Meter_Req_Type>2</Meter_Req_Type></GeneralParameter>";
        showDialog();
        QCOMPARE(combo("CB_MBus_Polls")->currentIndex(), -1);
        expectAccepted();
        QVERIFY(file().find("<Meter_Req_Type>2</Meter_Req_Type>") != std::string::npos);
    }

    void unparsableFileShowsDefaults() {
        start(7);
        std::ofstream(m_state->File_ParGen) << "<GeneralParameter><IP_1>10";
        showDialog();
        QCOMPARE(edit("E_IP1")->text(), QString("192"));
        QVERIFY(m_boxes->boxes.empty());
        expectAccepted();
        QCOMPARE(file(), readAll(golden(7)));
    }

    void defaultsOfEveryTypeRoundTripThroughTheWindow() {
        for (const int type : {1, 1001, 2, 3, 4, 5, 6, 7, 1007}) {
            start(type);
            showDialog();
            expectAccepted();
            QCOMPARE(file(), readAll(golden(type)));
        }
    }

    void tabFollowsTheVisibleFieldsTopToBottom() {
        start(6);  // the Ethernet group comes last on screen though its fields exist first
        showDialog();
        typeInto("E_ID_Modbus_Slave", "5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), combo("CB_wMBus_Mode"));
        typeInto("E_MBus_Ext_TimeOut", "1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), edit("E_IP1"));
        clickCheck("CB_Ethernet_Reset_24h");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_dlg->findChild<QWidget*>("Btn_OK"));
    }

    void activationMovesATallWindowDownToTheScreenTop() {
        start(7);
        showDialog();
        const int screenTop = m_dlg->screen()->availableGeometry().top();
        QVERIFY(m_dlg->frameGeometry().top() >= screenTop);
        m_dlg->move(m_dlg->x(), screenTop - 150);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(m_dlg.get(), &activate);
        QCOMPARE(m_dlg->frameGeometry().top(), screenTop);
    }

    void failedWriteKeepsTheDialogOpen() {
        start(7);
        m_state->File_ParGen = m_state->Project_Dir / "missing-folder" / "ParGen.xml";
        showDialog();
        clickOK();
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QVERIFY(m_dlg->isVisible());
        clickCancel();
    }
};

CARDENOR_UI_TEST(TFParGenTest);
#include "TFParGenTest.moc"
