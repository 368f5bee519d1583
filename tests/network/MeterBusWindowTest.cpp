// The network editor driven as a user drives it: clicks in the tree, typing in the pages,
// the context menu, the paste dialog and the message boxes.
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "base/AppState.h"
#include "common/AtomicFile.h"
#include "converter-sim/ModbusSlave.h"
#include "image/ProjectImageBuild.h"
#include "network/NetworkDocument.h"
#include "network/NetworkTestSupport.h"
#include "network/RegisterMap.h"
#include "network/RegisterMapTable.h"
#include "network/TFMeter_Bus.h"
#include "network/TFNewIDNode.h"
#include "network/TFRegisterMap.h"
#include "params/ParGenDocument.h"
#include "support/MessageBoxRecorder.h"
#include "support/PtyPair.h"
#include "support/UiTest.h"
#include "ui/FileDialog.h"

namespace fs = std::filesystem;
using namespace cardenor;
using cardenor::ui::TFMeter_Bus;
using cardenor::ui::TFNewIDNode;
using cardenor::ui::TFRegisterMap;

class MeterBusWindowTest : public QObject {
    Q_OBJECT

private:
    fs::path m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TFMeter_Bus> m_window;
    std::unique_ptr<test::MessageBoxRecorder> m_boxes;

    void makeEditor(int deviceType = 7) {
        m_window.reset();
        m_state = std::make_unique<AppState>(deviceType);
        m_state->Project_Dir = m_dir;
        m_state->File_MBus = m_dir / "M_Bus.xml";
        m_state->File_ParGen = m_dir / "ParGen.xml";
        m_window = std::make_unique<TFMeter_Bus>(*m_state);
    }
    void open() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void writeNetwork(const std::vector<TNodo>& nodes) {
        QCOMPARE(QString::fromStdString(WriteNetworkDocument(m_state->File_MBus, nodes, m_state->DeviceType)),
                 QString());
    }
    std::string fileText() const { return test::readFile(m_state->File_MBus); }

    template <typename W>
    W* find(const char* name) const {
        auto* w = m_window->findChild<W*>(name);
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    QTreeWidget* tree() const { return find<QTreeWidget>("TW"); }
    QTreeWidgetItem* root() const { return tree()->topLevelItem(0); }
    QStringList childLabels(QTreeWidgetItem* item) const {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
        return out;
    }

    void click(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton) {
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), button, {}, tree()->visualItemRect(item).center());
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void type(const char* field, const QString& text) {
        auto* edit = find<QLineEdit>(field);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void check(const char* box, bool on) {
        auto* b = find<QCheckBox>(box);
        if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        QCOMPARE(b->isChecked(), on);
    }
    void choose(const char* combo, int index) {
        auto* box = find<QComboBox>(combo);
        box->setFocus();
        box->setCurrentIndex(index);
    }
    void showVariablesPage() {
        auto* bar = find<QTabWidget>("PC_Pages")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(find<QTabWidget>("PC_Pages")->currentIndex(), 1);
    }
    // Right-click on an item and pick an entry of the context menu.
    void contextMenu(QTreeWidgetItem* item, const char* action) {
        if (item) {
            click(item, Qt::RightButton);
        } else {
            tree()->clearSelection();
        }
        const QPoint pos = item ? tree()->visualItemRect(item).center() : QPoint(5, tree()->viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tree()->viewport(), &event);
        auto* menu = m_window->findChild<QMenu*>("PopupMenu");
        QVERIFY(menu && menu->isVisible());
        QAction* chosen = nullptr;
        for (auto* a : menu->actions())
            if (a->objectName() == action) chosen = a;
        QVERIFY(chosen);
        QVERIFY(chosen->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    }
    // Runs steps against the paste dialog while it is shown modally.
    void whenPasteDialogShown(std::function<void(TFNewIDNode*)> steps) {
        QTimer::singleShot(0, this, [this, steps] {
            auto* dialog = qobject_cast<TFNewIDNode*>(QApplication::activeModalWidget());
            if (!dialog) {
                whenPasteDialogShown(steps);
                return;
            }
            steps(dialog);
            if (QTest::currentTestFailed() && dialog->isVisible()) dialog->reject();  // never hang on a failure
        });
    }
    static void setCell(TFNewIDNode* dialog, int row, const QString& text) {
        auto* grid = dialog->findChild<QTableWidget*>("ASG_MR_Var");
        auto* item = grid->item(row, 1);
        QVERIFY(item);
        grid->scrollToItem(item);
        const QPoint at = grid->visualItemRect(item).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* editor = nullptr;  // the open cell editor (closed ones linger hidden until deleted)
        for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);  // committed when the user moves on or presses OK
    }
    static void setField(TFNewIDNode* dialog, const char* name, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>(name);
        QVERIFY(edit && edit->isVisible());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Boiler (primary 5, state 10, ident 11) with Energy 50/51; Radio (wireless) with Flow 400.
    std::vector<TNodo> sample() const {
        auto boiler = test::makeWired("Boiler", 5, 10, 11);
        boiler.Var_List = {test::makeVar("Energy", 50, 51), test::makeVar("Power", 60)};
        auto radio = test::makeWireless("Radio", "0x1234", 30, 31, 32);
        radio.wMBus_ManID = "0x2C2D";
        radio.wMBus_Ver = "1";
        radio.wMBus_DevType = "7";
        radio.Var_List = {test::makeVar("Flow", 400)};
        return {boiler, radio};
    }

    // The journey of a network saved twice from one scan: the same meter twice on the same registers.
    std::vector<TNodo> savedTwice() const {
        auto meter = test::makeWired("EFE", 1, 1, 2);
        meter.Var_List = {test::makeVar("Volume", 4), test::makeVar("Flow", 6)};
        auto again = meter;
        again.Node_Pri = 2;
        auto other = test::makeWired("KAM", 3);
        other.Var_List = {test::makeVar("Energy", 100)};
        return {meter, other, again};
    }
    static bool isRed(QTreeWidgetItem* item) { return item->foreground(0).color() == QColor(0xC0, 0, 0); }

    // The grid row of a block: its use (column 3) and the variable's description (column 8), or the
    // node's (column 5) for a register of the node.
    static int mapRow(QTableWidget* grid, const QString& use, const QString& description) {
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (!grid->item(r, 3) || grid->item(r, 3)->text() != use) continue;
            const bool nodeRegister = grid->item(r, 8)->text().isEmpty();
            if ((nodeRegister ? grid->item(r, 5) : grid->item(r, 8))->text() == description) return r;
        }
        return -1;
    }
    static QString readValue(QTableWidget* grid, int row) {
        const int column = static_cast<int>(cardenor::kRegisterMapColumns);
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }
    // The sample network's registers (every variable of type Energy, Wh): states 0, identifications,
    // Energy 1234 at scale -1, Power -7,
    // the radio's RSSI 80, Flow 42.
    static void serveSample(sim::ModbusSlave& slave) {
        slave.set(10, 0);
        slave.set(11, {0x1234, 0x5678});
        slave.set(30, 0);
        slave.set(31, {0x0000, 0x1234});
        slave.set(32, 80);
        slave.set(50, 1234);
        slave.set(51, 0xFFFF);
        slave.set(60, 0xFFF9);
        slave.set(400, 42);
    }
    static void setText(TFRegisterMap* dialog, const char* name, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>(name);
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    // Runs steps against the register map while it is shown modally.
    void whenRegisterMapShown(std::function<void(TFRegisterMap*)> steps) {
        QTimer::singleShot(0, this, [this, steps] {
            auto* dialog = qobject_cast<TFRegisterMap*>(QApplication::activeModalWidget());
            if (!dialog) {
                whenRegisterMapShown(steps);
                return;
            }
            steps(dialog);
            if (dialog->isVisible()) dialog->accept();
        });
    }

private slots:
    void init() {
        m_dir = fs::temp_directory_path() / ("cardenor-netui-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_boxes = std::make_unique<test::MessageBoxRecorder>();
        makeEditor();
    }
    void cleanup() {
        m_window.reset();
        m_boxes.reset();
        ui::FileDialog::setInterceptor({});
        fs::remove_all(m_dir);
    }

    void openingWithoutDocumentShowsTheRootAndOkWritesAnEmptyNetwork() {
        open();
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QCOMPARE(root()->text(0), QStringLiteral("M-Bus Network"));
        QCOMPARE(root()->childCount(), 0);
        click("Btn_OK");
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(fileText()), QStringLiteral("<M-Bus_Network/><!--SW_VERSION = 1.523-->"));
        QVERIFY(m_boxes->boxes.empty());
    }

    void addWiredNodeAndVariableThenOkWritesACompilableDocument() {
        open();
        choose("CB_MBus_Type", 1);
        QVERIFY(!find<QWidget>("P_wMBus_Node")->isVisible());
        QVERIFY(find<QWidget>("E_New_Node_ID_Pri")->isVisible());
        check("CB_Node_En", true);
        type("E_New_Node_Desc", "Boiler");
        type("E_New_Node_ID_Pri", "05");
        type("E_New_Node_ID_Sec", "1");
        type("E_Node_State", "1");
        type("E_Iden", "2");
        type("E_Manu_Spec_Data", "0");
        type("E_MSD_Length", "1");
        type("E_MSD_Offset", "0");
        type("E_Access_Number", "0");
        QCOMPARE(find<QPushButton>("btn_Add_Node")->text(), QStringLiteral("ADD NODE"));
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(childLabels(root()), QStringList{"ID 05 - Boiler"});  // the address as typed

        click(root()->child(0));
        QCOMPARE(find<QPushButton>("btn_Add_Node")->text(), QStringLiteral("MODIFY NODE"));
        QCOMPARE(find<QPushButton>("btn_Add_Var")->text(), QStringLiteral("ADD VARIABLE"));
        QVERIFY(!find<QWidget>("E_Position")->isVisible());  // "By Type" hides the position
        type("E_New_Var_Desc", "Energy");
        choose("CB_Var_Dim", 2);
        type("E_Var_MR", "10");
        type("E_Scale_MB", "0");
        click("btn_Add_Var");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(childLabels(root()->child(0)), QStringList{"VAR - Energy"});

        // A wireless node too, so that the compiler reads a variable whatever the wire port.
        tree()->clearSelection();
        choose("CB_MBus_Type", 0);
        type("E_New_Node_Desc", "Radio");
        type("E_wMBus_ManID", "0x2C2D");
        type("E_wMBus_Add", "0x12345678");
        type("E_wMBus_Ver", "1");
        type("E_wMBus_DevType", "7");
        type("E_wMBus_NodeState", "0");
        type("E_wMBus_Ident", "0");
        type("E_wMBus_RSSI", "0");
        type("E_wMBus_Access_Number", "0");
        type("E_Manu_Spec_Data", "0");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        click(root()->child(1));
        type("E_New_Var_Desc", "Flow");
        type("E_Var_MR", "20");
        type("E_Scale_MB", "0");
        click("btn_Add_Var");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));

        click("Btn_OK");
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        const auto text = fileText();
        QVERIFY(text.find(R"(<Nodo Node_Enable="1" ID_Primary="5" ID_Secondary="1" Descrizione="Boiler")") !=
                std::string::npos);
        QVERIFY(text.find(R"(Desc="Energy" Type="0" Fun_Field="0" Dim="2" Unit="0" ModReg="10" ModScale="0")") !=
                std::string::npos);
        QVERIFY(text.find(R"(MBus_Type="0" wMBus_ManID="0x2C2D" wMBus_Add="0x12345678")") != std::string::npos);
        const auto built = image::buildProjectImages(7, 0, m_dir, m_dir / "bin");
        QVERIFY2(built.ok, built.error.c_str());
        QVERIFY(fs::exists(m_dir / "bin" / "bank2.bin"));

        // The next opening shows the address in decimal.
        m_window->show();
        QCOMPARE(root()->child(0)->text(0), QStringLiteral("ID 5 - Boiler"));
    }

    // The first hour of a new user: a new network, a wired meter with one variable, typing only
    // the description, the address and the registers. Nothing else needs touching.
    void wiredMeterWithOnlyDescriptionAddressAndRegisters() {
        open();
        // The node page starts as a node without attributes reads: enabled, wired, addresses 1.
        QVERIFY(find<QCheckBox>("CB_Node_En")->isChecked());
        QCOMPARE(find<QComboBox>("CB_MBus_Type")->currentIndex(), 1);
        QVERIFY(find<QWidget>("E_New_Node_ID_Pri")->isVisible());
        QCOMPARE(find<QLineEdit>("E_New_Node_ID_Sec")->text(), QStringLiteral("1"));
        for (const char* field :
             {"E_Node_State", "E_Iden", "E_Manu_Spec_Data", "E_MSD_Length", "E_MSD_Offset", "E_Access_Number"})
            QCOMPARE(find<QLineEdit>(field)->text(), QStringLiteral("0"));
        type("E_New_Node_Desc", "Heat meter");
        type("E_New_Node_ID_Pri", "5");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(childLabels(root()), QStringList{"ID 5 - Heat meter"});

        click(root()->child(0));
        type("E_New_Var_Desc", "Energy");
        type("E_Var_MR", "10");
        type("E_Scale_MB", "0");
        click("btn_Add_Var");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        click("Btn_OK");
        QCOMPARE(m_window->result(), int(QDialog::Accepted));

        const auto read = ReadNetworkDocument(m_state->File_MBus, 7);
        QVERIFY2(read.ok(), read.error.c_str());
        QCOMPARE(read.nodes.size(), std::size_t(1));
        const auto& node = read.nodes[0];
        QCOMPARE(node.Enable, std::uint8_t(1));
        QCOMPARE(node.MBus_Type, std::uint8_t(1));
        QCOMPARE(node.Node_Pri, 5);
        QCOMPARE(node.Var_List.at(0).Modbus_Register, 10);
        QVERIFY(node.Var_List.at(0).Enable);

        // With the wired port present the meter reaches the image: no question at Update Device.
        test::writeFile(m_dir / "ParGen.xml",
                        "<GeneralParameter><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><IP_1>192</IP_1><IP_2>168"
                        "</IP_2><IP_3>0</IP_3><IP_4>10</IP_4><SM_1>255</SM_1><SM_2>255</SM_2><SM_3>255</SM_3><SM_4>0"
                        "</SM_4><GA_1>192</GA_1><GA_2>168</GA_2><GA_3>0</GA_3><GA_4>1</GA_4><Gat_Enable>0</Gat_Enable>"
                        "<TCP_Port>502</TCP_Port><TCP_Conn_TimeOut>2</TCP_Conn_TimeOut><Meter_Baud>3</Meter_Baud>"
                        "<Meter_Par>1</Meter_Par><Meter_Req_Type>0</Meter_Req_Type><Meter_Req_Delay>100"
                        "</Meter_Req_Delay><Node_State>255</Node_State></GeneralParameter>");
        const auto built = image::buildProjectImages(7, 0, m_dir, m_dir / "bin");
        QVERIFY2(built.ok, built.error.c_str());
        QVERIFY(built.leftOut.empty());
        QCOMPARE(fs::file_size(m_dir / "bin" / "bank2.bin"), std::uintmax_t(21 + 31 + 31 + 14 + 31));
    }

    // Only the selected kind of address is checked; an empty field of the other kind stores 0.
    void emptyAddressOfTheOtherKindStoresZero() {
        open();
        type("E_New_Node_Desc", "By secondary");
        find<QRadioButton>("RB_ID_Secondary")->click();
        type("E_New_Node_ID_Sec", "12345678");
        type("E_New_Node_ID_Pri", "");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(m_window->Nodi_List().at(0).Node_Pri, 0);
        QCOMPARE(m_window->Nodi_List().at(0).Node_Sec, 12345678);
        // Something typed there that is not a number is not dropped silently.
        tree()->clearSelection();
        type("E_New_Node_Desc", "Typo");
        type("E_New_Node_ID_Sec", "22222222");
        type("E_New_Node_ID_Pri", "five");
        click("btn_Add_Node");
        QCOMPARE(m_boxes->texts(), QStringList{"Error!! Primary ID Node M-Bus must be between 0 and 255"});
        QCOMPARE(m_window->Nodi_List().size(), std::size_t(1));
    }

    void registerConflictNamesTheNodeAndVariableAndCancelAsks() {
        writeNetwork(sample());
        const auto before = fileText();
        open();
        click(root()->child(1));  // Radio
        type("E_New_Var_Desc", "Copy");
        type("E_Var_MR", "50");
        type("E_Scale_MB", "0");
        click("btn_Add_Var");
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Error!! ModBus Register already used in the Node \"Boiler\", Variable \"Energy\" "
                             "(Modbus Register)"});
        QCOMPARE(root()->child(1)->childCount(), 1);                          // nothing added
        QCOMPARE(find<QLineEdit>("E_Var_MR")->text(), QStringLiteral("50"));  // the entry stays for correction
        m_boxes->clear();
        type("E_Var_MR", "10");  // Boiler's node state
        click("btn_Add_Var");
        QCOMPARE(m_boxes->last(),
                 QStringLiteral("Error!! ModBus Register already used in the Node \"Boiler\" (Node State)"));

        // A failed add still marks the network as changed: Cancel asks; No keeps the window open.
        m_boxes->clear();
        m_boxes->answers = {ui::MsgAnswer::No};
        click("Btn_Cancel");
        QCOMPARE(m_boxes->texts(), QStringList{"Do you want to exit without saving changes?"});
        QVERIFY(m_window->isVisible());
        m_boxes->answers = {ui::MsgAnswer::Yes};
        click("Btn_Cancel");
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
        QCOMPARE(fileText(), before);
    }

    void cancelWithoutChangesClosesAtOnce() {
        writeNetwork(sample());
        open();
        click(root()->child(0));
        click("Btn_Cancel");
        QVERIFY(!m_window->isVisible());
        QVERIFY(m_boxes->boxes.empty());
    }

    void modifyVariableKeepsItsRegisterAndRelabels() {
        writeNetwork(sample());
        open();
        click(root()->child(0)->child(0));  // Energy
        QCOMPARE(find<QPushButton>("btn_Add_Var")->text(), QStringLiteral("MODIFY VARIABLE"));
        QCOMPARE(find<QPushButton>("btn_Add_Node")->text(), QStringLiteral("ADD NODE"));
        QCOMPARE(find<QLineEdit>("E_Var_MR")->text(), QStringLiteral("50"));
        type("E_New_Var_Desc", "Heat energy");
        click("btn_Add_Var");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(root()->child(0)->child(0)->text(0), QStringLiteral("VAR - Heat energy"));
        click("Btn_OK");
        const auto back = ReadNetworkDocument(m_state->File_MBus, 7);
        QCOMPARE(QString::fromStdString(back.nodes.at(0).Var_List.at(0).Description), QStringLiteral("Heat energy"));
        QCOMPARE(back.nodes.at(0).Var_List.at(0).Modbus_Register, 50);
    }

    void nodeChecksShowTheirMessages() {
        writeNetwork(sample());
        open();
        choose("CB_MBus_Type", 1);
        type("E_New_Node_Desc", "Other");
        type("E_New_Node_ID_Pri", "256");
        type("E_New_Node_ID_Sec", "1");
        type("E_Node_State", "0");
        type("E_Iden", "0");
        click("btn_Add_Node");
        QCOMPARE(m_boxes->texts(), QStringList{"Error!! Primary ID Node M-Bus must be between 0 and 255"});
        // A taken address is reported and the check goes on to the next field.
        m_boxes->clear();
        type("E_New_Node_ID_Pri", "5");
        type("E_Node_State", "70000");
        click("btn_Add_Node");
        QCOMPARE(m_boxes->texts(), (QStringList{"Error!! ID Node is already used",
                                                "Error!! Modbus Node State must be between 0 and 59999"}));
        QCOMPARE(root()->childCount(), 2);
    }

    void wirelessNodeWithKeyBytes() {
        open();
        choose("CB_MBus_Type", 0);
        QVERIFY(find<QWidget>("P_wMBus_Node")->isVisible());
        QVERIFY(!find<QWidget>("E_New_Node_ID_Pri")->isVisible());
        QVERIFY(find<QWidget>("E_Manu_Spec_Data")->isVisible());
        QVERIFY(!find<QWidget>("E_Access_Number")->isVisible());
        check("CB_Node_En", true);
        type("E_New_Node_Desc", "Water");
        type("E_wMBus_ManID", "0x2C2D");
        type("E_wMBus_Add", "0x12345678");
        type("E_wMBus_Ver", "$1B");
        type("E_wMBus_DevType", "7");
        type("E_wMBus_NodeState", "100");
        type("E_wMBus_Ident", "101");
        type("E_wMBus_RSSI", "102");
        type("E_wMBus_Access_Number", "103");
        type("E_Manu_Spec_Data", "0");
        for (int k = 1; k <= 16; ++k)
            type(qPrintable(QStringLiteral("E_wMBus_K%1").arg(k)), k == 5 ? QStringLiteral("256") : QString::number(k));
        // The key bytes count only with "Key Enable".
        check("CB_wMBus_EnKey", true);
        click("btn_Add_Node");
        QCOMPARE(m_boxes->texts(), QStringList{"Error!! Key (Byte 5) must be between 0x00 and 0xFF"});
        QCOMPARE(root()->childCount(), 0);
        m_boxes->clear();
        type("E_wMBus_K5", "0xA5");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(childLabels(root()), QStringList{"wM-Bus Node - Address 0x12345678 - Water"});
        // Its RSSI register is now taken for variables.
        click(root()->child(0));
        type("E_New_Var_Desc", "Volume");
        type("E_Var_MR", "102");
        type("E_Scale_MB", "0");
        click("btn_Add_Var");
        QCOMPARE(m_boxes->last(), QStringLiteral("Error!! ModBus Register already used in the Node \"Water\" (RSSI)"));
        click("Btn_OK");
        const auto text = fileText();
        QVERIFY(text.find(R"(wMBus_En_Key="1" wMBus_Key_1="1")") != std::string::npos);
        QVERIFY(text.find(R"(wMBus_Key_5="0xA5")") != std::string::npos);
        QVERIFY(text.find(R"(wMBus_RSSI="102")") != std::string::npos);
        QVERIFY(text.find(R"(Access_Number="103")") != std::string::npos);
    }

    void deleteNodeTakesItsVariables() {
        writeNetwork(sample());
        open();
        m_boxes->answers = {ui::MsgAnswer::No};
        contextMenu(root()->child(0), "DeleteItem1");
        QCOMPARE(m_boxes->texts(), QStringList{"Are you sure you want to delete this Node?"});
        QCOMPARE(root()->childCount(), 2);
        m_boxes->answers = {ui::MsgAnswer::Yes};
        contextMenu(root()->child(0), "DeleteItem1");
        QCOMPARE(childLabels(root()), QStringList{"wM-Bus Node - Address 0x1234 - Radio"});
        click("Btn_OK");
        const auto back = ReadNetworkDocument(m_state->File_MBus, 7);
        QCOMPARE(back.nodes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(back.nodes[0].Description), QStringLiteral("Radio"));
        // The Boiler's registers are free again.
        QVERIFY(fileText().find("ModReg=\"50\"") == std::string::npos);
    }

    void deleteWithNothingSelectedEmptiesTheNetwork() {
        writeNetwork(sample());
        open();
        m_boxes->answers = {ui::MsgAnswer::Yes};
        contextMenu(nullptr, "DeleteItem1");
        QCOMPARE(m_boxes->texts(), QStringList{"Are you sure you want to delete all Nodes?"});
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QCOMPARE(root()->childCount(), 0);
        click("Btn_OK");
        QCOMPARE(QString::fromStdString(fileText()), QStringLiteral("<M-Bus_Network/><!--SW_VERSION = 1.523-->"));
    }

    void variablePageFollowsTheNodeAndTheFieldRules() {
        auto nodes = sample();
        nodes[0].Var_List_Type = 1;  // "By Position"
        writeNetwork(nodes);
        open();
        click(root()->child(0));
        showVariablesPage();
        QVERIFY(find<QWidget>("E_Position")->isVisible());
        QVERIFY(!find<QWidget>("CB_Var_ToD")->isVisible());
        QVERIFY(!find<QWidget>("E_Sto_Num")->isVisible());
        QVERIFY(find<QWidget>("GB_Time_Point")->isEnabled());
        click(root()->child(1));  // "By Type"
        showVariablesPage();
        QVERIFY(!find<QWidget>("E_Position")->isVisible());
        QCOMPARE(find<QLineEdit>("E_Position")->text(), QStringLiteral("1"));
        QVERIFY(find<QWidget>("CB_Var_ToD")->isVisible());
        QVERIFY(!find<QWidget>("GB_Time_Point")->isEnabled());
        choose("CB_Var_ToD", 20);  // "Time Point"
        QVERIFY(find<QWidget>("GB_Time_Point")->isEnabled());
        QVERIFY(!find<QWidget>("E_VIF_ASCII")->isEnabled());
        type("E_TP_Year", "10");
        QCOMPARE(find<QLineEdit>("E_TP_Second")->text(), QStringLiteral("15"));
        type("E_TP_Year", "x");
        QCOMPARE(find<QLineEdit>("E_TP_Month")->text(), QStringLiteral("0"));
        choose("CB_Var_ToD", 21);  // "VIF is in ASCII"
        QVERIFY(find<QWidget>("E_VIF_ASCII")->isEnabled());
        QVERIFY(!find<QWidget>("GB_Time_Point")->isEnabled());
        check("CB_Float", true);
        choose("CB_Var_Dim", 7);  // "Variable Length"
        QVERIFY(find<QWidget>("E_Length")->isEnabled());
        QVERIFY(!find<QCheckBox>("CB_Float")->isChecked());
        QVERIFY(!find<QWidget>("CB_Float")->isEnabled());
        choose("CB_Var_Dim", 2);
        QVERIFY(!find<QWidget>("E_Length")->isEnabled());
        QVERIFY(find<QWidget>("CB_Float")->isEnabled());
    }

    void wirelessNodeTurnedWiredKeepsItsRadioTexts() {
        writeNetwork(sample());
        open();
        click(root()->child(1));
        choose("CB_MBus_Type", 1);
        QVERIFY(find<QWidget>("E_New_Node_ID_Pri")->isVisible());
        type("E_New_Node_ID_Pri", "9");
        type("E_New_Node_ID_Sec", "1");
        type("E_Node_State", "30");
        type("E_Iden", "31");
        type("E_Access_Number", "0");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(root()->child(1)->text(0), QStringLiteral("ID 9 - Radio"));
        QCOMPARE(root()->child(1)->childCount(), 1);  // its variables stay
        click("Btn_OK");
        const auto text = fileText();
        QVERIFY(text.find(R"(MBus_Type="1" wMBus_ManID="0x2C2D" wMBus_Add="0x1234")") != std::string::npos);
    }

    void pasteNodeWithNewAddressAndRegisters() {
        writeNetwork(sample());
        open();
        contextMenu(root()->child(0), "CopyNode1");
        // First attempt keeps the copy's address and registers: refused, the dialog stays open.
        int attempts = 0;
        whenPasteDialogShown([&](TFNewIDNode* dialog) {
            ++attempts;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New Node ID"));
            auto* grid = dialog->findChild<QTableWidget*>("ASG_MR_Var");
            QCOMPARE(grid->rowCount(), 6);
            QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Modbus Register"));
            QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("Time Point Register"));
            QCOMPARE(grid->item(3, 2)->text(), QStringLiteral("Power"));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_boxes->texts().value(0), QStringLiteral("Error!! ID Node is already used"));
            QCOMPARE(m_boxes->texts().value(1),
                     QStringLiteral("Error!! ModBus Register already used in the Node \"Boiler\", Variable \"Energy\" "
                                    "(Modbus Register)"));
            m_boxes->clear();
            setField(dialog, "E_New_Node_ID_Pri", "6");
            setField(dialog, "E_MR_NodeState", "12");
            setField(dialog, "E_MR_IdentNum", "13");
            setCell(dialog, 0, "70");
            setCell(dialog, 1, "71");
            setCell(dialog, 3, "80");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        contextMenu(root()->child(1), "PasteNode1");
        QCOMPARE(attempts, 1);
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(root()->childCount(), 3);
        QCOMPARE(root()->child(2)->text(0), QStringLiteral("ID 6 - Boiler"));
        QCOMPARE(childLabels(root()->child(2)), (QStringList{"VAR - Energy", "VAR - Power"}));
        const auto& pasted = m_window->Nodi_List().at(2);
        QCOMPARE(pasted.Node_Pri, 6);
        QCOMPARE(pasted.Node_State, 12);
        QCOMPARE(pasted.Ident_Num, 13);
        QCOMPARE(pasted.Var_List.at(0).Modbus_Register, 70);
        QCOMPARE(pasted.Var_List.at(0).Modbus_Scale, 71);
        QCOMPARE(pasted.Var_List.at(1).Modbus_Register, 80);
        QVERIFY(m_window->Is_Change());
    }

    void refusedVariablePasteChangesNothing() {
        writeNetwork(sample());
        open();
        contextMenu(root()->child(0)->child(0), "CopyVariable1");
        whenPasteDialogShown([&](TFNewIDNode* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New Variable"));
            QVERIFY(!dialog->findChild<QLineEdit*>("E_New_Node_ID_Pri")->isVisible());
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
        });
        contextMenu(root()->child(0), "PasteVariable1");
        QCOMPARE(m_boxes->texts(),
                 QStringList{"Error!! ModBus Register already used in the Node \"Boiler\", Variable \"Energy\" "
                             "(Modbus Register)"});
        QCOMPARE(root()->child(0)->childCount(), 2);
        QVERIFY(!m_window->Is_Change());
    }

    void clipboardSurvivesReopening() {
        writeNetwork(sample());
        open();
        auto* menu = m_window->findChild<QMenu*>("PopupMenu");
        QAction* pasteNode = nullptr;
        for (auto* a : menu->actions())
            if (a->objectName() == "PasteNode1") pasteNode = a;
        QVERIFY(!pasteNode->isEnabled());
        contextMenu(root()->child(1), "CopyNode1");
        QVERIFY(pasteNode->isEnabled());
        click("Btn_Cancel");
        QVERIFY(!m_window->isVisible());
        open();
        QVERIFY(pasteNode->isEnabled());
        whenPasteDialogShown([&](TFNewIDNode* dialog) {
            QVERIFY(dialog->findChild<QLineEdit*>("E_wMBus_Add")->isVisible());  // a wireless copy
            QVERIFY(dialog->findChild<QLineEdit*>("E_wMBus_RSSI")->isVisible());
            setField(dialog, "E_wMBus_Add", "0x9999");
            setField(dialog, "E_wMBus_RSSI", "42");
            setCell(dialog, 0, "401");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
        });
        contextMenu(root()->child(0), "PasteNode1");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(root()->child(2)->text(0), QStringLiteral("wM-Bus Node - Address 0x9999 - Radio"));
        QCOMPARE(m_window->Nodi_List().at(2).RSSI, 42);
    }

    void importValidNetwork() {
        writeNetwork(sample());
        const auto imported = test::networkData("type7-mixed.xml");
        ui::FileDialog::setInterceptor([&](const QString&, const QString&, const QString& filter) {
            [&] { QCOMPARE(filter, QStringLiteral("XML File (*.xml)")); }();
            return QString::fromStdString(imported.string());
        });
        open();
        m_boxes->answers = {ui::MsgAnswer::No};
        click("Btn_ImportNet");
        QCOMPARE(m_boxes->texts(), QStringList{"Do you really want to overwrite the existing M-Bus Network?"});
        QCOMPARE(root()->child(0)->text(0), QStringLiteral("ID 5 - Boiler"));
        m_boxes->clear();
        m_boxes->answers = {ui::MsgAnswer::Yes};
        click("Btn_ImportNet");
        QCOMPARE(fileText(), test::readFile(imported));
        QCOMPARE(childLabels(root()),
                 (QStringList{"ID 12345678 - Heat \"north\" & co", "wM-Bus Node - Address -2147483000 - Water radio"}));
        QVERIFY(!m_window->Is_Change());
    }

    void importOfABrokenFileChangesNothing() {
        writeNetwork(sample());
        const auto before = fileText();
        ui::FileDialog::setInterceptor([&](const QString&, const QString&, const QString&) {
            return QString::fromStdString(test::networkData("bad-modreg.xml").string());
        });
        open();
        click("Btn_ImportNet");
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QVERIFY(m_boxes->last().startsWith("Cannot import bad-modreg.xml: node 1 (\"Boiler\")"));
        QCOMPARE(fileText(), before);
        QCOMPARE(root()->childCount(), 2);
        // The project's own file chosen: read again, never lost.
        ui::FileDialog::setInterceptor([&](const QString&, const QString&, const QString&) {
            return QString::fromStdString(m_state->File_MBus.string());
        });
        m_boxes->clear();
        click("Btn_ImportNet");
        QVERIFY(m_boxes->boxes.empty());
        QCOMPARE(fileText(), before);
        QCOMPARE(root()->childCount(), 2);
    }

    void unreadableDocumentIsReportedAndNeverOverwritten() {
        QCOMPARE(QString::fromStdString(
                     saveFileAtomically(m_state->File_MBus, test::readFile(test::networkData("bad-modreg.xml")))),
                 QString());
        const auto before = fileText();
        open();
        QCOMPARE(m_boxes->boxes.size(), std::size_t(1));
        QVERIFY(m_boxes->last().contains("variable 1 (\"Energy\"): the attribute \"ModReg\""));
        QCOMPARE(root()->childCount(), 0);
        QVERIFY(!find<QPushButton>("Btn_OK")->isEnabled());
        click("Btn_Cancel");
        QCOMPARE(fileText(), before);
    }

    void wiredOnlyModelHasNoRadioFields() {
        makeEditor(2);
        writeNetwork({test::makeWired("Meter", 3)});
        open();
        QVERIFY(!find<QWidget>("CB_MBus_Type")->isVisible());
        QVERIFY(!find<QWidget>("P_wMBus_Node")->isVisible());
        click(root()->child(0));
        QVERIFY(find<QWidget>("E_New_Node_ID_Pri")->isVisible());
        QVERIFY(find<QWidget>("E_Manu_Spec_Data")->isVisible());
        QCOMPARE(find<QLineEdit>("E_New_Node_ID_Pri")->text(), QStringLiteral("3"));
    }

    void largeNetworkOpensOnce() {
        std::vector<TNodo> nodes;
        int reg = 1;
        for (int i = 0; i < 282; ++i) {
            auto n = i < 250 ? test::makeWired("Meter " + std::to_string(i), i % 250)
                             : test::makeWireless("Radio", std::to_string(i));
            n.Node_State = reg++;
            for (int j = 0; j < 20; ++j) n.Var_List.push_back(test::makeVar("V" + std::to_string(j), reg++));
            nodes.push_back(std::move(n));
        }
        writeNetwork(nodes);
        open();
        QCOMPARE(root()->childCount(), 282);
        qInfo("opening 282 nodes x 20 variables took %lld ms",
              static_cast<long long>(m_window->lastOpenMilliseconds()));
        auto* last = root()->child(281);
        last->setExpanded(true);
        click(last->child(19));
        QCOMPARE(find<QLineEdit>("E_New_Var_Desc")->text(), QStringLiteral("V19"));
        // An edit relabels one item; the tree is not rebuilt.
        auto* first = root()->child(0);
        click(first);
        type("E_New_Node_Desc", "Renamed");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(root()->child(0), first);
        QCOMPARE(first->text(0), QStringLiteral("ID 0 - Renamed"));
    }

    void conflictsAreListedOnOpeningAndMarkedInTheTree() {
        writeNetwork(savedTwice());
        open();
        QCOMPARE(int(m_boxes->boxes.size()), 1);
        QCOMPARE(m_boxes->boxes[0].kind, ui::MsgKind::Error);
        const QString text = m_boxes->last();
        QVERIFY2(text.startsWith(QStringLiteral("4 register conflicts:")), qPrintable(text));
        QVERIFY2(
            text.contains(QStringLiteral("- Register 1 is used twice: node 1 \"EFE\" (Node State) and node 3 \"EFE\" "
                                         "(Node State)")),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("marked in red")));
        QVERIFY(isRed(root()->child(0)) && isRed(root()->child(2)));
        QVERIFY(!isRed(root()->child(1)) && !isRed(root()->child(1)->child(0)));
        QVERIFY(isRed(root()->child(2)->child(1)));
        QVERIFY(root()->child(0)->child(0)->toolTip(0).contains(QStringLiteral("4: node 3 \"EFE\", variable 1")));

        // Deleting the copy clears every mark; OK then saves without a question.
        m_boxes->answers = {ui::MsgAnswer::Yes};
        contextMenu(root()->child(2), "DeleteItem1");
        QCOMPARE(root()->childCount(), 2);
        QVERIFY(!isRed(root()->child(0)) && !isRed(root()->child(0)->child(1)));
        m_boxes->clear();
        click("Btn_OK");
        QVERIFY(m_boxes->boxes.empty());
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
    }

    void okAsksBeforeSavingANetworkWithConflicts() {
        writeNetwork(savedTwice());
        const auto before = fileText();
        open();
        click(root()->child(1));
        type("E_New_Node_ID_Pri", "9");  // a change, so that saving means something
        click("btn_Add_Node");
        m_boxes->clear();
        m_boxes->answers = {ui::MsgAnswer::No};
        click("Btn_OK");
        QCOMPARE(int(m_boxes->boxes.size()), 1);
        QCOMPARE(m_boxes->boxes[0].kind, ui::MsgKind::Warning);
        QVERIFY(m_boxes->last().endsWith(QStringLiteral("Save the network anyway?")));
        QVERIFY(m_window->isVisible());
        QCOMPARE(fileText(), before);
        m_boxes->answers = {ui::MsgAnswer::Yes};
        click("Btn_OK");
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        QVERIFY(fileText() != before);
        QCOMPARE(int(findRegisterConflicts(ReadNetworkDocument(m_state->File_MBus, 7).nodes, 7).size()), 4);
    }

    void registerMapShowsTheBlocksAndExportsThem() {
        writeNetwork(savedTwice());
        m_state->Project_Name = "Plant1";
        open();
        const auto csv = m_dir / "map.csv";
        const auto pdf = m_dir / "map.pdf";
        QStringList suggested;
        ui::FileDialog::setInterceptor([&](const QString&, const QString& dir, const QString& filter) {
            suggested << dir;
            return QString::fromStdString((filter.startsWith(QStringLiteral("CSV")) ? csv : pdf).string());
        });
        bool seen = false;
        whenRegisterMapShown([&](TFRegisterMap* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("SG_RegisterMap");
            QVERIFY(grid);
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("First Register"));
            // 1, 2-3, 4 twice each; 5 unused; 6 twice; 7-99 unused; 100.
            QCOMPARE(grid->rowCount(), 11);
            QCOMPARE(grid->item(6, 3)->text(), QStringLiteral("(unused)"));
            QCOMPARE(grid->item(6, 0)->text() + "-" + grid->item(6, 1)->text(), QStringLiteral("5-5"));
            QCOMPARE(grid->item(9, 0)->text() + "-" + grid->item(9, 1)->text(), QStringLiteral("7-99"));
            QCOMPARE(grid->item(0, 0)->foreground().color(), QColor(0xC0, 0, 0));
            QCOMPARE(grid->item(10, 8)->text(), QStringLiteral("Energy"));
            QVERIFY(grid->item(10, 0)->foreground().color() != QColor(0xC0, 0, 0));
            QVERIFY(dialog->findChild<QLabel*>("L_Conflicts")->text().startsWith(QStringLiteral("4 register")));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ExportCSV"), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ExportPDF"), Qt::LeftButton);
            dialog->resize(1000, 420);
            const auto docs = fs::path(CARDENOR_SOURCE_DIR) / "docs";
            QVERIFY(dialog->grab().save(QString::fromStdString((docs / "register-map.png").string())));
            seen = true;
        });
        click("Btn_RegisterMap");
        QVERIFY(seen);
        QCOMPARE(suggested.value(0), QString::fromStdString((m_dir / "Plant1-registers.csv").string()));
        const auto csvText = test::readFile(csv);
        QVERIFY(csvText.rfind("First Register,Last Register,", 0) == 0);
        QCOMPARE(std::count(csvText.begin(), csvText.end(), '\n'), 10L);  // header and 9 blocks, no unused range
        QVERIFY(csvText.find("1,1,1,Node State,1,EFE,P 1,") != std::string::npos);
        QCOMPARE(test::readFile(pdf).substr(0, 5), std::string("%PDF-"));
    }

    // The identification as printed on the meter's label and the key as on its key sheet; the
    // document keeps its number texts, so the compiled bytes are those of the meter.
    void wirelessAddressAndKeyTypedAsPrinted() {
        TNodo older = test::makeWireless("Heat", "-2023406815", 100, 101, 102);  // how older documents keep 87654321
        older.wMBus_ManID = "0x2C2D";
        older.wMBus_Ver = "1";
        older.wMBus_DevType = "4";
        older.wMBus_En_Key = 1;
        for (std::size_t k = 0; k < 16; ++k) older.wMBus_Key[k] = std::to_string(k * 17);  // decimal bytes
        writeNetwork({older});
        open();
        click(root()->child(0));
        QCOMPARE(find<QLineEdit>("E_wMBus_Add")->text(), QStringLiteral("87654321"));
        QCOMPARE(find<QLineEdit>("E_wMBus_K1")->text(), QStringLiteral("0x00"));
        QCOMPARE(find<QLineEdit>("E_wMBus_K16")->text(), QStringLiteral("0xFF"));
        type("E_New_Node_Desc", "Heat north");
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        click("Btn_OK");
        auto text = fileText();
        QVERIFY(text.find(R"(wMBus_Add="-2023406815")") != std::string::npos);  // left as it was
        QVERIFY(text.find(R"(wMBus_Key_1="0" wMBus_Key_2="17")") != std::string::npos);

        // A new meter: its label and its key sheet, the key pasted into the first field.
        makeEditor();
        open();
        click(root()->child(0));
        type("E_wMBus_Add", "1234567G");
        click("btn_Add_Node");
        QCOMPARE(m_boxes->texts(), QStringList{"Error!! Address must be between 0x00000000 and 0xFFFFFF"});
        m_boxes->clear();
        type("E_wMBus_Add", "12345678");
        auto* first = find<QLineEdit>("E_wMBus_K1");
        first->setFocus();
        first->selectAll();
        QTest::keyClick(first, Qt::Key_Delete);
        QApplication::clipboard()->setText("2B7E1516 28AED2A6 ABF71588 09CF4F3C");
        QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(find<QLineEdit>("E_wMBus_K1")->text(), QStringLiteral("0x2B"));
        QCOMPARE(find<QLineEdit>("E_wMBus_K2")->text(), QStringLiteral("0x7E"));
        QCOMPARE(find<QLineEdit>("E_wMBus_K16")->text(), QStringLiteral("0x3C"));
        click("btn_Add_Node");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        QCOMPARE(root()->child(0)->text(0), QStringLiteral("wM-Bus Node - Address 0x12345678 - Heat north"));
        click(root()->child(0));  // a variable, so that the compiler takes the node
        type("E_New_Var_Desc", "Energy");
        type("E_Var_MR", "10");
        type("E_Scale_MB", "0");
        click("btn_Add_Var");
        QVERIFY2(m_boxes->boxes.empty(), qPrintable(m_boxes->texts().join("|")));
        click("Btn_OK");
        text = fileText();
        QVERIFY(text.find(R"(wMBus_Add="0x12345678")") != std::string::npos);
        QVERIFY(text.find(R"(wMBus_Key_1="0x2B" wMBus_Key_2="0x7E")") != std::string::npos);
        QVERIFY(text.find(R"(wMBus_Key_16="0x3C")") != std::string::npos);
        const auto built = image::buildProjectImages(7, 0, m_dir, m_dir / "bin");
        QVERIFY2(built.ok, built.error.c_str());
        const std::string bank1 = test::readFile(m_dir / "bin" / "bank1.bin");
        QVERIFY(bank1.find(std::string("\x78\x56\x34\x12", 4)) != std::string::npos);
        QVERIFY(bank1.find(std::string("\x2B\x7E\x15\x16\x28\xAE\xD2\xA6\xAB\xF7\x15\x88\x09\xCF\x4F\x3C", 16)) !=
                std::string::npos);
    }

    void readFromConverterShowsTheValuesInTheirRows() {
        writeNetwork(sample());
        open();
        sim::ModbusSlave slave;
        serveSample(slave);
        QCOMPARE(QString::fromStdString(slave.startTcp()), QString());
        bool seen = false;
        whenRegisterMapShown([&](TFRegisterMap* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("SG_RegisterMap");
            setText(dialog, "E_ConverterAddress", "127.0.0.1");
            setText(dialog, "E_Port", QString::number(slave.port()));
            dialog->findChild<QComboBox*>("CB_WordOrder")->setCurrentIndex(0);  // high word first
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 10000);
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Energy")), QStringLiteral("123.4 (scale -1) Wh"));
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Power")), QStringLiteral("-7 Wh"));
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Flow")), QStringLiteral("42 Wh"));
            QCOMPARE(readValue(grid, mapRow(grid, "Identification Number", "Boiler")), QStringLiteral("12345678"));
            QCOMPARE(readValue(grid, mapRow(grid, "RSSI", "Radio")), QStringLiteral("80"));
            const int energy = mapRow(grid, "Modbus Register", "Energy");
            QCOMPARE(grid->item(energy, static_cast<int>(cardenor::kRegisterMapColumns) + 1)->text(),
                     QStringLiteral("04D2"));
            // The values stand beside the registers' use.
            QCOMPARE(grid->horizontalHeader()->visualIndex(static_cast<int>(cardenor::kRegisterMapColumns)), 4);
            const auto status = dialog->findChild<QLabel*>("L_LastRead")->text();
            QVERIFY2(status.startsWith(QStringLiteral("Last read: ")) && status.endsWith(QStringLiteral(" requests")),
                     qPrintable(status));
            seen = true;
        });
        click("Btn_RegisterMap");
        QVERIFY(seen);
        QVERIFY(m_boxes->boxes.empty());
    }

    void aSlaveThatStopsAnsweringShowsErrorsInRowsAndTheWindowStaysResponsive() {
        writeNetwork(sample());
        open();
        sim::ModbusSlave slave;
        serveSample(slave);
        slave.unmap(60);  // Power: refused with an exception, in its own row
        QCOMPARE(QString::fromStdString(slave.startTcp()), QString());
        bool seen = false;
        whenRegisterMapShown([&](TFRegisterMap* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("SG_RegisterMap");
            setText(dialog, "E_ConverterAddress", "127.0.0.1");
            setText(dialog, "E_Port", QString::number(slave.port()));
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 10000);
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Power")),
                     QStringLiteral("Not read: Modbus exception 2 (illegal data address)"));
            QCOMPARE(
                grid->item(mapRow(grid, "Modbus Register", "Power"), static_cast<int>(cardenor::kRegisterMapColumns))
                    ->foreground()
                    .color(),
                QColor(0xC0, 0, 0));
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Energy")), QStringLiteral("123.4 (scale -1) Wh"));

            // The slave stops answering: the read takes its time-outs while the user goes on typing.
            slave.setBehaviour(sim::ModbusSlave::Behaviour::Silent);
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QVERIFY(dialog->reading());
            QVERIFY(!dialog->findChild<QPushButton*>("Btn_ReadConverter")->isEnabled());
            setText(dialog, "E_Unit", "7");
            QCOMPARE(dialog->findChild<QLineEdit*>("E_Unit")->text(), QStringLiteral("7"));
            QVERIFY(dialog->reading());  // typed while the read was still waiting
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 15000);
            QVERIFY(
                readValue(grid, mapRow(grid, "Modbus Register", "Energy")).startsWith(QStringLiteral("Not read: ")));
            QVERIFY(readValue(grid, mapRow(grid, "Node State", "Boiler")).contains(QStringLiteral("time-out")));
            QVERIFY(dialog->findChild<QLabel*>("L_LastRead")->text().contains(QStringLiteral("blocks not read")));

            // Stopped: the converter cannot be reached, every row says so.
            slave.stop();
            setText(dialog, "E_Unit", "1");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 10000);
            QVERIFY(readValue(grid, mapRow(grid, "Modbus Register", "Flow"))
                        .startsWith(QStringLiteral("Not read: connection refused")));
            QVERIFY(dialog->findChild<QLabel*>("L_LastRead")
                        ->text()
                        .contains(QStringLiteral("Cannot reach the converter: ")));
            seen = true;
        });
        click("Btn_RegisterMap");
        QVERIFY(seen);
    }

    void readEveryReadsAgainAndABadAddressReadsNothing() {
        writeNetwork(sample());
        open();
        sim::ModbusSlave slave;
        serveSample(slave);
        QCOMPARE(QString::fromStdString(slave.startTcp()), QString());
        bool seen = false;
        whenRegisterMapShown([&](TFRegisterMap* dialog) {
            setText(dialog, "E_ConverterAddress", "127.0.0.300");
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QCOMPARE(m_boxes->last(), QStringLiteral("The converter's address is not valid."));
            QVERIFY(!dialog->reading());
            QCOMPARE(slave.readsServed(), std::size_t{0});

            setText(dialog, "E_ConverterAddress", "127.0.0.1");
            setText(dialog, "E_Port", QString::number(slave.port()));
            dialog->findChild<QSpinBox*>("E_ReadInterval")->setValue(1);
            dialog->findChild<QCheckBox*>("CB_ReadEvery")->setChecked(true);
            const std::size_t perRead = 3;  // 10-12, 30-32, 50-51 and 60, 400: see the sample
            QTRY_VERIFY_WITH_TIMEOUT(slave.readsServed() >= 3 * perRead, 15000);
            dialog->findChild<QCheckBox*>("CB_ReadEvery")->setChecked(false);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 10000);
            const auto served = slave.readsServed();
            QTest::qWait(1500);
            QCOMPARE(slave.readsServed(), served);  // unchecked: no more reads
            seen = true;
        });
        click("Btn_RegisterMap");
        QVERIFY(seen);
    }

    void stopEndsAReadOfASilentConverterWithoutWaitingForIt() {
        writeNetwork(sample());
        open();
        sim::ModbusSlave slave;
        serveSample(slave);
        slave.setBehaviour(sim::ModbusSlave::Behaviour::Silent);
        QCOMPARE(QString::fromStdString(slave.startTcp()), QString());
        bool seen = false;
        whenRegisterMapShown([&](TFRegisterMap* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("SG_RegisterMap");
            auto* stop = dialog->findChild<QPushButton*>("Btn_StopRead");
            auto* every = dialog->findChild<QCheckBox*>("CB_ReadEvery");
            QVERIFY(!stop->isEnabled());  // nothing to stop yet
            setText(dialog, "E_ConverterAddress", "127.0.0.1");
            setText(dialog, "E_Port", QString::number(slave.port()));
            dialog->findChild<QSpinBox*>("E_ReadInterval")->setValue(1);
            every->setChecked(true);
            QVERIFY(dialog->reading());
            QVERIFY(stop->isEnabled());

            // The converter never answers; Stop returns at once, the read ends before its next request.
            QTest::mouseClick(stop, Qt::LeftButton);
            QVERIFY(!every->isChecked());
            QVERIFY(!stop->isEnabled());
            setText(dialog, "E_Unit", "9");  // the window takes input while the read ends
            QCOMPARE(dialog->findChild<QLineEdit*>("E_Unit")->text(), QStringLiteral("9"));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 10000);
            QVERIFY(dialog->findChild<QPushButton*>("Btn_ReadConverter")->isEnabled());
            // No row claims a value: each says it was not read, those never asked that the read was cancelled.
            int cancelled = 0;
            for (const char* use : {"Node State", "Identification Number"})
                for (const char* node : {"Boiler", "Radio"}) {
                    const auto text = readValue(grid, mapRow(grid, use, node));
                    QVERIFY2(text.startsWith(QStringLiteral("Not read: ")), qPrintable(text));
                    cancelled += text == QStringLiteral("Not read: cancelled");
                }
            for (const char* variable : {"Energy", "Power", "Flow"}) {
                const auto text = readValue(grid, mapRow(grid, "Modbus Register", variable));
                QVERIFY2(text.startsWith(QStringLiteral("Not read: ")), qPrintable(text));
                cancelled += text == QStringLiteral("Not read: cancelled");
            }
            QVERIFY(cancelled >= 1);
            const auto status = dialog->findChild<QLabel*>("L_LastRead")->text();
            QVERIFY2(status.contains(QStringLiteral("blocks not read")) && status.endsWith(QStringLiteral("cancelled")),
                     qPrintable(status));
            // Stopped for good: the periodic reading does not start again.
            QTest::qWait(1500);
            QVERIFY(!dialog->reading());
            seen = true;
        });
        click("Btn_RegisterMap");
        QVERIFY(seen);
        QVERIFY(m_boxes->boxes.empty());
    }

    void readsOverModbusRtuWithTheConfigurationsSerialSettings() {
        test::PtyPair pty;
        if (!pty.ready()) QSKIP("socat is not installed (scripts/install-deps.sh installs it)");
        makeEditor(6);  // a model with a serial Modbus slave
        ParGenFields fields;
        fields.Mod_Baud = 4;  // 19200
        fields.Mod_Par = 1;   // even
        fields.Mod_Id = "7";
        QCOMPARE(QString::fromStdString(saveParGen(m_state->File_ParGen, fields, 6)), QString());
        writeNetwork(sample());
        open();
        sim::ModbusSlave slave;
        serveSample(slave);
        QCOMPARE(QString::fromStdString(slave.startRtu(pty.a(), 19200, 'E', 1, 7)), QString());
        bool seen = false;
        whenRegisterMapShown([&](TFRegisterMap* dialog) {
            auto* grid = dialog->findChild<QTableWidget*>("SG_RegisterMap");
            QVERIFY(dialog->findChild<QWidget*>("P_Rtu")->isHidden());
            dialog->findChild<QComboBox*>("CB_Link")->setCurrentIndex(1);  // Modbus RTU
            QVERIFY(!dialog->findChild<QWidget*>("P_Rtu")->isHidden());
            QVERIFY(dialog->findChild<QWidget*>("P_Tcp")->isHidden());
            // The configuration's settings.
            QCOMPARE(dialog->findChild<QComboBox*>("CB_Baud")->currentText(), QStringLiteral("19200"));
            QCOMPARE(dialog->findChild<QComboBox*>("CB_Parity")->currentText(), QStringLiteral("Even"));
            QCOMPARE(dialog->findChild<QSpinBox*>("E_Slave")->value(), 7);

            // Without a serial port nothing is read.
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QCOMPARE(m_boxes->last(),
                     QStringLiteral("Give the serial port the converter is connected to, e.g. /dev/ttyUSB0."));
            QVERIFY(!dialog->reading());

            setText(dialog, "E_SerialPort", QString::fromStdString(pty.b()));
            dialog->findChild<QComboBox*>("CB_WordOrder")->setCurrentIndex(0);  // high word first
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 10000);
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Energy")), QStringLiteral("123.4 (scale -1) Wh"));
            QCOMPARE(readValue(grid, mapRow(grid, "Modbus Register", "Power")), QStringLiteral("-7 Wh"));
            QCOMPARE(readValue(grid, mapRow(grid, "Identification Number", "Boiler")), QStringLiteral("12345678"));
            QVERIFY(slave.readsServed() > 0);

            // Another slave address on the same line: nobody answers, the rows say so.
            dialog->findChild<QSpinBox*>("E_Slave")->setValue(8);
            QTest::mouseClick(dialog->findChild<QPushButton*>("Btn_ReadConverter"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), 15000);
            QVERIFY(readValue(grid, mapRow(grid, "Node State", "Boiler")).contains(QStringLiteral("time-out")));
            seen = true;
        });
        click("Btn_RegisterMap");
        QVERIFY(seen);
    }

    void screenshots() {
        writeNetwork(sample());
        m_window->resize(834, 700);
        open();
        click(root()->child(0));
        const auto docs = fs::path(CARDENOR_SOURCE_DIR) / "docs";
        fs::create_directories(docs);
        QVERIFY(m_window->grab().save(QString::fromStdString((docs / "network-wired.png").string())));
        click(root()->child(1));
        QVERIFY(find<QWidget>("P_wMBus_Node")->isVisible());
        QVERIFY(m_window->grab().save(QString::fromStdString((docs / "network-wireless.png").string())));
        root()->child(0)->setExpanded(true);
        click(root()->child(0)->child(0));
        QCOMPARE(find<QTabWidget>("PC_Pages")->currentIndex(), 1);
        QVERIFY(m_window->grab().save(QString::fromStdString((docs / "network-variable.png").string())));
    }
};

CARDENOR_UI_TEST(MeterBusWindowTest);
#include "MeterBusWindowTest.moc"
